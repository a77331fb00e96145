#include "projectfileio/ProjectDigest.h"

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <xxhash.h>

#include <memory>

namespace ProjectIO
{
namespace
{
// Fixed for all time: every stored signature covers a digest made with them.
constexpr uint64_t kFirstHeaderSeed = 0x5A56474C48445231ull;
constexpr uint64_t kMainHeaderSeed = 0x5A56474C48445232ull;
constexpr uint64_t kIndexSeed = 0x5A56474C494E4458ull;
constexpr uint64_t kRootBlockSeed = 0x5A56474C524F4F54ull;

// Signing adds these without changing the contents; the digest ignores them.
constexpr int32_t kFlagsOutsideDigest = IO_SIGNED | HAS_EMBEDDED_ZVM | HAS_FULL_HASH;

template <typename Header>
uint64_t HashHeader(const Header& header, uint64_t seed)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    header.Write(TQ::FileHandle(buffer, {}));
    return XXH64(buffer->GetPointerConst(), buffer->GetSize(), seed);
}

void Store(ProjectDigest& digest, int part, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        digest[static_cast<size_t>(part * 8 + i)] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}
} // namespace

ProjectDigest ComputeProjectDigest(const FirstHeader& first, const MainHeader& main, const char* indexRegion,
                                   size_t indexRegionSize, const char* rootPayload, size_t rootPayloadSize)
{
    FirstHeader hashed = first;
    hashed.version &= ~kFlagsOutsideDigest;

    ProjectDigest digest{};
    Store(digest, 0, HashHeader(hashed, kFirstHeaderSeed));
    Store(digest, 1, HashHeader(main, kMainHeaderSeed));
    Store(digest, 2, XXH64(indexRegion, indexRegionSize, kIndexSeed));
    Store(digest, 3, XXH64(rootPayload, rootPayloadSize, kRootBlockSeed));
    return digest;
}
} // namespace ProjectIO
