#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdint>

// Wall time and memory figures the benchmarks report.
inline double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The largest resident set this process has had, in bytes.
inline uint64_t PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}
