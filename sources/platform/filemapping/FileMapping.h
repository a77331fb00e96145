#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Files mapped into memory, read-write and shared with the file, so that a buffer
// may be larger than physical memory.
namespace TQ::Platform
{
enum class FileMappingError
{
    None,
    // The file could not be opened, sized or mapped.
    CreateMapping,
    // The mapping could not be placed in the address space.
    MapView,
};

struct FileMappingResult
{
    // The mapped bytes; releasing the last copy unmaps them, closes the file and
    // deletes it. Null on failure, and then no file is left behind.
    std::shared_ptr<uint8_t> data;
    FileMappingError error = FileMappingError::None;
    // The system's error code of the failed step.
    int systemError = 0;
};

// Opens (or creates) the file at path for this process alone, makes it at least
// size bytes long and maps its first size bytes. An existing file's bytes become
// the buffer's content; new bytes read as zero.
FileMappingResult MapFileReadWrite(const std::string& path, uint64_t size);

// Lets the system write back and reclaim the pages that hold [address, address +
// bytes) of a mapped file; the content stays and reads back from the file.
void ReleaseFromWorkingSet(const void* address, size_t bytes);
} // namespace TQ::Platform
