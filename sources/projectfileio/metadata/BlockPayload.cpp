#include "projectfileio/metadata/BlockPayload.h"

#include <lz4.h>

#include <cstring>
#include <memory>

namespace ProjectIO::BlockPayload
{
namespace
{
void PutInt(char* destination, int32_t value)
{
    // The payload prefix is little-endian like every field of the file.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        destination[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

int32_t GetInt(const char* source)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(source[i])) << (8 * i);
    return static_cast<int32_t>(bits);
}
} // namespace

std::vector<uint8_t> EncodeBytes(const void* bytes, size_t size)
{
    if (size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return {};
    const int inputSize = static_cast<int>(size);
    const int bound = LZ4_compressBound(inputSize);
    std::vector<uint8_t> payload(kPrefixLength + static_cast<size_t>(bound));
    char* const prefix = reinterpret_cast<char*>(payload.data());
    const int compressed =
        size == 0 ? 0 : LZ4_compress_default(static_cast<const char*>(bytes), prefix + kPrefixLength, inputSize, bound);
    if (compressed > 0 && compressed < inputSize)
    {
        PutInt(prefix, compressed);
        payload.resize(kPrefixLength + static_cast<size_t>(compressed));
    }
    else
    {
        // The bound is never below the input size: the raw bytes fit where LZ4 wrote.
        PutInt(prefix, -1);
        if (size)
            std::memcpy(prefix + kPrefixLength, bytes, size);
        payload.resize(kPrefixLength + size);
    }
    PutInt(reinterpret_cast<char*>(payload.data()) + 4, inputSize);
    return payload;
}

int64_t GetUncompressedSize(const char* payload, size_t payloadSize)
{
    if (payloadSize < kPrefixLength)
        return -1;
    const int32_t size = GetInt(payload + 4);
    return size < 0 ? -1 : size;
}

bool Decode(const char* payload, size_t payloadSize, char* destination, size_t size)
{
    if (payloadSize < kPrefixLength || GetUncompressedSize(payload, payloadSize) != static_cast<int64_t>(size))
        return false;
    const int32_t compressed = GetInt(payload);
    const char* data = payload + kPrefixLength;
    const size_t available = payloadSize - kPrefixLength;
    if (compressed < 0)
    {
        if (compressed != -1 || available != size)
            return false;
        if (size)
            std::memcpy(destination, data, size);
        return true;
    }
    if (static_cast<size_t>(compressed) != available)
        return false;
    const int decoded = LZ4_decompress_safe(data, destination, compressed, static_cast<int>(size));
    return decoded >= 0 && static_cast<size_t>(decoded) == size;
}
} // namespace ProjectIO::BlockPayload
