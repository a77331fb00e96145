#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>

// Growing masks. While the region tool's dilate mode holds the renderer's request
// and the application allows it, each frame grows the masks of every drawn node
// that meets the region box by one voxel: an empty voxel whose image lies in the
// dilation window takes the lowest id among its face neighbours. Each step reads a
// copy of the block taken before it, so a mask grows by exactly one voxel a frame
// whatever order the GPU runs the voxels in. When the growing stops, the grown
// blocks are saved and folded upwards like a finished edit.

namespace
{
constexpr int kDilateGroupSize = 4;

bool Meets(const OctreeBox& a, const OctreeBox& b)
{
    return a.min.x < b.max.x && a.min.y < b.max.y && a.min.z < b.max.z && a.max.x > b.min.x && a.max.y > b.min.y &&
           a.max.z > b.min.z;
}

GLuint Groups(int size)
{
    return GLuint((size + kDilateGroupSize - 1) / kDilateGroupSize);
}
} // namespace

bool OctreeDriver::IsDilatingMasks() const
{
    const DenseVoxelRenderer* dvr = GetDvr();
    return dvr != nullptr && HasMaskGrids() && dvr->GetShowMaskPreview() && dvr->GetAllowMaskDilation() &&
           dvr->GetDilationRequest() == 1;
}

void OctreeDriver::DilateMaskNodes(const OctreeBox& regionBox)
{
    if (!IsDilatingMasks())
    {
        if (m_masksDilated)
        {
            m_masksDilated = false;
            SaveUpdatedMaskBlocks(false);
        }
        return;
    }
    if (!m_dilationStepDue)
        return;
    m_dilationStepDue = false;
    DenseVoxelRenderer* dvr = GetDvr();
    TQ::Shader* program = dvr->GetDilateProgram();
    if (!ProgramUniforms::Usable(program))
    {
        if (!m_dilationFailureLogged)
            LogMessage(LogError, "The masks cannot grow: the dilation program is not available.");
        m_dilationFailureLogged = true;
        return;
    }
    program->Use();
    ProgramUniforms::SetInt(program, "u_channel", dvr->GetDilationChannel());
    ProgramUniforms::SetVec2(program, "u_thresholds", dvr->GetDilationThresholds());
    for (const DrawListEntry& entry : m_drawList)
    {
        const int node = entry.node;
        const OctreeBox box{entry.boxMin, entry.boxMax};
        if (node < 0 || size_t(node) >= m_maskGrids.size() || !Meets(box, regionBox))
            continue;
        VoxelGrid& mask = m_maskGrids[size_t(node)];
        if (!mask.IsLoaded() || !m_nodes[size_t(node)].grid.IsLoaded())
            continue;
        if (GetMaskReference(node) < 2)
            AppendMaskBlock(node);
        const glm::ivec3 size = mask.GetSize();
        if (!m_dilationBefore.IsLoaded() || m_dilationBefore.GetSize() != size)
            m_dilationBefore.Upload(Raster::ConstructEmpty(Raster::R16, size));
        glCopyImageSubData(mask.GetTextureID(), GL_TEXTURE_3D, 0, 0, 0, 0, m_dilationBefore.GetTextureID(),
                           GL_TEXTURE_3D, 0, 0, 0, 0, size.x, size.y, size.z);
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);
        glBindImageTexture(0, mask.GetTextureID(), 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_R16UI);
        glBindImageTexture(1, m_dilationBefore.GetTextureID(), 0, GL_TRUE, 0, GL_READ_ONLY, GL_R16UI);
        m_nodes[size_t(node)].grid.Bind(0);
        glDispatchCompute(Groups(size.x), Groups(size.y), Groups(size.z));
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT |
                        GL_TEXTURE_UPDATE_BARRIER_BIT);
        m_nodes[size_t(node)].grid.Unbind();
        AddPaintedMaskNode(box, node);
        m_masksDilated = true;
    }
    glBindImageTexture(0, 0, 0, GL_TRUE, 0, GL_READ_WRITE, GL_R16UI);
    glBindImageTexture(1, 0, 0, GL_TRUE, 0, GL_READ_ONLY, GL_R16UI);
    dvr->SetMaskModified(true);
}
