#pragma once

#include <cstdint>

// Magic numbers and flags of the block file (".zvg") and the mask file (".zvk").
// Every multi-byte value is stored little-endian, so each magic reads as its
// four characters in file order.
namespace ProjectIO
{
// "zvgl": a block file.
constexpr int32_t IO_MAGIC_INT = 0x6C67767A;
// A mask file: same container, uncompressed 16-bit payloads.
constexpr int32_t IO_MAGIC_INT_MASK = 0x5EDA8A6D;

// The low half of the version word is the format version, bits 16-30 are flags.
constexpr int32_t IO_VERSION = 2;
constexpr int32_t IO_VERSION_MASK = 0xFFFF;
constexpr int32_t IO_FLAGS_MASK = 0x7FFF0000;

// Signed by the maker: contents scrambled, signature block with a real signature.
constexpr int32_t IO_SIGNED = 0x10000;
// The metadata archive follows the signature block.
constexpr int32_t HAS_EMBEDDED_ZVM = 0x20000;
// A 256-byte SHA-256 text block ends the file.
constexpr int32_t HAS_FULL_HASH = 0x40000;
// Signed with the built-in key: contents scrambled, signature block without signature.
constexpr int32_t IO_SELF_SIGNED = 0x80000;
// Encrypted with a user key: contents scrambled, no signature block.
constexpr int32_t IO_SIGNED_CUSTOM_KEY = 0x100000;
// Any of these means the index table and the record payloads are scrambled.
constexpr int32_t IO_SCRAMBLED_MASK = IO_SIGNED | IO_SELF_SIGNED | IO_SIGNED_CUSTOM_KEY;

// "INDX": the last word of a finished index table.
constexpr int32_t IO_INDEX_TABLE_DONE = 0x58444E49;

// Payload kinds of a record: LZ4-framed voxels in block files, raw labels in mask files.
constexpr int32_t IO_PAYLOAD_BLOCK = 0;
constexpr int32_t IO_PAYLOAD_MASK = 2;

inline bool IsScrambled(int32_t version)
{
    return (version & IO_SCRAMBLED_MASK) != 0;
}

// The signature block is present when self-signed, or when signed by the maker
// without a custom key.
inline bool HasSignatureBlock(int32_t version)
{
    if (version & IO_SELF_SIGNED)
        return true;
    return (version & IO_SIGNED) && !(version & IO_SIGNED_CUSTOM_KEY);
}
} // namespace ProjectIO
