#include "projectfileio/FileHeaders.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"

namespace ProjectIO
{
void FirstHeader::Read(const TQ::FileHandle& file)
{
    TQSerialisation::ReadInt(file, magicInt);
    TQSerialisation::ReadInt(file, version);
}

void FirstHeader::Write(const TQ::FileHandle& file) const
{
    TQSerialisation::WriteInt(file, magicInt);
    TQSerialisation::WriteInt(file, version);
}

void MainHeader::Read(const TQ::FileHandle& file)
{
    TQSerialisation::ReadInt(file, blockSize.x);
    TQSerialisation::ReadInt(file, blockSize.y);
    TQSerialisation::ReadInt(file, blockSize.z);
    TQSerialisation::ReadInt(file, frameCount);
    TQSerialisation::ReadInt(file, pyramidHeight);
    TQSerialisation::ReadInt(file, channels);
    TQSerialisation::ReadInt(file, dataType);
}

void MainHeader::Write(const TQ::FileHandle& file) const
{
    TQSerialisation::WriteInt(file, blockSize.x);
    TQSerialisation::WriteInt(file, blockSize.y);
    TQSerialisation::WriteInt(file, blockSize.z);
    TQSerialisation::WriteInt(file, frameCount);
    TQSerialisation::WriteInt(file, pyramidHeight);
    TQSerialisation::WriteInt(file, channels);
    TQSerialisation::WriteInt(file, dataType);
}
} // namespace ProjectIO
