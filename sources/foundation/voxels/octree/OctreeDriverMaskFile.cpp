#include "foundation/voxels/octree/OctreeDriver.h"

// The driver's side of the mask octree file; the file itself is MaskOctreeFile.

void OctreeDriver::OpenMaskOctreeFile()
{
    m_maskFile.Bind(m_project, m_treeK, m_frameCount, m_height, m_blockSize);
}

void OctreeDriver::InitMaskOctreeFile()
{
    m_maskFile.InitFile();
}

void OctreeDriver::AppendMaskBlock(int id)
{
    m_maskFile.AppendBlock(id, m_core != nullptr ? m_core->GetMaskBlockWriter() : nullptr);
}

bool OctreeDriver::AppendMaskOctreeIndex(bool atIndexOffset)
{
    return m_maskFile.AppendIndex(atIndexOffset);
}

uint64_t OctreeDriver::GetOctreeBlockOffsetByID(int id)
{
    return m_maskFile.GetBlockOffsetByID(id);
}

boost::filesystem::path OctreeDriver::GetMaskOctreePath() const
{
    return m_maskFile.GetPath();
}

void OctreeDriver::SetIsSavingMaskBlock(bool saving)
{
    m_maskFile.SetIsSaving(saving);
}

bool OctreeDriver::GetIsSavingMaskBlock()
{
    return m_maskFile.GetIsSaving();
}

uint64_t OctreeDriver::GetMaskReference(int node)
{
    return m_maskFile.GetBlockReference(node);
}
