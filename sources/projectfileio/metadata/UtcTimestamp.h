#pragma once

#include <string>

namespace ProjectIO
{
// The current UTC time as "2024-07-25T14:03:09Z" (20 characters).
std::string UtcTimestamp();
} // namespace ProjectIO
