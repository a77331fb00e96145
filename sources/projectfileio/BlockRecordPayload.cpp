#include "projectfileio/BlockRecordPayload.h"

#include "projectfileio/BlockFileConstants.h"

#include <memory>
#include <vector>

namespace ProjectIO::BlockPayload
{
bool Encode(const char* bytes, size_t size, Record& record)
{
    if (size == 0 || size > static_cast<size_t>(Record::kMaxDataSize - kPrefixLength))
        return false;
    auto payload = std::make_shared<std::vector<uint8_t>>(EncodeBytes(bytes, size));
    if (payload->empty())
        return false;
    record.dataSize = static_cast<int32_t>(payload->size());
    // The record's bytes are the vector's, kept alive with it.
    record.data = std::shared_ptr<char[]>(payload, reinterpret_cast<char*>(payload->data()));
    record.payloadKind = IO_PAYLOAD_BLOCK;
    return true;
}
} // namespace ProjectIO::BlockPayload
