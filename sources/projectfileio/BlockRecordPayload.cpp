#include "projectfileio/BlockRecordPayload.h"

#include "projectfileio/BlockFileConstants.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

#include <lz4.h>

#include <cstring>
#include <memory>
#include <new>

namespace ProjectIO::BlockPayload
{
bool Encode(const char* bytes, size_t size, Record& record)
{
    if (size == 0 || size > static_cast<size_t>(Record::kMaxDataSize - kPrefixLength) ||
        size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return false;
    // The bytes EncodeBytes makes, compressed straight into a buffer that is never
    // cleared first: a block's payload is as large as the block, and clearing it
    // would touch every page once more for nothing.
    const int inputSize = static_cast<int>(size);
    const int bound = LZ4_compressBound(inputSize);
    std::shared_ptr<char[]> payload(new (std::nothrow) char[kPrefixLength + static_cast<size_t>(bound)]);
    if (!payload)
        return false;
    const int compressed = LZ4_compress_default(bytes, payload.get() + kPrefixLength, inputSize, bound);
    const bool packed = compressed > 0 && compressed < inputSize;
    // The bound is never below the input size: the raw bytes fit where LZ4 wrote.
    if (!packed)
        std::memcpy(payload.get() + kPrefixLength, bytes, size);
    TQ::ByteWriter out(reinterpret_cast<uint8_t*>(payload.get()), kPrefixLength);
    out.I32(packed ? compressed : -1);
    out.I32(inputSize);
    record.dataSize = static_cast<int32_t>(kPrefixLength + (packed ? static_cast<size_t>(compressed) : size));
    record.data = std::move(payload);
    record.payloadKind = IO_PAYLOAD_BLOCK;
    return true;
}
} // namespace ProjectIO::BlockPayload
