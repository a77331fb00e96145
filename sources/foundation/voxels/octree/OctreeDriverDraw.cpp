#include "configsettings/ConfigManager.h"
#include "foundation/raycaster/RayCaster.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/meshset/Frustum.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/BlockTree.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <thread>

namespace
{
struct ChildOrder
{
    int id;
    OctreeBox box;
    float distance;
};

float CentreDistance(const OctreeBox& box, const glm::vec3& eye)
{
    return glm::length((box.min + box.max) * 0.5f - eye);
}

void SetUniform(const TQ::Shader* program, const char* name, const glm::vec3& v)
{
    const int at = program->GetUniform(name).location;
    if (at >= 0)
        glUniform3fv(at, 1, glm::value_ptr(v));
}

void SetUniform(const TQ::Shader* program, const char* name, int v)
{
    const int at = program->GetUniform(name).location;
    if (at >= 0)
        glUniform1i(at, v);
}

void SetUniform(const TQ::Shader* program, const char* name, float v)
{
    const int at = program->GetUniform(name).location;
    if (at >= 0)
        glUniform1f(at, v);
}

void SetUniform(const TQ::Shader* program, const char* name, const glm::mat4& m)
{
    const int at = program->GetUniform(name).location;
    if (at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m));
}
} // namespace

float OctreeDriver::FinestVoxelLength() const
{
    if (m_transformation == nullptr || m_blockSize.x <= 0 || m_blockSize.y <= 0 || m_blockSize.z <= 0)
        return 1.0f;
    const OctreeBox root = m_transformation->GetBoundingBox();
    const float finest = std::ldexp(1.0f, -m_height);
    // A quadtree keeps its depth whole on every level.
    const glm::vec3 node((root.max - root.min) * glm::vec3(finest, finest, m_treeK == 8 ? finest : 1.0f));
    // Measured as the shader measures its own steps: the root mean square of the sides.
    return glm::length(node / glm::vec3(m_blockSize)) * 0.577f;
}

DenseVoxelRenderer* OctreeDriver::GetDvr() const
{
    return dynamic_cast<DenseVoxelRenderer*>(m_renderer);
}

float OctreeDriver::GetNodeDistance(const DrawListEntry& box) const
{
    const glm::vec3 centre = (box.boxMin + box.boxMax) * 0.5f;
    const glm::vec3 extents = box.boxMax - box.boxMin;
    const glm::vec3 q = glm::abs(m_headInVolume - centre) - extents * 0.5f;
    const float distance =
        glm::length(glm::max(q, glm::vec3(0.0f))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    const float scale = m_transformation != nullptr ? m_transformation->GetScale() : 1.0f;
    return distance * scale;
}

void OctreeDriver::CollectDrawNodes(int n, const OctreeBox& box)
{
    if (n < 0 || n >= m_nodeCount)
        return;
    const int k = m_treeK;
    const int64_t firstChild = int64_t(n) * k + 1;
    bool allReady = true;
    bool allAbsent = true;
    for (int i = 0; i < k; ++i)
    {
        const int64_t f = firstChild + i;
        if (f >= m_nodeCount || !m_inRoi[size_t(f)])
            continue;
        const bool absent = m_blockAbsent[size_t(f)];
        allReady = allReady && (m_nodes[size_t(f)].grid.IsLoaded() || absent);
        allAbsent = allAbsent && absent;
    }
    if (firstChild >= m_nodeCount || m_stopsDescent[size_t(n)] || !allReady || allAbsent)
    {
        if (!m_blockAbsent[size_t(n)])
            m_drawList.push_back({box.min, box.max, n});
        return;
    }
    std::vector<ChildOrder> children;
    children.reserve(size_t(k));
    for (int i = 0; i < k; ++i)
    {
        const int64_t f = firstChild + i;
        const OctreeBox child = OctreeTree::ChildBox(k, box, i);
        const int id = (f >= m_nodeCount || !m_inRoi[size_t(f)]) ? -1 : int(f);
        children.push_back({id, child, CentreDistance(child, m_eyeInVolume)});
    }
    std::sort(children.begin(), children.end(),
              [](const ChildOrder& a, const ChildOrder& b) { return a.distance < b.distance; });
    for (const ChildOrder& child : children)
        if (child.id != -1)
            CollectDrawNodes(child.id, child.box);
}

void OctreeDriver::CollectLevelNodes(int n, const OctreeBox& box, std::set<uint64_t>& ids)
{
    if (n < 0 || n >= m_nodeCount)
        return;
    bool drawnHere = ProjectIO::BlockTree::LevelOfPath(m_treeK, n) == m_fixedLevel;
    if (SelectsPictureDetail())
    {
        if (m_pictureCut[size_t(n)] == kPictureOutside)
            return;
        drawnHere = m_pictureCut[size_t(n)] == kPictureDrawn;
    }
    if (drawnHere)
    {
        if (!m_stopsDescent[size_t(n)] || m_blockAbsent[size_t(n)])
            return;
        if (m_forceHighRes)
        {
            if (m_drawnNodes.count(n) != 0)
                return;
        }
        else if (!m_nodes[size_t(n)].grid.IsLoaded())
            return;
        m_drawList.push_back({box.min, box.max, n});
        ids.insert(uint64_t(n));
        return;
    }
    std::vector<ChildOrder> children;
    for (int i = 0; i < m_treeK; ++i)
    {
        const OctreeBox child = OctreeTree::ChildBox(m_treeK, box, i);
        children.push_back({int(int64_t(n) * m_treeK + 1 + i), child, CentreDistance(child, m_eyeInVolume)});
    }
    std::sort(children.begin(), children.end(),
              [](const ChildOrder& a, const ChildOrder& b) { return a.distance < b.distance; });
    for (const ChildOrder& child : children)
        CollectLevelNodes(child.id, child.box, ids);
}

VoxelGrid& OctreeDriver::FullMaskGrid()
{
    // A brick-sized texture: made when the mask layer is first drawn alone, so a
    // driver that never draws it holds no second brick on the card.
    if (!m_fullMaskGrid.IsLoaded() && m_maskBlockSize != glm::ivec3(0))
    {
        Raster full = Raster::ConstructEmpty(Raster::R16, m_maskBlockSize);
        if (full.Valid())
        {
            std::fill_n(reinterpret_cast<uint16_t*>(full.GetData()), full.GetDataSize() / 2, uint16_t{0xFFFF});
            m_fullMaskGrid.Upload(full);
        }
    }
    return m_fullMaskGrid;
}

bool OctreeDriver::DrawNode(const TQ::Camera& camera, int n, const DrawListEntry& entry, TQ::Shader* program)
{
    DenseVoxelRenderer* dvr = GetDvr();
    if (dvr == nullptr || m_transformation == nullptr || n < 0 || n >= m_nodeCount)
        return false;
    m_streamCamera = camera;
    RenderSchemes::Render* render =
        m_renderSchemes != nullptr && m_renderSchemes->GetRenderCount() > 0 ? &m_renderSchemes->GetCurrentRender()
                                                                            : nullptr;
    TQ::Shader* shader = program != nullptr ? program : (render != nullptr ? render->GetShader() : nullptr);
    if (shader == nullptr)
        return false;
    const glm::mat4 m = m_transformation->GetCorrectedTransform();
    const glm::mat4 mInverse = m_transformation->GetCorrectedInverseTransform();
    const Frustum frustum(camera.GetProjection() * camera.GetView() * m);
    if (!frustum.IntersectsBox(entry.boxMin, entry.boxMax))
        return false;
    // A brick none of whose values can show adds nothing to the picture.
    if (program == nullptr && BrickCannotShow(n))
    {
        dvr->NextNoiseOffset();
        return true;
    }

    // With masked and unmasked voxels both hidden only the mask layer is left to show.
    const bool maskOnly = dvr->GetShowMaskPreview() && HasMaskGrids() && !dvr->GetShowMaskedVoxels() &&
                          !dvr->GetShowUnmaskedVoxels();
    VoxelGrid& grid = maskOnly ? FullMaskGrid() : m_nodes[size_t(n)].grid;
    grid.Bind(0);
    const OctreeBox volume = m_transformation->GetBoundingBox();
    const glm::vec3 c = (entry.boxMin + entry.boxMax) * 0.5f;
    const glm::vec3 v = (volume.min + volume.max) * 0.5f;
    const glm::mat4 t1 = glm::translate(glm::mat4(1.0f), c - v);
    const glm::mat4 t2 = glm::translate(glm::mat4(1.0f), v - c);
    for (int k = 0; k < m_cutPlaneCount; ++k)
    {
        const glm::vec4 plane = m_cutPlanes[size_t(k)];
        const float length = glm::length(glm::vec3(plane));
        if (length <= 0.0f)
        {
            dvr->SetClipPlane(k, glm::vec4(0.0f, 0.0f, -1.0f, 1000000.0f));
            continue;
        }
        const glm::vec3 normal = glm::vec3(plane) / length;
        const glm::vec3 p = -plane.w * glm::vec3(plane) + (v - c);
        dvr->SetClipPlane(k, glm::vec4(normal, -glm::dot(normal, p)));
    }
    dvr->SetTransforms(t2 * mInverse, m * t1);
    dvr->SetNodeSize(entry.boxMax - entry.boxMin);

    if (program == nullptr && render != nullptr)
    {
        render->Apply();
        const glm::vec3 size = glm::max(volume.max - volume.min, glm::vec3(1e-30f));
        SetUniform(shader, "u_useHeadClipping", m_useHeadClipping ? 1 : 0);
        SetUniform(shader, "u_bbMin", (entry.boxMin - volume.min) / size);
        SetUniform(shader, "u_bbMax", (entry.boxMax - volume.min) / size);
        // The ray caster's result colour map stands in for the palette while it is shown.
        RayCaster* rays = m_core != nullptr ? m_core->GetRayCaster() : nullptr;
        SetUniform(shader, "u_useRayColorMap", rays != nullptr && rays->IsCasting() ? 1 : 0);
        SetUniform(shader, "u_bbMinObj", entry.boxMin);
        SetUniform(shader, "u_bbMaxObj", entry.boxMax);
        SetUniform(shader, "u_rayTransform", rays != nullptr ? rays->GetModelMatrix() : glm::mat4(1.0f));
    }
    else if (TQ::Shader::s_currentProgram != shader->GetProgramID())
        shader->Use();
    SetUniform(shader, "u_voxelLength", FinestVoxelLength());
    // The brick's largest value lets a maximum projection leave out the pixels the
    // brick cannot raise; at full quality every pixel is sampled.
    const OctreeNodeSlot& slot = m_nodes[size_t(n)];
    const bool ceilingKnown = program == nullptr && !maskOnly && !dvr->GetFullQuality() &&
                              !dvr->GetShowMaskPreview() && slot.rangeKnown && slot.grid.IsLoaded();
    SetUniform(shader, "u_brickMaxKnown", ceilingKnown ? 1 : 0);
    SetUniform(shader, "u_brickMax", ceilingKnown ? slot.range.y : 1.0f);
    // The cell ceilings let a maximum projection leave out the samples that cannot
    // raise a pixel; at full quality every sample is taken.
    const bool cellCeilings = program == nullptr && !maskOnly && !dvr->GetFullQuality() && slot.ceilingsKnown &&
                              slot.grid.IsLoaded();
    SetUniform(shader, "u_ceilingsKnown", cellCeilings ? 1 : 0);
    if (cellCeilings)
        m_nodes[size_t(n)].ceilings.Bind(DenseVoxelRenderer::kCeilingsUnit);
    dvr->BindVolumeTarget();
    dvr->SetRayCastUniforms(camera, shader, m_core != nullptr ? m_core->GetHeadPosition() : glm::vec3(0.0f));
    if (dvr->GetShowMaskPreview() && HasMaskGrids())
        PaintMaskNode(n, OctreeBox{entry.boxMin, entry.boxMax}, volume, OctreeBox{m_roiMin, m_roiMax},
                      ConfigManager::GetBoolVariable("eraseCurrentMask"));
    grid.Unbind();
    m_nodes[size_t(n)].grid.Unbind();
    if (cellCeilings)
        m_nodes[size_t(n)].ceilings.Unbind();
    return true;
}

void OctreeDriver::DrawEntry(const TQ::Camera& camera, const DrawListEntry& entry)
{
    DenseVoxelRenderer* dvr = GetDvr();
    const bool masksShown = dvr != nullptr && dvr->GetShowMaskPreview() && HasMaskGrids() &&
                            !(dvr->GetShowMaskedVoxels() && dvr->GetShowUnmaskedVoxels() && !dvr->GetShowMaskLayer());
    if (!masksShown)
    {
        DrawNode(camera, entry.node, entry, nullptr);
        return;
    }
    // Edits of earlier frames reach the coarser blocks before anything is drawn from them.
    if (!m_maskBlocksToDownSample.empty())
    {
        DownSampleMaskBlocks(m_maskBlocksToDownSample);
        m_maskBlocksToDownSample.clear();
    }
    EnsureMaskBlockLoaded(entry.node);
    DrawNode(camera, entry.node, entry, nullptr);
    m_maskGrids[size_t(entry.node)].Unbind();
}

void OctreeDriver::DrawFixedLevel(const TQ::Camera& camera)
{
    m_streamCamera = camera;
    std::set<uint64_t> ids;
    m_drawList.clear();
    CollectLevelNodes(0, m_transformation->GetBoundingBox(), ids);
    ReduceCacheByIDs(ids);
    for (const DrawListEntry& entry : m_drawList)
        if (GetNodeDistance(entry) < kMaxDrawDistance)
            DrawEntry(camera, entry);
}

void OctreeDriver::CollectFixedLevel(std::vector<DrawListEntry>& list, std::set<uint64_t>& ids)
{
    m_drawList.clear();
    CollectLevelNodes(0, m_transformation->GetBoundingBox(), ids);
    list = m_drawList;
}

void OctreeDriver::SortDrawListNearestFirst()
{
    std::sort(m_drawList.begin(), m_drawList.end(), [this](const DrawListEntry& a, const DrawListEntry& b) {
        return CentreDistance({a.boxMin, a.boxMax}, m_eyeInVolume) <
               CentreDistance({b.boxMin, b.boxMax}, m_eyeInVolume);
    });
}

void OctreeDriver::BeginHighResPicture()
{
    m_lastHighResPass = HighResPass{};
    m_lastHighResPass.drawnPerLevel.assign(size_t(m_height) + 1, 0);
    m_highResCounted.clear();
}

void OctreeDriver::DrawForcedHighRes(const TQ::Camera& camera, TQ::Shader* program)
{
    m_drawnNodes.clear();
    ClearDrawnNodes();
    if (program == nullptr)
        BeginHighResPicture();
    const OctreeBox volume = m_transformation != nullptr ? m_transformation->GetBoundingBox() : OctreeBox{};
    const glm::vec3 volumeSize = glm::max(volume.max - volume.min, glm::vec3(1e-30f));
    if (m_transformation != nullptr)
    {
        m_pictureFrustum.Set(camera.GetProjection() * camera.GetView() * m_transformation->GetCorrectedTransform());
        m_pictureFrustumKnown = true;
    }
    std::set<uint64_t> ids;
    if (m_blockSize != glm::ivec3(0))
    {
        // The selection of the last frame may have been made before high-resolution
        // mode was switched on (a capture switches it on just before it draws): the
        // nodes of the fixed level are selected and asked for first.
        m_roiActive = ShowsMaskPreview();
        Update();
        m_roiActive = ShowsMaskPreview();
        m_drawList.clear();
        CollectLevelNodes(0, m_transformation->GetBoundingBox(), ids);
        ReduceCacheByIDs(ids);
        SortDrawListNearestFirst();
    }
    // The loader reads only the first node of the list still to draw, so the list it
    // sees is the one this pass draws in.
    SetDrawList(m_drawList);
    const size_t expected = m_drawList.size();
    // Bounded: a node whose block never arrives must not hold the frame forever. The
    // time counts from the last block drawn, so a large picture is not cut short
    // while its blocks keep arriving.
    auto progress = std::chrono::steady_clock::now();
    while (m_drawnNodes.size() < expected)
    {
        if (std::chrono::steady_clock::now() - progress > std::chrono::milliseconds(kMaxForcedMilliseconds))
        {
            LogMessage(LogWarning, "%d of %d blocks could not be drawn for this frame.",
                       int(expected - m_drawnNodes.size()), int(expected));
            break;
        }
        const size_t before = m_drawnNodes.size();
        for (const DrawListEntry& entry : m_drawList)
        {
            if (m_drawnNodes.count(entry.node) != 0)
                continue;
            if (GetNodeDistance(entry) >= kMaxDrawDistance)
            {
                m_drawnNodes.insert(entry.node);
                continue;
            }
            if (!m_nodes[size_t(entry.node)].grid.IsLoaded())
                break;
            if (program != nullptr)
            {
                program->Use();
                SetUniform(program, "u_bbMin", (entry.boxMin - volume.min) / volumeSize);
                SetUniform(program, "u_bbMax", (entry.boxMax - volume.min) / volumeSize);
            }
            // A capture samples the nearest up-to-date mask instead of rebuilding stale ones.
            else if (ShowsMaskPreview() && HasMaskGrids())
                BindNearestMaskBlock(entry.node);
            // Only the bricks in the picture's view count as what it was drawn from.
            if (DrawNode(camera, entry.node, entry, program) && m_highResCounted.insert(entry.node).second)
                ++m_lastHighResPass.drawnPerLevel[size_t(ProjectIO::BlockTree::LevelOfPath(m_treeK, entry.node))];
            m_drawnNodes.insert(entry.node);
        }
        NotePeakResident();
        if (m_drawnNodes.size() != before)
        {
            progress = std::chrono::steady_clock::now();
            LogMessage(LogInfo, "%d blocks drawn for this frame so far; total of %d blocks expected.",
                       int(m_drawnNodes.size()), int(expected));
        }
        if (m_drawnNodes.size() >= expected)
            break;
        for (int node : m_drawnNodes)
            AddDrawnNode(node);
        // Nothing arrived: the loader threads read and decode meanwhile.
        if (m_drawnNodes.size() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(kForcedWaitMilliseconds));
        Update();
        m_roiActive = ShowsMaskPreview();
        ids.clear();
        std::vector<DrawListEntry> list;
        CollectFixedLevel(list, ids);
        ReduceCacheByIDs(ids);
        SortDrawListNearestFirst();
        SetDrawList(m_drawList);
        // Nothing left to collect: the nodes still missing have no block to wait for.
        if (m_drawList.empty())
            break;
    }
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_3D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (DenseVoxelRenderer* dvr = GetDvr())
        dvr->SetMaskSampleTransform(glm::mat4(1.0f));
}

void OctreeDriver::Draw(unsigned depthTexture, bool multisampled, const TQ::Camera* camera)
{
    if (camera == nullptr)
        return;
    DenseVoxelRenderer* dvr = GetDvr();
    if (dvr == nullptr || m_transformation == nullptr || m_nodeCount == 0)
        return;
    // The slices take their detail from the eye's pixels as the volume would.
    m_pixelsPerRadian = camera->GetPixelsPerRadian();
    // The patches stand in for the volume; its blocks still stream in, and the
    // histogram and the other analyses still read them.
    if (ShowsSlices())
    {
        CollectWithoutDrawing(*camera);
        return;
    }
    RayCaster* rays = m_core != nullptr ? m_core->GetRayCaster() : nullptr;
    if (rays != nullptr && rays->IsCasting())
        rays->UploadResultTexture();
    else if (m_renderSchemes != nullptr)
        m_renderSchemes->ApplyCurrentPalette();
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, depthTexture);
    glActiveTexture(GL_TEXTURE0);

    const OctreeBox volume = m_transformation->GetBoundingBox();
    dvr->SetObjectDimensions(volume.max - volume.min);
    dvr->SetPassBlendMode(0);
    int composite = 4;
    if (m_renderSchemes != nullptr && m_renderSchemes->GetRenderCount() > 0)
    {
        RenderSchemes::Render& render = m_renderSchemes->GetCurrentRender();
        if (render.IsOptionEnabled("EMISSION") || render.IsOptionEnabled("IMPROVED_EMISSION_MODEL"))
            composite = 3;
    }
    dvr->SetCompositeBlendMode(composite);
    const glm::mat4 mInverse = m_transformation->GetCorrectedInverseTransform();
    dvr->SetTransforms(mInverse, m_transformation->GetCorrectedTransform());
    if (!dvr->GetShowMaskPreview())
        PushCutPlanesToRenderer();
    // Strokes of the shared session have changed the masks: the analysis sees them anew.
    if (dvr->HasMaskStrokes())
    {
        PushCutPlanesToRenderer();
        dvr->PopAllMaskStrokes();
        m_histogramRequested = true;
        m_colocRequested = true;
        m_countRequested = true;
    }
    dvr->BeginVolumePass(*camera, multisampled, 0, 0);

    m_drawList.clear();
    const glm::vec3 head =
        m_useFakeHead ? m_fakeHeadPosition : (m_core != nullptr ? m_core->GetHeadPosition() : camera->GetPosition());
    m_eyeInVolume = glm::vec3(mInverse * glm::vec4(head, 1.0f));

    if (m_forceHighRes)
        DrawForcedHighRes(*camera);
    else if (m_resolutionMode != 0)
        DrawFixedLevel(*camera);
    else if (m_nodes[0].grid.IsLoaded())
    {
        CollectDrawNodes(0, volume);
        for (const DrawListEntry& entry : m_drawList)
            if (GetNodeDistance(entry) < kMaxDrawDistance)
                DrawEntry(*camera, entry);
    }
    SetDrawList(m_drawList);
    DilateMaskNodes(OctreeBox{m_roiMin, m_roiMax});
    // Nothing more is painted this frame.
    if (HasMaskGrids())
        ResetMaskRasterUpdated(true);
    RunAnalysisPass();

    dvr->EndVolumePass();
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void OctreeDriver::CollectWithoutDrawing(const TQ::Camera& camera)
{
    const glm::mat4 mInverse = m_transformation->GetCorrectedInverseTransform();
    const glm::vec3 head =
        m_useFakeHead ? m_fakeHeadPosition : (m_core != nullptr ? m_core->GetHeadPosition() : camera.GetPosition());
    m_eyeInVolume = glm::vec3(mInverse * glm::vec4(head, 1.0f));
    m_drawList.clear();
    if (m_nodes[0].grid.IsLoaded())
        CollectDrawNodes(0, m_transformation->GetBoundingBox());
    SetDrawList(m_drawList);
    RunAnalysisPass();
}

void OctreeDriver::OnDrawFinish()
{
    DenseVoxelRenderer* dvr = GetDvr();
    if (dvr == nullptr || !dvr->GetShowMaskPreview())
        return;
    if (dvr->IsEditDone())
    {
        // The next frame paints every visible node.
        dvr->SetEditDone(false);
        dvr->SetWholeVolume(true);
        ResetMaskRasterUpdated(false);
    }
    else if (dvr->IsWholeVolume())
    {
        dvr->SetWholeVolume(false);
        SaveUpdatedMaskBlocks(false);
    }
}
