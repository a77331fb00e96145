#include "misc/MemoryStatus.h"

#include "platform/memory/MemoryQuery.h"

MemoryStatus GetMemoryStatus()
{
    const TQ::Platform::MemoryFigures figures = TQ::Platform::QueryMemoryFigures();
    return MemoryStatus{figures.memoryLoad,    figures.totalPhysical, figures.freePhysical,
                        figures.totalPageFile, figures.freePageFile,  figures.totalVirtual,
                        figures.freeVirtual,   figures.freeExtendedVirtual};
}

uint64_t GetProcessMemoryUsage() { return TQ::Platform::QueryProcessPrivateBytes(); }
