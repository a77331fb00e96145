#pragma once

#include <array>
#include <cstdint>

namespace ProjectIO
{
// The 32-byte key of a scrambled block file's keystream.
using FileKey = std::array<uint8_t, 32>;
// The 32-byte project digest: four little-endian XXH64 values.
using ProjectDigest = std::array<uint8_t, 32>;
} // namespace ProjectIO
