#pragma once

#include <cstdint>

namespace TQ
{
// The high-resolution monotonic clock; its origin is arbitrary, callers use differences.
uint64_t GetTimeMilliseconds();
uint64_t GetTimeMicroseconds();
} // namespace TQ
