#pragma once

#include <cstdint>

namespace TQ::Platform
{
// The operating system's numeric id of the calling thread, as the profiler lists it.
uint32_t GetCurrentThreadNumericId();
} // namespace TQ::Platform
