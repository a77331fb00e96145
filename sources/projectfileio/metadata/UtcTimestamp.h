#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace ProjectIO
{
// The current UTC time as "2024-07-25T14:03:09Z" (20 characters).
std::string UtcTimestamp();
// A time in seconds since 1970 in the same form.
std::string UtcTimestamp(std::time_t time);

// The clock behind UtcTimestamp, in seconds since 1970. Tests put their own in; an
// empty function brings the system clock back.
using UtcClock = std::function<std::time_t()>;
void SetUtcClock(UtcClock clock);
std::time_t UtcNow();
} // namespace ProjectIO
