#pragma once

#include "projectfileio/BlockFileConstants.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
// The first 8 bytes of a block or mask file. Both headers move in one piece: a
// short read or a failed write throws the serialisation error of their int32
// fields, and a failed read leaves the header as it was.
struct FirstHeader
{
    static constexpr size_t kEncodedLength = 8;

    int32_t magicInt = IO_MAGIC_INT;
    // Format version in the low 16 bits, flags above.
    int32_t version = IO_VERSION;

    int32_t GetFormatVersion() const { return version & IO_VERSION_MASK; }
    int32_t GetFlags() const { return version & IO_FLAGS_MASK; }

    void Read(const TQ::FileHandle& file);
    void Write(const TQ::FileHandle& file) const;
};

// The 28 bytes after the first header: the geometry of the octree of blocks.
struct MainHeader
{
    static constexpr size_t kEncodedLength = 28;

    // Voxels per block and axis, the same for every block of every level.
    glm::ivec3 blockSize{0, 0, 0};
    int32_t frameCount = 0;
    // Octree levels below the root.
    int32_t pyramidHeight = 0;
    // ProjectIO::Channels, 1 to 4.
    int32_t channels = 0;
    // ProjectIO::DataType.
    int32_t dataType = 0;

    void Read(const TQ::FileHandle& file);
    void Write(const TQ::FileHandle& file) const;
};

// Where the first record starts.
constexpr uint64_t kFirstRecordOffset = FirstHeader::kEncodedLength + MainHeader::kEncodedLength;
} // namespace ProjectIO
