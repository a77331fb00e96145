#include "platform/memory/MemoryQuery.h"

#include "platform/memory/ProcFields.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>

namespace TQ::Platform
{
namespace
{
uint64_t Field(const std::map<std::string, uint64_t>& fields, const char* name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? 0 : found->second;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The size of the user half of the address space: the architecture's limit, or
// a smaller address-space limit set on the process.
uint64_t UserAddressSpace()
{
#if defined(__x86_64__) || defined(__aarch64__)
    uint64_t size = uint64_t(1) << 47;
#else
    uint64_t size = uint64_t(1) << 32;
#endif
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        size = std::min<uint64_t>(size, limit.rlim_cur);
    return size;
}
} // namespace

MemoryFigures MemoryFiguresFromReports(const std::map<std::string, uint64_t>& meminfo,
                                       const std::map<std::string, uint64_t>& status, uint64_t userSpace)
{
    MemoryFigures figures;
    figures.totalPhysical = Field(meminfo, "MemTotal");
    // Older kernels lack MemAvailable; free pages plus the page cache come closest.
    const auto available = meminfo.find("MemAvailable");
    figures.freePhysical = available != meminfo.end()
                               ? available->second
                               : SaturatingAdd(SaturatingAdd(Field(meminfo, "MemFree"), Field(meminfo, "Buffers")),
                                               Field(meminfo, "Cached"));
    figures.freePhysical = std::min(figures.freePhysical, figures.totalPhysical);
    if (figures.totalPhysical > 0)
    {
        const long double used = static_cast<long double>(figures.totalPhysical - figures.freePhysical);
        figures.memoryLoad = static_cast<uint64_t>(used * 100 / figures.totalPhysical);
    }

    // Memory can be committed up to physical memory plus swap.
    const uint64_t swapTotal = Field(meminfo, "SwapTotal");
    const uint64_t swapFree = std::min(Field(meminfo, "SwapFree"), swapTotal);
    figures.totalPageFile = SaturatingAdd(figures.totalPhysical, swapTotal);
    figures.freePageFile = SaturatingAdd(figures.freePhysical, swapFree);

    figures.totalVirtual = userSpace;
    const uint64_t mapped = Field(status, "VmSize");
    figures.freeVirtual = mapped < userSpace ? userSpace - mapped : 0;
    figures.freeExtendedVirtual = 0;
    return figures;
}

MemoryFigures QueryMemoryFigures()
{
    auto meminfo = ParseProcFields(ReadProcFile("/proc/meminfo"));
    if (meminfo.find("MemTotal") == meminfo.end())
    {
        // Without /proc (a restricted container), the kernel's summary still answers.
        struct sysinfo info{};
        if (::sysinfo(&info) == 0)
        {
            const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
            meminfo["MemTotal"] = uint64_t(info.totalram) * unit;
            meminfo["MemAvailable"] = (uint64_t(info.freeram) + info.bufferram) * unit;
            meminfo["SwapTotal"] = uint64_t(info.totalswap) * unit;
            meminfo["SwapFree"] = uint64_t(info.freeswap) * unit;
        }
    }
    return MemoryFiguresFromReports(meminfo, ParseProcFields(ReadProcFile("/proc/self/status")), UserAddressSpace());
}

uint64_t PrivateBytesFromRollup(const std::map<std::string, uint64_t>& smapsRollup)
{
    return SaturatingAdd(SaturatingAdd(Field(smapsRollup, "Private_Clean"), Field(smapsRollup, "Private_Dirty")),
                         Field(smapsRollup, "Swap"));
}

uint64_t QueryProcessPrivateBytes()
{
    return PrivateBytesFromRollup(ParseProcFields(ReadProcFile("/proc/self/smaps_rollup")));
}
} // namespace TQ::Platform
