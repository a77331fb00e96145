#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ProjectIO
{
// The payload of a block-file record: int32 compressed length (-1 when the bytes
// are stored raw), int32 uncompressed length, then an LZ4 block or the raw bytes.
namespace BlockPayload
{
constexpr size_t kPrefixLength = 8;

// The payload for size bytes: LZ4 default compression, or the raw bytes when LZ4
// does not make them shorter. No bytes give the prefix alone; more bytes than LZ4
// takes give an empty vector.
std::vector<uint8_t> EncodeBytes(const void* bytes, size_t size);

// The uncompressed length that the payload announces, or -1 when the payload is
// too short to hold its prefix or announces a negative length.
int64_t GetUncompressedSize(const char* payload, size_t payloadSize);

// The bytes of a payload that stores exactly size bytes raw, where they lie in the
// payload; null when it is compressed or its lengths do not match.
const char* StoredRaw(const char* payload, size_t payloadSize, size_t size);

// Decodes the payload into exactly size bytes at destination. False when the
// lengths do not match the payload or the LZ4 block does not decode to size bytes.
bool Decode(const char* payload, size_t payloadSize, char* destination, size_t size);
} // namespace BlockPayload
} // namespace ProjectIO
