#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Files mapped into memory for reading only. Unlike MapFileReadWrite, the file is
// never created, resized, locked or deleted: it stays exactly as it was.
namespace TQ::Platform
{
// The step at which mapping a file for reading failed.
enum class ReadOnlyMappingStep
{
    None,
    OpenFile,
    GetSize,
    CreateMapping,
    MapView,
};

struct ReadOnlyFileMapping
{
    // The file's bytes followed by at least one NUL byte, so that text parsers may
    // scan to a terminator without a length; releasing the last copy unmaps them.
    // Null on failure.
    std::shared_ptr<const char> data;
    uint64_t size = 0;
    ReadOnlyMappingStep failedStep = ReadOnlyMappingStep::None;
    // The system's error code of the failed step.
    int systemError = 0;
};

// Maps the whole existing file at path read-only. An empty file gives an empty,
// NUL-terminated view.
ReadOnlyFileMapping MapFileReadOnly(const std::string& path);
} // namespace TQ::Platform
