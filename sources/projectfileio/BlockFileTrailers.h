#pragma once

#include "projectfileio/FileKey.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
class Index;

// 160 bytes after the index table of a signed file.
struct SignatureBlock
{
    static constexpr size_t kEncodedLength = 160;

    // The project digest that was signed.
    std::array<uint8_t, 32> message{};
    // An Ed25519 private key in its expanded form; zeros when self-signed.
    std::array<uint8_t, 64> privateKey{};
    // The maker's Ed25519 signature of message; zeros when self-signed.
    std::array<uint8_t, 64> signature{};

    // A short read or write throws the serialisation error.
    void Read(const TQ::FileHandle& file);
    void Write(const TQ::FileHandle& file) const;
};

// The blocks that signing appends after the index table, in file order: the
// signature block, the embedded metadata archive (its bytes, then a uint64
// length) and the 256-byte full-hash block. Each is present only when the
// version flags say so.
struct BlockFileTrailers
{
    static constexpr size_t kFullHashLength = 256;
    static constexpr size_t kFullHashTextLength = 64;

    // Where the index tail ends: the file size less every trailer.
    uint64_t indexEnd = 0;
    bool hasSignatureBlock = false;
    uint64_t signatureOffset = 0;
    bool hasEmbeddedArchive = false;
    uint64_t archiveOffset = 0;
    uint64_t archiveLength = 0;
    // All 256 bytes of the full-hash block, empty without one.
    std::string hashText;

    // Finds the trailers from the end of the file for the given version word.
    // False when the file is too short for what the flags announce.
    bool Locate(const TQ::FileHandle& file, int32_t version);
};

// Writers of the trailers, at the file position; false when a write fails.
bool WriteEmbeddedArchive(TQ::FileHandle& file, const std::string& archive);
// The hexadecimal SHA-256 text followed by zeros up to 256 bytes.
bool WriteFullHashBlock(TQ::FileHandle& file, const std::string& hexText);

// Reads the index region [indexOffset, indexEnd) that ends at indexEnd with the
// "INDX" tail. False, with nothing read into region, when the tail is missing (a
// conversion that never finished) or names an impossible offset.
bool ReadIndexRegion(const TQ::FileHandle& file, uint64_t indexEnd, uint64_t& indexOffset, std::string& region);

// Unscrambles the region (all but its tail, with path 0) when a key is given and
// parses it into the index. False when the table does not fit the region, or its
// magic word or offset differ from the tail's.
bool ParseIndexRegion(std::string& region, uint64_t indexOffset, const FileKey* scrambleKey, Index& index);
} // namespace ProjectIO
