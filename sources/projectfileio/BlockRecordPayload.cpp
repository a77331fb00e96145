#include "projectfileio/BlockRecordPayload.h"

#include "platform/memory/LargeBuffers.h"
#include "projectfileio/BlockFileConstants.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace ProjectIO::BlockPayload
{
namespace
{
// LZ4's checks on a limited output are conservative by a few bytes (room for the
// sequence's token and offset and the final literals). With this much room past
// the block's size, a compression that gives up would never have come out smaller
// than the block, and one that finishes writes the bytes of an unlimited one.
constexpr size_t kAttemptMargin = 256;

// A payload buffer: the prefix and room for `bytes` after it, or empty when the
// memory is not available.
std::shared_ptr<char[]> AllocatePayload(size_t bytes)
{
    const size_t size = kPrefixLength + bytes;
    char* memory = static_cast<char*>(TQ::Platform::AllocateLargeBuffer(size));
    if (!memory)
        return nullptr;
    return std::shared_ptr<char[]>(memory, [size](char* p) { TQ::Platform::FreeLargeBuffer(p, size); });
}

// The LZ4 payload of the bytes in a buffer with the prefix in front, or an empty
// pointer when the block does not get smaller and is stored raw. The buffer is
// never cleared: a block that will not compress gives up early and touches little
// of it.
std::shared_ptr<char[]> Compress(const char* bytes, size_t size, int& compressed)
{
    const int inputSize = static_cast<int>(size);
    const size_t capacity = std::min(static_cast<size_t>(LZ4_compressBound(inputSize)), size + kAttemptMargin);
    std::shared_ptr<char[]> payload = AllocatePayload(capacity);
    compressed = 0;
    if (!payload)
        return nullptr;
    compressed =
        LZ4_compress_default(bytes, payload.get() + kPrefixLength, inputSize, static_cast<int>(capacity));
    if (compressed <= 0 || compressed >= inputSize)
        return nullptr;
    TQ::ByteWriter out(reinterpret_cast<uint8_t*>(payload.get()), kPrefixLength);
    out.I32(compressed);
    out.I32(inputSize);
    return payload;
}

bool Fits(size_t size)
{
    return size != 0 && size <= static_cast<size_t>(Record::kMaxDataSize - kPrefixLength) &&
           size <= static_cast<size_t>(LZ4_MAX_INPUT_SIZE);
}

std::shared_ptr<char[]> RawPrefix(size_t size, size_t reserve)
{
    std::shared_ptr<char[]> payload = AllocatePayload(reserve);
    if (!payload)
        return nullptr;
    TQ::ByteWriter out(reinterpret_cast<uint8_t*>(payload.get()), kPrefixLength);
    out.I32(-1);
    out.I32(static_cast<int32_t>(size));
    return payload;
}
} // namespace

bool Encode(const char* bytes, size_t size, Record& record)
{
    if (!Fits(size))
        return false;
    int compressed = 0;
    std::shared_ptr<char[]> payload = Compress(bytes, size, compressed);
    if (!payload)
    {
        // Stored raw: the bytes follow the prefix.
        payload = RawPrefix(size, size);
        if (!payload)
            return false;
        std::memcpy(payload.get() + kPrefixLength, bytes, size);
        compressed = static_cast<int>(size);
    }
    record.dataSize = static_cast<int32_t>(kPrefixLength + static_cast<size_t>(compressed));
    record.data = std::move(payload);
    record.body.reset();
    record.bodySize = 0;
    record.payloadKind = IO_PAYLOAD_BLOCK;
    return true;
}

bool EncodeShared(const std::shared_ptr<const uint8_t>& bytes, size_t size, Record& record)
{
    if (!Fits(size) || !bytes)
        return false;
    int compressed = 0;
    std::shared_ptr<char[]> payload = Compress(reinterpret_cast<const char*>(bytes.get()), size, compressed);
    if (payload)
    {
        record.dataSize = static_cast<int32_t>(kPrefixLength + static_cast<size_t>(compressed));
        record.data = std::move(payload);
        record.body.reset();
        record.bodySize = 0;
    }
    else
    {
        // Stored raw: the prefix, then the block's own bytes.
        record.data = RawPrefix(size, 0);
        if (!record.data)
            return false;
        record.dataSize = static_cast<int32_t>(kPrefixLength + size);
        record.body = bytes;
        record.bodySize = static_cast<int32_t>(size);
    }
    record.payloadKind = IO_PAYLOAD_BLOCK;
    return true;
}
} // namespace ProjectIO::BlockPayload
