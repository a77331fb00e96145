#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include <epoxy/gl.h>

// The paint step of the drawing pass: while the mask preview is on, each visible
// node that the brush can reach takes one dispatch of the paint program.

void OctreeDriver::PaintMaskNode(int node, const OctreeBox& nodeBox, const OctreeBox& volumeBox,
                                 const OctreeBox& regionBox, bool eraseCurrent)
{
    DenseVoxelRenderer* dvr = GetDrawingDvr();
    if (dvr == nullptr || !HasMaskGrids() || node < 0 || node >= m_nodeCount)
        return;
    if (m_maskRasterUpdated[size_t(node)])
        return;
    m_maskRasterUpdated[size_t(node)] = true;
    if (dvr->IsBoxOutsideBrush(nodeBox))
        return;
    // A node whose mask has not arrived has nothing to paint into; its placeholder
    // is no block of the mask size.
    const VoxelGrid& mask = m_maskGrids[size_t(node)];
    if (!mask.IsLoaded())
        return;
    if (GetMaskReference(node) < 2)
        AppendMaskBlock(node);
    glBindImageTexture(0, mask.GetTextureID(), 0, GL_TRUE, 0, GL_READ_WRITE, GL_R16UI);

    // Without a region store the tools can only paint.
    IMaskRegionStore* store = GetRegionStore();
    TQ::Shader* program = dvr->GetMaskOctreeProgram();
    if ((store == nullptr || store->GetMaskEditMode() == 0) && ProgramUniforms::Usable(program))
    {
        if (TQ::Shader::s_currentProgram != program->GetProgramID())
            program->Use();
        const bool paintVisible = !ConfigManager::GetBoolVariable("maskBlank");
        ProgramUniforms::SetInt(program, "u_paintVisible", paintVisible ? 1 : 0);
        if (paintVisible)
        {
            m_nodes[size_t(node)].grid.Bind(0);
            if (m_renderSchemes != nullptr && m_renderSchemes->GetRenderCount() > 0)
            {
                const auto thresholds = m_renderSchemes->GetCurrentRender().GetNativeThresholds(
                    static_cast<int>(m_project.GetChannelCount()));
                ProgramUniforms::SetVec4(program, "u_nativeThresholdLow", thresholds.first);
                ProgramUniforms::SetVec4(program, "u_nativeThresholdHigh", thresholds.second);
            }
        }
    }
    PushCutPlanesToRenderer();
    // A probe ends the painting of this frame.
    if (dvr->SetMaskPaintUniforms(node, nodeBox, volumeBox, regionBox, eraseCurrent))
        ResetMaskRasterUpdated(true);
    glBindImageTexture(0, 0, 0, GL_TRUE, 0, GL_READ_WRITE, GL_R16UI);
    AddPaintedMaskNode(nodeBox, node);
}
