#include "tqframework/tqfilesystem/ZipRecords.h"

#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

#include <array>

namespace TQ::Zip
{
namespace
{
// The two codecs a record's field list is walked with.
struct FieldReader
{
    ByteReader& in;
    template <typename T>
    void operator()(T& field)
    {
        field = in.Value<T>();
    }
};

struct FieldWriter
{
    ByteWriter& out;
    template <typename T>
    void operator()(const T& field)
    {
        out.Value(field);
    }
};

// Reads a record's N bytes in one piece and decodes them with the field list. The
// reader holds what the file gave, so a record cut short by the end of the file
// decodes zeros from there on and fails.
template <size_t N, typename Record, typename List>
bool ReadFields(const FileHandle& file, Record& record, List list)
{
    std::array<uint8_t, N> bytes;
    size_t got = 0;
    file.Read(reinterpret_cast<char*>(bytes.data()), N, &got);
    ByteReader in(bytes.data(), got);
    FieldReader codec{in};
    list(record, codec);
    return in.Ok();
}

template <size_t N, typename Record, typename List>
bool WriteFields(FileHandle& file, const Record& record, List list)
{
    std::array<uint8_t, N> bytes;
    ByteWriter out(bytes);
    FieldWriter codec{out};
    list(record, codec);
    return out.Ok() && out.Position() == N && file.Write(reinterpret_cast<const char*>(bytes.data()), N);
}

template <typename Header, typename Codec>
void EntryFieldList(Header& h, Codec& c)
{
    c(h.versionNeeded);
    c(h.flags);
    c(h.method);
    c(h.time);
    c(h.date);
    c(h.crc32);
    c(h.compressedSize);
    c(h.uncompressedSize);
    c(h.nameLength);
    c(h.extraLength);
}

// Both ZIP64 extras start with their id, their data size and the two sizes.
template <typename Extra, typename Codec>
void Zip64SizeFields(Extra& e, Codec& c)
{
    c(e.id);
    c(e.dataSize);
    c(e.uncompressedSize);
    c(e.compressedSize);
}

// Both end records, ZIP64's and the classic one, place the central directory with
// the same fields in the same order, each in its own width.
template <typename Record, typename Codec>
void DirectoryPlaceFields(Record& r, Codec& c)
{
    c(r.diskNumber);
    c(r.centralDirectoryDisk);
    c(r.entriesOnDisk);
    c(r.totalEntries);
    c(r.centralDirectorySize);
    c(r.centralDirectoryOffset);
}

// Reads or writes a record whose one field list covers all its bytes.
#define ZV_ZIP_RECORD_IO(Record)                                                                                      \
    bool Record::Read(const FileHandle& file)                                                                        \
    {                                                                                                                \
        return ReadFields<kSize>(file, *this, [](auto& r, auto& c) { Fields(r, c); });                               \
    }                                                                                                                \
    bool Record::Write(FileHandle& file) const                                                                       \
    {                                                                                                                \
        return WriteFields<kSize>(file, *this, [](auto& r, auto& c) { Fields(r, c); });                              \
    }
} // namespace

template <typename Self, typename Codec>
void LocalHeader::Fields(Self& h, Codec& c)
{
    c(h.signature);
    EntryFieldList(h, c);
}

template <typename Self, typename Codec>
void LocalZip64Extra::Fields(Self& e, Codec& c)
{
    Zip64SizeFields(e, c);
}

template <typename Self, typename Codec>
void CentralRecord::Fields(Self& h, Codec& c)
{
    c(h.signature);
    c(h.versionMadeBy);
    EntryFieldList(h, c);
    c(h.commentLength);
    c(h.diskNumberStart);
    c(h.internalAttributes);
    c(h.externalAttributes);
    c(h.localHeaderOffset);
}

template <typename Self, typename Codec>
void CentralZip64Extra::Fields(Self& e, Codec& c)
{
    Zip64SizeFields(e, c);
    c(e.localHeaderOffset);
}

template <typename Self, typename Codec>
void Zip64EndRecord::HeadFields(Self& r, Codec& c)
{
    c(r.signature);
    c(r.restSize);
}

template <typename Self, typename Codec>
void Zip64EndRecord::RestFields(Self& r, Codec& c)
{
    c(r.versionMadeBy);
    c(r.versionNeeded);
    DirectoryPlaceFields(r, c);
}

template <typename Self, typename Codec>
void Zip64Locator::Fields(Self& r, Codec& c)
{
    c(r.signature);
    c(r.endRecordDisk);
    c(r.endRecordOffset);
    c(r.totalDisks);
}

template <typename Self, typename Codec>
void EndRecord::Fields(Self& r, Codec& c)
{
    c(r.signature);
    DirectoryPlaceFields(r, c);
    c(r.commentLength);
}

ZV_ZIP_RECORD_IO(LocalHeader)
ZV_ZIP_RECORD_IO(LocalZip64Extra)
ZV_ZIP_RECORD_IO(CentralRecord)
ZV_ZIP_RECORD_IO(CentralZip64Extra)
ZV_ZIP_RECORD_IO(Zip64Locator)
ZV_ZIP_RECORD_IO(EndRecord)
#undef ZV_ZIP_RECORD_IO

bool Zip64EndRecord::ReadHead(const FileHandle& file)
{
    return ReadFields<kHeadSize>(file, *this, [](auto& r, auto& c) { HeadFields(r, c); });
}

bool Zip64EndRecord::ReadRest(const FileHandle& file)
{
    return ReadFields<kSize - kHeadSize>(file, *this, [](auto& r, auto& c) { RestFields(r, c); });
}

bool Zip64EndRecord::Write(FileHandle& file) const
{
    return WriteFields<kSize>(file, *this, [](auto& r, auto& c) {
        HeadFields(r, c);
        RestFields(r, c);
    });
}
} // namespace TQ::Zip
