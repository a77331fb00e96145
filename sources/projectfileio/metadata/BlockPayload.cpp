#include "projectfileio/metadata/BlockPayload.h"

#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

#include <lz4.h>

#include <cstring>
#include <memory>

namespace ProjectIO::BlockPayload
{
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
    const bool packed = compressed > 0 && compressed < inputSize;
    // The bound is never below the input size: the raw bytes fit where LZ4 wrote.
    if (!packed && size)
        std::memcpy(prefix + kPrefixLength, bytes, size);
    payload.resize(kPrefixLength + (packed ? static_cast<size_t>(compressed) : size));
    TQ::ByteWriter out(payload.data(), kPrefixLength);
    out.I32(packed ? compressed : -1);
    out.I32(inputSize);
    return payload;
}

int64_t GetUncompressedSize(const char* payload, size_t payloadSize)
{
    if (payloadSize < kPrefixLength)
        return -1;
    TQ::ByteReader in(payload, kPrefixLength);
    in.Skip(4);
    const int32_t size = in.I32();
    return size < 0 ? -1 : size;
}

const char* StoredRaw(const char* payload, size_t payloadSize, size_t size)
{
    if (payloadSize < kPrefixLength || GetUncompressedSize(payload, payloadSize) != static_cast<int64_t>(size))
        return nullptr;
    const int32_t compressed = TQ::ByteReader(payload, kPrefixLength).I32();
    return compressed == -1 && payloadSize - kPrefixLength == size ? payload + kPrefixLength : nullptr;
}

bool Decode(const char* payload, size_t payloadSize, char* destination, size_t size)
{
    if (payloadSize < kPrefixLength || GetUncompressedSize(payload, payloadSize) != static_cast<int64_t>(size))
        return false;
    const int32_t compressed = TQ::ByteReader(payload, kPrefixLength).I32();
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
