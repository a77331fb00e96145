#pragma once

#include "projectfileio/FileHeaders.h"
#include "projectfileio/Index.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <cstdint>

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
// What the mask octree file (".zvk") adds to the block file's container: one raw
// record of 16-bit labels per node, blocks of the project's block size rounded up
// to multiples of 4, and an index table that ends the file.
struct MaskFileLayout
{
    static glm::ivec3 BlockSize(glm::ivec3 projectBlockSize) { return (projectBlockSize + 3) / 4 * 4; }
    // Bytes of labels in one record: rows padded to 4 bytes.
    static uint64_t PayloadSize(glm::ivec3 maskBlockSize)
    {
        const auto axis = [](int n) { return static_cast<uint64_t>(std::max(n, 0)); };
        return (2 * axis(maskBlockSize.x) + 3) / 4 * 4 * axis(maskBlockSize.y) * axis(maskBlockSize.z);
    }

    // Reads both headers from the start; false (the headers untouched) unless
    // they are those of a mask file of this version and mask block size.
    static bool ReadHeaders(const TQ::FileHandle& file, glm::ivec3 maskBlockSize, FirstHeader& first,
                            MainHeader& main);
    // Reads the table that the file's last 12 bytes name; false (the index
    // untouched) unless it lies after the headers and ends exactly at the end of
    // the file. Nothing is allocated for a table that the file cannot hold.
    static bool ReadIndex(const TQ::FileHandle& file, Index& index);
};
} // namespace ProjectIO
