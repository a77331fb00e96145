#include "foundation/voxels/octree/OctreeMaskBlockFile.h"

#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

std::string OctreeMaskBlockFile::GetPath() const
{
    return m_driver.GetMaskOctreePath().string();
}

uint64_t OctreeMaskBlockFile::GetPayloadOffset(int id)
{
    // An entry without a record reads 0 or 1 here, which no payload can start at.
    return m_driver.GetMaskOctreeFile().GetBlockReference(id) >= 2 ? m_driver.GetOctreeBlockOffsetByID(id) : 0;
}

uint64_t OctreeMaskBlockFile::GetPayloadSize()
{
    return m_driver.GetMaskOctreeFile().GetPayloadSize();
}

void OctreeMaskBlockFile::AppendIndex(bool force)
{
    m_driver.AppendMaskOctreeIndex(force);
}

int OctreeMaskBlockFile::GetNextBlockToSave()
{
    return m_driver.GetNextMaskBlockToSave();
}

void OctreeMaskBlockFile::SetIsSaving(bool saving)
{
    m_driver.SetIsSavingMaskBlock(saving);
}

bool OctreeMaskBlockFile::ReadBlockVoxels(int id, Raster& voxels)
{
    const VoxelGrid grid = m_driver.GetMaskOctreeVoxelGrid(id);
    if (!grid.IsLoaded() || !grid.HasTexture())
    {
        LogMessage(LogError, "Mask block %d is not on the GPU; it cannot be saved.", id);
        return false;
    }
    voxels = grid.ReadLabels();
    if (!voxels.Valid())
    {
        LogMessage(LogError, "The mask texture of block %d could not be read back.", id);
        return false;
    }
    return true;
}
