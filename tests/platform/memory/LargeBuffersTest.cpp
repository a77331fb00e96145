#include "platform/memory/LargeBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using TQ::Platform::AllocateLargeBuffer;
using TQ::Platform::FreeLargeBuffer;

namespace
{
constexpr size_t kMebibyte = size_t(1) << 20;
}

// Every size, on either side of where buffers move from the heap to mapped huge
// pages, comes back zero-filled and writable to its last byte, also when it reuses
// memory a buffer of the same size was given and dirtied before.
TEST(LargeBuffers, AreZeroFilledAndWholeAtEverySize)
{
    for (const size_t size : {size_t(1), size_t(4096), 4 * kMebibyte - 1, 4 * kMebibyte, 5 * kMebibyte + 3, 64 * kMebibyte})
    {
        SCOPED_TRACE(size);
        for (int round = 0; round < 2; ++round)
        {
            auto* bytes = static_cast<uint8_t*>(AllocateLargeBuffer(size));
            ASSERT_NE(bytes, nullptr);
            EXPECT_TRUE(std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; }));
            std::memset(bytes, 0xA5, size);
            EXPECT_EQ(bytes[size - 1], 0xA5);
            FreeLargeBuffer(bytes, size);
        }
    }
}

// Huge pages can back only a range that starts on a 2 MiB boundary.
TEST(LargeBuffers, LargeOnesStartOnAHugePageBoundary)
{
    for (const size_t size : {4 * kMebibyte, 9 * kMebibyte + 17})
    {
        void* bytes = AllocateLargeBuffer(size);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % (2 * kMebibyte), 0u) << size;
        FreeLargeBuffer(bytes, size);
    }
}

TEST(LargeBuffers, NothingIsAllocatedForNoBytesOrTooMany)
{
    EXPECT_EQ(AllocateLargeBuffer(0), nullptr);
    EXPECT_EQ(AllocateLargeBuffer(SIZE_MAX - 1), nullptr);
    FreeLargeBuffer(nullptr, 0);
    FreeLargeBuffer(nullptr, 8 * kMebibyte);
}
