#include "platform/memory/LargeBuffers.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace TQ::Platform
{
namespace
{
constexpr size_t kHugePage = size_t(2) << 20;
// Below this a buffer is left to the heap, which reuses freed memory.
constexpr size_t kMappedFrom = 2 * kHugePage;

size_t MappedLength(size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

void* AllocateLargeBuffer(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < kMappedFrom)
        return std::calloc(bytes, 1);
    if (bytes > SIZE_MAX - 2 * kHugePage)
        return nullptr;
    // Huge pages need an aligned range: map one huge page more and return the
    // unaligned ends.
    const size_t length = MappedLength(bytes);
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t tail = start + length + kHugePage - (aligned + length);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    // A hint: where the kernel has no huge page at hand, the range fills with
    // ordinary pages as before.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLargeBuffer(void* memory, size_t bytes)
{
    if (!memory)
        return;
    if (bytes < kMappedFrom)
        std::free(memory);
    else
        munmap(memory, MappedLength(bytes));
}
} // namespace TQ::Platform
