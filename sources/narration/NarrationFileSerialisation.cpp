#include "narration/NarrationFileSerialisation.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"

namespace TQSerialisation
{
namespace
{
// Every string costs at least its 32-bit length.
constexpr size_t kSmallestString = 4;

size_t Remaining(const TQ::FileHandle& file)
{
    return file.GetFile() ? file.GetRemaining() : 0;
}
} // namespace

void WriteStringList(const TQ::FileHandle& file, const std::vector<std::string>& list)
{
    Writer writer(file);
    WriteInt(file, static_cast<int32_t>(list.size()));
    for (const std::string& text : list)
        Transfer(writer, const_cast<std::string&>(text));
}

void ReadStringList(const TQ::FileHandle& file, std::vector<std::string>& list)
{
    const int32_t count = ReadCount(file);
    if (static_cast<size_t>(count) > Remaining(file) / kSmallestString)
        FailRead(Primitive::Int);
    list.resize(static_cast<size_t>(count));
    for (std::string& text : list)
        ReadString(file, text);
}

void WriteBlob(const TQ::FileHandle& file, TQ::FileHandle stream)
{
    if (!stream.GetFile())
    {
        WriteUInt64(file, 0);
        return;
    }
    Writer writer(file);
    Transfer(writer, stream);
}

void ReadBlob(const TQ::FileHandle& file, TQ::FileHandle& stream)
{
    // The nested-file form copies what is there of a blob that is cut short; in a
    // narration file that is damage, so the size is checked first.
    if (file.GetFile())
    {
        const size_t start = file.Tell();
        uint64_t size = 0;
        ReadUInt64(file, size);
        if (size > Remaining(file))
            FailRead(Primitive::UInt64);
        file.Seek(start);
    }
    if (!stream.GetFile())
        stream = NarrationFile::NewStream();
    Reader reader(file);
    Transfer(reader, stream);
}

void SerialiseNarrationFile(TQ::FileHandle destination, const NarrationFile& file)
{
    WriteUInt16(destination, file.header.formatVersion);
    WriteUInt(destination, file.header.minBuildNumber);
    WriteStringList(destination, file.projectNames);
    WriteStringList(destination, file.supplementaryFilePaths);
    WriteInt(destination, file.narration.narrationDurationSeconds);
    WriteBlob(destination, file.narration.recording);
    WriteBlob(destination, file.preview);
}

void DeserialiseNarrationFile(TQ::FileHandle source, NarrationFile& file)
{
    ReadUInt16(source, file.header.formatVersion);
    ReadUInt(source, file.header.minBuildNumber);
    ReadStringList(source, file.projectNames);
    ReadStringList(source, file.supplementaryFilePaths);
    ReadInt(source, file.narration.narrationDurationSeconds);
    ReadBlob(source, file.narration.recording);
    ReadBlob(source, file.preview);
}
} // namespace TQSerialisation
