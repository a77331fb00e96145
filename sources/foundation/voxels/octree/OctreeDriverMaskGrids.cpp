#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

// The driver's mask grids: one per node, loaded from the mask file or with the
// node's brick, bound to texture unit 6 for drawing.

namespace
{
// Mask ids are compared, never blended.
void UseNearestFilter(const VoxelGrid& grid)
{
    const GLuint texture = grid.GetTextureID();
    if (texture == 0)
        return;
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}
} // namespace

VoxelGrid& OctreeDriver::MaskGrid(int id)
{
    VoxelGrid& grid = m_maskGrids[static_cast<size_t>(id)];
    if (!grid.HasTexture())
        grid.Create();
    return grid;
}

void OctreeDriver::StoreMaskGrid(int id, const Raster& raster)
{
    // A new texture: copies handed out earlier keep what they showed.
    VoxelGrid grid;
    grid.Upload(raster);
    UseNearestFilter(grid);
    VoxelGrid& slot = m_maskGrids[static_cast<size_t>(id)];
    if (!slot.IsLoaded() && grid.IsLoaded())
        ++m_loadedMaskGrids;
    else if (slot.IsLoaded() && !grid.IsLoaded() && m_loadedMaskGrids > 0)
        --m_loadedMaskGrids;
    slot = grid;
}

void OctreeDriver::UnloadMaskGrid(int id)
{
    VoxelGrid& grid = m_maskGrids[static_cast<size_t>(id)];
    if (!grid.IsLoaded())
        return;
    grid.Clear();
    if (m_loadedMaskGrids > 0)
        --m_loadedMaskGrids;
}

void OctreeDriver::LoadMaskWithBrick(int id)
{
    if (!HasMaskGrids() || m_maskGrids[static_cast<size_t>(id)].IsLoaded())
        return;
    if (GetMaskReference(id) < 2)
    {
        // No record: the mask starts empty (a stale one is rebuilt when drawn).
        StoreMaskGrid(id, Raster::ConstructEmpty(Raster::R16, m_maskBlockSize));
        return;
    }
    const Raster raster = m_project.GetMaskBlockRaster(id);
    if (!raster.Valid())
        return;
    if (raster.GetDataType() != Raster::R16 || raster.GetSize() != m_maskBlockSize)
    {
        LogMessage(LogError, "The mask of node %d is not one mask block; it is not shown.", id);
        return;
    }
    StoreMaskGrid(id, raster);
}

void OctreeDriver::LoadMaskBlockFromFile(int id)
{
    Raster raster;
    if (m_maskFile.ReadBlock(id, raster))
        StoreMaskGrid(id, raster);
}

void OctreeDriver::LoadMaskBlocks(const std::vector<int>& ids)
{
    if (!HasMaskGrids())
        return;
    const uint64_t capacity = m_maskFile.GetCapacity();
    for (int id : ids)
    {
        const bool known = id >= 0 && id < m_nodeCount && static_cast<uint64_t>(id) < capacity;
        if (known && GetMaskReference(id) > 1)
            LoadMaskBlockFromFile(id);
        else
            ZVASSERT(false, "Mask block meta data is corrupted.");
    }
}

VoxelGrid OctreeDriver::GetMaskBlockFromFile(int id)
{
    VoxelGrid grid;
    if (GetMaskReference(id) <= 1)
    {
        grid.Upload(Raster::ConstructEmpty(Raster::R16, glm::ivec3(VoxelGrid::kPlaceholderSize)));
        UseNearestFilter(grid);
        return grid;
    }
    Raster raster;
    if (!m_maskFile.ReadBlock(id, raster))
        return VoxelGrid();
    grid.Upload(raster);
    UseNearestFilter(grid);
    return grid;
}

void OctreeDriver::EnsureMaskBlockLoaded(int id)
{
    if (!HasMaskGrids() || id < 0 || id >= m_nodeCount)
        return;
    const uint64_t entry = GetMaskReference(id);
    if (static_cast<uint64_t>(id) < m_maskFile.GetCapacity() && (entry & 1) != 0)
    {
        int ancestor = id;
        while (ancestor != 0)
        {
            ancestor = (ancestor - 1) / m_treeK;
            if (MaskOctreeFile::IsUpToDateRecord(GetMaskReference(ancestor)))
                break;
        }
        if (entry <= 1)
            AppendMaskBlock(id);
        if (!m_maskGrids[static_cast<size_t>(ancestor)].IsLoaded())
            LoadMaskBlocks({ancestor});
        if (m_maskGrids[static_cast<size_t>(id)].IsLoaded())
            UpSampleMaskBlocks({id});
        else
            LogMessage(LogInfo, "block %d is not ready, wait for next update", id);
    }
    MaskGrid(id).Bind(DenseVoxelRenderer::kMaskUnit);
}

glm::mat4 OctreeDriver::BindNearestMaskBlock(int id)
{
    if (!HasMaskGrids() || id < 0 || id >= m_nodeCount)
        return glm::mat4(1.0f);
    glm::vec3 offset(0.0f);
    float scale = 1.0f;
    int v = id;
    if (static_cast<uint64_t>(id) < m_maskFile.GetCapacity() && (GetMaskReference(id) & 1) != 0)
    {
        while (v != 0)
        {
            const int child = (v - 1) % m_treeK;
            v = (v - 1) / m_treeK;
            offset = offset * 0.5f + 0.5f * glm::vec3(child & 1, (child >> 1) & 1, (child >> 2) & 1);
            scale *= 0.5f;
            if (MaskOctreeFile::IsUpToDateRecord(GetMaskReference(v)))
                break;
        }
        if (!m_maskGrids[static_cast<size_t>(v)].IsLoaded())
            LoadMaskBlocks({v});
    }
    MaskGrid(v).Bind(DenseVoxelRenderer::kMaskUnit);
    const glm::vec3 scales(scale, scale, m_treeK == 8 ? scale : 1.0f);
    const glm::mat4 transform = glm::scale(glm::translate(glm::mat4(1.0f), offset), scales);
    if (DenseVoxelRenderer* dvr = GetDvr())
        dvr->SetMaskSampleTransform(transform);
    return transform;
}

VoxelGrid OctreeDriver::GetMaskOctreeVoxelGrid(int id)
{
    if (!HasMaskGrids() || id < 0 || id >= m_nodeCount)
        return VoxelGrid();
    return MaskGrid(id);
}

void OctreeDriver::ClearMaskNodes(bool keepRoot)
{
    for (size_t node = keepRoot ? 1 : 0; node < m_maskGrids.size(); ++node)
    {
        m_maskRasterUpdated[node] = true;
        if (m_maskGrids[node].IsLoaded())
            m_maskGrids[node].Clear();
    }
    if (!m_project.IsEmpty())
        m_project.DeleteAllMaskBlocks();
    // A kept root still holds its block and is charged for it.
    m_loadedMaskGrids = keepRoot && !m_maskGrids.empty() && m_maskGrids[0].IsLoaded() ? 1 : 0;
}
