#pragma once

#include <cstdint>
#include <string>

class Raster;

// The mask octree's file side as the region store writes it: where the file is,
// where a block's payload lies and how long it is, the index rewrite, the blocks
// waiting to be saved, the saving flag, and the read-back of a block's voxels from
// the GPU. Record framing and the writes themselves are the region store's.
class IMaskBlockFile
{
public:
    virtual ~IMaskBlockFile() = default;
    // The mask file's path; empty when the project has none.
    virtual std::string GetPath() const = 0;
    // The file position of block id's payload (its record's start plus 20).
    virtual uint64_t GetPayloadOffset(int id) = 0;
    // Bytes of one block's payload, as records are reserved with.
    virtual uint64_t GetPayloadSize() = 0;
    // Writes the index and tail after the records; with force set even when the
    // file already ends with them.
    virtual void AppendIndex(bool force) = 0;
    // The next changed block to save, or -1 when none is left.
    virtual int GetNextBlockToSave() = 0;
    virtual void SetIsSaving(bool saving) = 0;
    // Block id's voxels as an R16 raster of the block's size; false (logged) when
    // the block has no texture. Frame thread only: it reads the GPU.
    virtual bool ReadBlockVoxels(int id, Raster& voxels) = 0;
};
