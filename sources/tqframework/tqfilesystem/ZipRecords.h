#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>

// The records of the engine's ZIP archives: the published ZIP layout with its ZIP64
// extensions, all fields little-endian. Each record lists its fields once (Fields),
// and that one list both reads and writes its fixed bytes in one piece; a read fails
// when the file ends inside the record (the fields from there on read 0), a write
// fails when its bytes cannot all be written.
namespace TQ::Zip
{
// A 32-bit size or offset field with this value sends readers to the ZIP64 extra.
constexpr uint32_t kUseZip64 = 0xFFFFFFFF;
// "Version needed" and "made by" of every record we write: 6.2.
constexpr uint16_t kVersion = 62;
// General-purpose flag bit 0 (the standard's encryption bit): name and data are
// scrambled with the archive's key.
constexpr uint16_t kFlagScrambled = 1;
constexpr uint16_t kZip64ExtraId = 0x0001;
// zlib's window bits for the deflated data of an entry: the largest window, and
// negative for a raw stream without zlib's own header.
constexpr int kRawDeflateWindowBits = -15;

enum Method : uint16_t
{
    Stored = 0,
    Deflate = 8,
    LZ4 = 30, // one LZ4 block, no frame
};

// The fields that a member's local header and its central directory record share,
// in file order from the version needed on.
struct EntryFields
{
    uint16_t versionNeeded = kVersion;
    uint16_t flags = 0;
    uint16_t method = Stored;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
};

// Followed by the name, the extra field and the member's data.
struct LocalHeader : EntryFields
{
    static constexpr uint32_t kSignature = 0x04034B50;
    static constexpr size_t kSize = 30;

    uint32_t signature = kSignature;

    // Every field in file order, handed to a codec that reads or writes it.
    template <typename Self, typename Codec>
    static void Fields(Self& self, Codec& codec);

    bool Read(const FileHandle& file);
    bool Write(FileHandle& file) const;
};

// The ZIP64 extra of a local header: both sizes.
struct LocalZip64Extra
{
    static constexpr size_t kSize = 20;

    uint16_t id = kZip64ExtraId;
    uint16_t dataSize = 16;
    uint64_t uncompressedSize = 0;
    uint64_t compressedSize = 0;

    // Every field in file order, handed to a codec that reads or writes it.
    template <typename Self, typename Codec>
    static void Fields(Self& self, Codec& codec);

    bool Read(const FileHandle& file);
    bool Write(FileHandle& file) const;
};

// Followed by the name, the extra field and the comment.
struct CentralRecord : EntryFields
{
    static constexpr uint32_t kSignature = 0x02014B50;
    static constexpr size_t kSize = 46;

    uint32_t signature = kSignature;
    uint16_t versionMadeBy = kVersion;
    // The entry's fields (EntryFields) stand here.
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;

    // Every field in file order, handed to a codec that reads or writes it.
    template <typename Self, typename Codec>
    static void Fields(Self& self, Codec& codec);

    bool Read(const FileHandle& file);
    bool Write(FileHandle& file) const;
};

// The ZIP64 extra of a central directory record: both sizes and the local header's offset.
struct CentralZip64Extra
{
    static constexpr size_t kSize = 28;

    uint16_t id = kZip64ExtraId;
    uint16_t dataSize = 24;
    uint64_t uncompressedSize = 0;
    uint64_t compressedSize = 0;
    uint64_t localHeaderOffset = 0;

    // Every field in file order, handed to a codec that reads or writes it.
    template <typename Self, typename Codec>
    static void Fields(Self& self, Codec& codec);

    bool Read(const FileHandle& file);
    bool Write(FileHandle& file) const;
};

struct Zip64EndRecord
{
    static constexpr uint32_t kSignature = 0x06064B50;
    static constexpr size_t kSize = 56;
    // The signature and the size field.
    static constexpr size_t kHeadSize = 12;
    // The record's size counted after its size field.
    static constexpr uint64_t kRestSize = kSize - kHeadSize;

    uint32_t signature = kSignature;
    uint64_t restSize = kRestSize;
    uint16_t versionMadeBy = kVersion;
    uint16_t versionNeeded = kVersion;
    uint32_t diskNumber = 0;
    uint32_t centralDirectoryDisk = 0;
    uint64_t entriesOnDisk = 0;
    uint64_t totalEntries = 0;
    uint64_t centralDirectorySize = 0;
    uint64_t centralDirectoryOffset = 0;

    // The fields of the head (signature and size) and of the rest, in file order.
    template <typename Self, typename Codec>
    static void HeadFields(Self& self, Codec& codec);
    template <typename Self, typename Codec>
    static void RestFields(Self& self, Codec& codec);

    // The signature and the size field alone, then the rest: a reader checks the
    // signature before it trusts the rest.
    bool ReadHead(const FileHandle& file);
    bool ReadRest(const FileHandle& file);
    bool Write(FileHandle& file) const;
};

// Stands just before the end record and points at the ZIP64 end record.
struct Zip64Locator
{
    static constexpr uint32_t kSignature = 0x07064B50;
    static constexpr size_t kSize = 20;

    uint32_t signature = kSignature;
    uint32_t endRecordDisk = 0;
    uint64_t endRecordOffset = 0;
    uint32_t totalDisks = 1;

    // Every field in file order, handed to a codec that reads or writes it.
    template <typename Self, typename Codec>
    static void Fields(Self& self, Codec& codec);

    bool Read(const FileHandle& file);
    bool Write(FileHandle& file) const;
};

// The last 22 bytes of an archive (archive comments are not supported).
struct EndRecord
{
    static constexpr uint32_t kSignature = 0x06054B50;
    static constexpr size_t kSize = 22;

    uint32_t signature = kSignature;
    uint16_t diskNumber = 0;
    uint16_t centralDirectoryDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t centralDirectorySize = 0;
    uint32_t centralDirectoryOffset = 0;
    uint16_t commentLength = 0;

    // Every field in file order, handed to a codec that reads or writes it.
    template <typename Self, typename Codec>
    static void Fields(Self& self, Codec& codec);

    bool Read(const FileHandle& file);
    bool Write(FileHandle& file) const;
};
} // namespace TQ::Zip
