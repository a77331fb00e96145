#include "projectfileio/BlockScrambler.h"

#include "tqframework/XorScramble.h"

#include <xxhash.h>

namespace ProjectIO::BlockScrambler
{
namespace
{
// Fixed for all time: scrambled files written with them are read with them.
constexpr uint64_t kKeySeed = 0x7A76674B45595345ull;
constexpr uint64_t kPathSeed = 0x7A76675041544853ull;
} // namespace

std::pair<uint64_t, uint64_t> GetSeeds(const FileKey& key, int32_t path)
{
    uint8_t pathBytes[4];
    const uint32_t bits = static_cast<uint32_t>(path);
    for (int i = 0; i < 4; ++i)
        pathBytes[i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
    return {XXH64(key.data(), key.size(), kKeySeed), XXH64(pathBytes, sizeof(pathBytes), kPathSeed)};
}

void Scramble(char* bytes, size_t size, const FileKey& key, int32_t path)
{
    const auto [seedA, seedB] = GetSeeds(key, path);
    XorScrambleWithSeeds(bytes, size, seedA, seedB);
}
} // namespace ProjectIO::BlockScrambler

namespace ProjectIO
{
void ScrambleWithFileKey(char* buffer, size_t length, const FileKey& key, int path, bool apply)
{
    if (apply)
        BlockScrambler::Scramble(buffer, length, key, path);
}
} // namespace ProjectIO
