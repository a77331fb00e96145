#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a file that tell its kind: the first ones are read once, others at
// any offset on demand. A file that cannot be read holds no bytes.
class FileProbe
{
public:
    explicit FileProbe(const std::string& path);

    uint64_t Size() const { return m_size; }
    // The first bytes, at most kHeadBytes of them.
    const std::vector<uint8_t>& Head() const { return m_head; }
    // Whether the file holds these bytes at the offset.
    bool Has(uint64_t offset, const char* bytes, size_t count) const;

    static constexpr size_t kHeadBytes = 4096;

private:
    TQ::FileHandle m_file;
    uint64_t m_size = 0;
    std::vector<uint8_t> m_head;
};
