#pragma once

#include "foundation/roimanager/IMaskBlockFile.h"

class OctreeDriver;

// A driver's mask octree file as the region store writes it: the file's path and
// record positions, the index rewrite, the changed blocks and the saving flag
// from the driver, and a block's voxels read back from its mask texture.
class OctreeMaskBlockFile final : public IMaskBlockFile
{
public:
    explicit OctreeMaskBlockFile(OctreeDriver& driver) : m_driver(driver) {}

    std::string GetPath() const override;
    uint64_t GetPayloadOffset(int id) override;
    uint64_t GetPayloadSize() override;
    void AppendIndex(bool force) override;
    int GetNextBlockToSave() override;
    void SetIsSaving(bool saving) override;
    bool ReadBlockVoxels(int id, Raster& voxels) override;

private:
    OctreeDriver& m_driver;
};
