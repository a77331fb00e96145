#pragma once

#include <cstddef>
#include <cstdint>

namespace BDelta
{
class Buffer;

// The kind byte that opens every delta.
constexpr unsigned char kVerbatim = 10;
constexpr unsigned char kScript = 11;

// The operations of an edit script.
enum class Operation : unsigned char
{
    Copy = 1,
    Skip = 2,
    Insert = 3,
};

// A header byte is n * 4 + op with at most 4 length bytes.
constexpr unsigned char kHeaderLimit = 20;

// Appends one operation: its header, its length in as few big-endian bytes as it
// needs (none for 1) and, for an insert, the length literal bytes. False when
// memory runs out. length is never 0.
bool WriteOperation(Buffer& script, Operation operation, uint32_t length, const unsigned char* literals = nullptr);
} // namespace BDelta
