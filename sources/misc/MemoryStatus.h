#pragma once

#include <cstdint>

// The machine's memory, as the memory budgets and the profiler window read it.
struct MemoryStatus
{
    uint64_t memoryLoad;          // percent of physical memory in use, 0 to 100
    uint64_t totalPhysical;       // bytes of physical memory
    uint64_t freePhysical;        // bytes of physical memory available
    uint64_t totalPageFile;       // bytes that may be committed in all
    uint64_t freePageFile;        // bytes that can still be committed
    uint64_t totalVirtual;        // bytes of the process's user address space
    uint64_t freeVirtual;         // bytes of that space not yet mapped
    uint64_t freeExtendedVirtual; // always 0
};

MemoryStatus GetMemoryStatus();
// Bytes of memory that belong to this process alone.
uint64_t GetProcessMemoryUsage();
