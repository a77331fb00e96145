#include "tqframework/tqfilesystem/ZipRecords.h"

namespace TQ::Zip
{
namespace
{
// Reads fields in order; after the first short read the rest are skipped.
class FieldReader
{
public:
    explicit FieldReader(const FileHandle& file) : m_file(file) {}

    template <typename T>
    FieldReader& operator()(T& value)
    {
        if (m_ok)
            m_ok = m_file.Read(reinterpret_cast<char*>(&value), sizeof(T));
        return *this;
    }
    bool Ok() const { return m_ok; }

private:
    const FileHandle& m_file;
    bool m_ok = true;
};

// Writes fields in order; after the first failed write the rest are skipped.
class FieldWriter
{
public:
    explicit FieldWriter(FileHandle& file) : m_file(file) {}

    template <typename T>
    FieldWriter& operator()(const T& value)
    {
        if (m_ok)
            m_ok = m_file.Write(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    bool Ok() const { return m_ok; }

private:
    FileHandle& m_file;
    bool m_ok = true;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "ZIP fields are written as they lie in memory");
} // namespace

bool LocalHeader::Read(const FileHandle& file)
{
    return FieldReader(file)(signature)(versionNeeded)(flags)(method)(time)(date)(crc32)(compressedSize)(
                uncompressedSize)(nameLength)(extraLength)
        .Ok();
}

bool LocalHeader::Write(FileHandle& file) const
{
    return FieldWriter(file)(signature)(versionNeeded)(flags)(method)(time)(date)(crc32)(compressedSize)(
                uncompressedSize)(nameLength)(extraLength)
        .Ok();
}

bool LocalZip64Extra::Read(const FileHandle& file)
{
    return FieldReader(file)(id)(dataSize)(uncompressedSize)(compressedSize).Ok();
}

bool LocalZip64Extra::Write(FileHandle& file) const
{
    return FieldWriter(file)(id)(dataSize)(uncompressedSize)(compressedSize).Ok();
}

bool CentralRecord::Read(const FileHandle& file)
{
    return FieldReader(file)(signature)(versionMadeBy)(versionNeeded)(flags)(method)(time)(date)(crc32)(
                compressedSize)(uncompressedSize)(nameLength)(extraLength)(commentLength)(diskNumberStart)(
                internalAttributes)(externalAttributes)(localHeaderOffset)
        .Ok();
}

bool CentralRecord::Write(FileHandle& file) const
{
    return FieldWriter(file)(signature)(versionMadeBy)(versionNeeded)(flags)(method)(time)(date)(crc32)(
                compressedSize)(uncompressedSize)(nameLength)(extraLength)(commentLength)(diskNumberStart)(
                internalAttributes)(externalAttributes)(localHeaderOffset)
        .Ok();
}

bool CentralZip64Extra::Read(const FileHandle& file)
{
    return FieldReader(file)(id)(dataSize)(uncompressedSize)(compressedSize)(localHeaderOffset).Ok();
}

bool CentralZip64Extra::Write(FileHandle& file) const
{
    return FieldWriter(file)(id)(dataSize)(uncompressedSize)(compressedSize)(localHeaderOffset).Ok();
}

bool Zip64EndRecord::ReadHead(const FileHandle& file)
{
    return FieldReader(file)(signature)(restSize).Ok();
}

bool Zip64EndRecord::ReadRest(const FileHandle& file)
{
    return FieldReader(file)(versionMadeBy)(versionNeeded)(diskNumber)(centralDirectoryDisk)(entriesOnDisk)(
                totalEntries)(centralDirectorySize)(centralDirectoryOffset)
        .Ok();
}

bool Zip64EndRecord::Write(FileHandle& file) const
{
    return FieldWriter(file)(signature)(restSize)(versionMadeBy)(versionNeeded)(diskNumber)(centralDirectoryDisk)(
                entriesOnDisk)(totalEntries)(centralDirectorySize)(centralDirectoryOffset)
        .Ok();
}

bool Zip64Locator::Read(const FileHandle& file)
{
    return FieldReader(file)(signature)(endRecordDisk)(endRecordOffset)(totalDisks).Ok();
}

bool Zip64Locator::Write(FileHandle& file) const
{
    return FieldWriter(file)(signature)(endRecordDisk)(endRecordOffset)(totalDisks).Ok();
}

bool EndRecord::Read(const FileHandle& file)
{
    return FieldReader(file)(signature)(diskNumber)(centralDirectoryDisk)(entriesOnDisk)(totalEntries)(
                centralDirectorySize)(centralDirectoryOffset)(commentLength)
        .Ok();
}

bool EndRecord::Write(FileHandle& file) const
{
    return FieldWriter(file)(signature)(diskNumber)(centralDirectoryDisk)(entriesOnDisk)(totalEntries)(
                centralDirectorySize)(centralDirectoryOffset)(commentLength)
        .Ok();
}
} // namespace TQ::Zip
