#pragma once

#include "projectfileio/BlockFileConstants.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
// The block index: for every block id (time point x blocksPerFrame + path) the file
// offset of its record. On disk:
//   capacity | blocksPerFrame | count | count x uint64 offsets | indexOffset | "INDX"
// The last 12 bytes are the tail from which readers find the table.
class Index
{
public:
    // The table never reaches this many ids.
    static constexpr uint64_t kMaxCapacity = 1ull << 30;

    static constexpr size_t kHeaderLength = 12;
    static constexpr size_t kTailLength = 12;

    std::vector<uint64_t> offsets;
    int32_t blocksPerFrame = 0;
    uint64_t capacity = 0;
    uint64_t indexOffset = 0;
    int32_t index_magicword = IO_INDEX_TABLE_DONE;

    // Sizes the table for frames time points of an octree of the given height. It
    // only ever grows: existing offsets stay, new ids read 0.
    void Reserve(int treeK, int frames, int pyramidHeight);

    // Writes the on-disk table at the file position; indexOffset is written as set.
    // A failed write throws the serialisation error.
    void Write(const TQ::FileHandle& file) const;
    // Reads a table at the file position. A short read throws the serialisation
    // error; a count that the rest of the file cannot hold returns false and
    // leaves the index unchanged.
    bool Read(const TQ::FileHandle& file);

    // The block id of (time point, path).
    uint64_t Position(int timepoint, int path) const;
    // The record offset of a block; 0 (logged) when it was never written.
    uint64_t GetOffset(int timepoint, int path) const;
    void SetOffset(int timepoint, int path, uint64_t offset);

    // Bytes of the on-disk table for a count of offsets.
    static uint64_t EncodedLength(uint64_t count) { return kHeaderLength + 8 * count + kTailLength; }

    // Rounds up to a power of two; 0 stays 0.
    static uint64_t NextPowerOfTwo(uint64_t v);

private:
    // Checks an id against the table; reports "Out of index." when outside.
    static bool InRange(uint64_t id, size_t size);
};
} // namespace ProjectIO
