#include "tqframework/tqfilesystem/ZipRecords.h"

#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

#include <array>

namespace TQ::Zip
{
namespace
{
// Reads a record's bytes in one piece. The reader holds what the file gave, so a
// record cut short by the end of the file decodes zeros from there on and fails.
template <size_t N>
ByteReader ReadRecord(const FileHandle& file, std::array<uint8_t, N>& bytes)
{
    size_t got = 0;
    file.Read(reinterpret_cast<char*>(bytes.data()), N, &got);
    return ByteReader(bytes.data(), got);
}

template <size_t N>
bool WriteRecord(FileHandle& file, const std::array<uint8_t, N>& bytes)
{
    return file.Write(reinterpret_cast<const char*>(bytes.data()), N);
}

// The fields that a local header and its central directory record share, in file
// order from the version needed on.
template <typename Header>
void ReadCommonFields(ByteReader& in, Header& header)
{
    header.versionNeeded = in.U16();
    header.flags = in.U16();
    header.method = in.U16();
    header.time = in.U16();
    header.date = in.U16();
    header.crc32 = in.U32();
    header.compressedSize = in.U32();
    header.uncompressedSize = in.U32();
    header.nameLength = in.U16();
    header.extraLength = in.U16();
}

template <typename Header>
void WriteCommonFields(ByteWriter& out, const Header& header)
{
    out.U16(header.versionNeeded);
    out.U16(header.flags);
    out.U16(header.method);
    out.U16(header.time);
    out.U16(header.date);
    out.U32(header.crc32);
    out.U32(header.compressedSize);
    out.U32(header.uncompressedSize);
    out.U16(header.nameLength);
    out.U16(header.extraLength);
}
} // namespace

bool LocalHeader::Read(const FileHandle& file)
{
    std::array<uint8_t, kSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    signature = in.U32();
    ReadCommonFields(in, *this);
    return in.Ok();
}

bool LocalHeader::Write(FileHandle& file) const
{
    std::array<uint8_t, kSize> bytes;
    ByteWriter out(bytes);
    out.U32(signature);
    WriteCommonFields(out, *this);
    return WriteRecord(file, bytes);
}

bool LocalZip64Extra::Read(const FileHandle& file)
{
    std::array<uint8_t, kSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    id = in.U16();
    dataSize = in.U16();
    uncompressedSize = in.U64();
    compressedSize = in.U64();
    return in.Ok();
}

bool LocalZip64Extra::Write(FileHandle& file) const
{
    std::array<uint8_t, kSize> bytes;
    ByteWriter out(bytes);
    out.U16(id);
    out.U16(dataSize);
    out.U64(uncompressedSize);
    out.U64(compressedSize);
    return WriteRecord(file, bytes);
}

bool CentralRecord::Read(const FileHandle& file)
{
    std::array<uint8_t, kSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    signature = in.U32();
    versionMadeBy = in.U16();
    ReadCommonFields(in, *this);
    commentLength = in.U16();
    diskNumberStart = in.U16();
    internalAttributes = in.U16();
    externalAttributes = in.U32();
    localHeaderOffset = in.U32();
    return in.Ok();
}

bool CentralRecord::Write(FileHandle& file) const
{
    std::array<uint8_t, kSize> bytes;
    ByteWriter out(bytes);
    out.U32(signature);
    out.U16(versionMadeBy);
    WriteCommonFields(out, *this);
    out.U16(commentLength);
    out.U16(diskNumberStart);
    out.U16(internalAttributes);
    out.U32(externalAttributes);
    out.U32(localHeaderOffset);
    return WriteRecord(file, bytes);
}

bool CentralZip64Extra::Read(const FileHandle& file)
{
    std::array<uint8_t, kSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    id = in.U16();
    dataSize = in.U16();
    uncompressedSize = in.U64();
    compressedSize = in.U64();
    localHeaderOffset = in.U64();
    return in.Ok();
}

bool CentralZip64Extra::Write(FileHandle& file) const
{
    std::array<uint8_t, kSize> bytes;
    ByteWriter out(bytes);
    out.U16(id);
    out.U16(dataSize);
    out.U64(uncompressedSize);
    out.U64(compressedSize);
    out.U64(localHeaderOffset);
    return WriteRecord(file, bytes);
}

bool Zip64EndRecord::ReadHead(const FileHandle& file)
{
    std::array<uint8_t, kHeadSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    signature = in.U32();
    restSize = in.U64();
    return in.Ok();
}

bool Zip64EndRecord::ReadRest(const FileHandle& file)
{
    std::array<uint8_t, kSize - kHeadSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    versionMadeBy = in.U16();
    versionNeeded = in.U16();
    diskNumber = in.U32();
    centralDirectoryDisk = in.U32();
    entriesOnDisk = in.U64();
    totalEntries = in.U64();
    centralDirectorySize = in.U64();
    centralDirectoryOffset = in.U64();
    return in.Ok();
}

bool Zip64EndRecord::Write(FileHandle& file) const
{
    std::array<uint8_t, kSize> bytes;
    ByteWriter out(bytes);
    out.U32(signature);
    out.U64(restSize);
    out.U16(versionMadeBy);
    out.U16(versionNeeded);
    out.U32(diskNumber);
    out.U32(centralDirectoryDisk);
    out.U64(entriesOnDisk);
    out.U64(totalEntries);
    out.U64(centralDirectorySize);
    out.U64(centralDirectoryOffset);
    return WriteRecord(file, bytes);
}

bool Zip64Locator::Read(const FileHandle& file)
{
    std::array<uint8_t, kSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    signature = in.U32();
    endRecordDisk = in.U32();
    endRecordOffset = in.U64();
    totalDisks = in.U32();
    return in.Ok();
}

bool Zip64Locator::Write(FileHandle& file) const
{
    std::array<uint8_t, kSize> bytes;
    ByteWriter out(bytes);
    out.U32(signature);
    out.U32(endRecordDisk);
    out.U64(endRecordOffset);
    out.U32(totalDisks);
    return WriteRecord(file, bytes);
}

bool EndRecord::Read(const FileHandle& file)
{
    std::array<uint8_t, kSize> bytes;
    ByteReader in = ReadRecord(file, bytes);
    signature = in.U32();
    diskNumber = in.U16();
    centralDirectoryDisk = in.U16();
    entriesOnDisk = in.U16();
    totalEntries = in.U16();
    centralDirectorySize = in.U32();
    centralDirectoryOffset = in.U32();
    commentLength = in.U16();
    return in.Ok();
}

bool EndRecord::Write(FileHandle& file) const
{
    std::array<uint8_t, kSize> bytes;
    ByteWriter out(bytes);
    out.U32(signature);
    out.U16(diskNumber);
    out.U16(centralDirectoryDisk);
    out.U16(entriesOnDisk);
    out.U16(totalEntries);
    out.U32(centralDirectorySize);
    out.U32(centralDirectoryOffset);
    out.U16(commentLength);
    return WriteRecord(file, bytes);
}
} // namespace TQ::Zip
