#pragma once

#include "projectfileio/Record.h"
#include "projectfileio/metadata/BlockPayload.h"

#include <cstddef>

namespace ProjectIO::BlockPayload
{
// Fills the record's payload from a block's bytes as EncodeBytes does. False for
// an empty block or one too large for a record.
bool Encode(const char* bytes, size_t size, Record& record);
} // namespace ProjectIO::BlockPayload
