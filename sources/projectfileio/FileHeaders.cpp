#include "projectfileio/FileHeaders.h"

#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <array>

namespace ProjectIO
{
using TQSerialisation::Primitive;

void FirstHeader::Read(const TQ::FileHandle& file)
{
    std::array<uint8_t, kEncodedLength> bytes;
    TQSerialisation::ReadEncoded(file, bytes, Primitive::Int);
    TQ::ByteReader in(bytes);
    magicInt = in.I32();
    version = in.I32();
}

void FirstHeader::Write(const TQ::FileHandle& file) const
{
    std::array<uint8_t, kEncodedLength> bytes;
    TQ::ByteWriter out(bytes);
    out.I32(magicInt);
    out.I32(version);
    TQSerialisation::WriteEncoded(file, bytes, Primitive::Int);
}

void MainHeader::Read(const TQ::FileHandle& file)
{
    std::array<uint8_t, kEncodedLength> bytes;
    TQSerialisation::ReadEncoded(file, bytes, Primitive::Int);
    TQ::ByteReader in(bytes);
    blockSize.x = in.I32();
    blockSize.y = in.I32();
    blockSize.z = in.I32();
    frameCount = in.I32();
    pyramidHeight = in.I32();
    channels = in.I32();
    dataType = in.I32();
}

void MainHeader::Write(const TQ::FileHandle& file) const
{
    std::array<uint8_t, kEncodedLength> bytes;
    TQ::ByteWriter out(bytes);
    out.I32(blockSize.x);
    out.I32(blockSize.y);
    out.I32(blockSize.z);
    out.I32(frameCount);
    out.I32(pyramidHeight);
    out.I32(channels);
    out.I32(dataType);
    TQSerialisation::WriteEncoded(file, bytes, Primitive::Int);
}
} // namespace ProjectIO
