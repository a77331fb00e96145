#pragma once

#include "projectfileio/Record.h"
#include "projectfileio/metadata/BlockPayload.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ProjectIO::BlockPayload
{
// Fills the record's payload from a block's bytes as EncodeBytes does. False for
// an empty block or one too large for a record.
bool Encode(const char* bytes, size_t size, Record& record);
// The same record bytes from a block's shared bytes; a block stored raw is not
// copied: the record keeps the block's bytes as its body.
bool EncodeShared(const std::shared_ptr<const uint8_t>& bytes, size_t size, Record& record);
} // namespace ProjectIO::BlockPayload
