#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace TQ::Platform
{
// The machine's memory figures in bytes (memory load in percent), in the order the
// engine's memory status lists them.
struct MemoryFigures
{
    uint64_t memoryLoad = 0;
    uint64_t totalPhysical = 0;
    uint64_t freePhysical = 0;
    uint64_t totalPageFile = 0;
    uint64_t freePageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t freeVirtual = 0;
    uint64_t freeExtendedVirtual = 0;
};

// The current figures of this machine and process.
MemoryFigures QueryMemoryFigures();

// The figures from the kernel's reports: meminfo holds the fields of
// /proc/meminfo, status those of /proc/self/status, and userSpace is the size of
// the process's user address space. Fields a report lacks count as 0.
MemoryFigures MemoryFiguresFromReports(const std::map<std::string, uint64_t>& meminfo,
                                       const std::map<std::string, uint64_t>& status, uint64_t userSpace);

// Bytes that belong to this process alone: its private resident pages and what of
// it has been swapped out; 0 when the kernel does not report it.
uint64_t QueryProcessPrivateBytes();
uint64_t PrivateBytesFromRollup(const std::map<std::string, uint64_t>& smapsRollup);
} // namespace TQ::Platform
