#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace TQ::Platform
{
// Reads the "Name:   value kB" lines of the kernel's memory reports (meminfo,
// smaps_rollup, status) into byte counts by name. Lines that do not have that
// shape are skipped; a value without a unit is taken as it stands, a value that
// would overflow 64 bits is skipped.
std::map<std::string, uint64_t> ParseProcFields(std::string_view text);

// The whole text of a small kernel report file; empty when it cannot be read.
std::string ReadProcFile(const char* path);
} // namespace TQ::Platform
