#pragma once

#include "projectfileio/FileKey.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace ProjectIO
{
// The keystream of a scrambled block file. One keystream per octree path: seed A
// comes from the file key, seed B from the path (0 for the index table); the time
// point takes no part. Scrambling is its own inverse.
namespace BlockScrambler
{
std::pair<uint64_t, uint64_t> GetSeeds(const FileKey& key, int32_t path);
void Scramble(char* bytes, size_t size, const FileKey& key, int32_t path);
} // namespace BlockScrambler

// XORs the buffer with the keystream of the key and path when apply is set; the
// same call undoes it.
void ScrambleWithFileKey(char* buffer, size_t length, const FileKey& key, int path, bool apply);
} // namespace ProjectIO
