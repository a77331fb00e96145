#include "foundation/voxels/octree/OctreeDriver.h"

#include "configsettings/ConfigManager.h"
#include "foundation/memorymanagement/MemoryReserver.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/BlockTree.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
const glm::ivec4 kInnerOutline(1, 10, 1, 255);
const glm::ivec4 kLeafOutline(10, 10, 1, 255);

glm::vec3 Centre(const OctreeBox& box)
{
    return (box.min + box.max) * 0.5f;
}
} // namespace

void OctreeDriver::QueryVideoMemory()
{
    m_vramFree = m_core != nullptr ? m_core->QueryFreeVideoMemory() : std::array<int, 4>{};
}

uint64_t OctreeDriver::FreeVideoBytes() const
{
    return static_cast<uint64_t>(std::max(0, m_vramFree[0])) * 1024;
}

bool OctreeDriver::LoadedForFrame(uint64_t node) const
{
    const OctreeNodeSlot& slot = m_nodes[node];
    return slot.loaded && slot.grid.GetTag() == m_frame;
}

void OctreeDriver::Stamp(uint64_t node)
{
    m_lastUse[node] = m_useCounter++;
}

float OctreeDriver::GetNodeScreenResolution(const OctreeBox& box) const
{
    OctreeView view;
    view.headInVolume = m_headInVolume;
    view.blockSize = m_blockSize;
    return view.ScreenResolution(box);
}

void OctreeDriver::SetDrawnEye(const TQ::Camera& camera, const glm::vec3& eyeInVolume)
{
    m_streamCamera = camera;
    m_eyeInVolume = eyeInVolume;
    m_pixelsPerRadian = camera.GetPixelsPerRadian();
}

void OctreeDriver::SetDrawList(std::vector<DrawListEntry> drawList)
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(m_state->drawListMutex);
    m_state->drawList = std::move(drawList);
}

std::vector<DrawListEntry> OctreeDriver::GetDrawList() const
{
    if (!m_state)
        return {};
    std::lock_guard<std::mutex> lock(m_state->drawListMutex);
    return m_state->drawList;
}

void OctreeDriver::AddDrawnNode(int node)
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(m_state->drawListMutex);
    m_state->drawnNodes.insert(node);
}

void OctreeDriver::ClearDrawnNodes()
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(m_state->drawListMutex);
    m_state->drawnNodes.clear();
}

int OctreeDriver::GetCountOfMissingBlock() const
{
    // Requests dropped after the count was taken may take it below zero.
    return m_state ? std::max(0, m_state->missingBlocks.load()) : 0;
}

bool OctreeDriver::CanKeyFramingProceed() const
{
    return GetCountOfMissingBlock() == 0 ||
           (m_loadedCount.load() + 1) * static_cast<uint64_t>(m_brickBytes) > m_gpuBudget;
}

void OctreeDriver::UpdateFixedLevel(int level, bool clampToMax)
{
    m_fixedLevel = clampToMax ? std::min(level, m_maxFixedLevel) : level;
}

void OctreeDriver::SetRoi(const glm::vec3& min, const glm::vec3& max)
{
    m_roiMin = min;
    m_roiMax = max;
    m_roiActive = true;
}

void OctreeDriver::SetForceHighRes(bool on)
{
    if (on == m_forceHighRes)
    {
        // Switching on twice would save the forced pair over the user's own.
        m_roiActive = on && ShowsMaskPreview();
        return;
    }
    m_forceHighRes = on;
    m_patchesForced = false;
    m_roiActive = ShowsMaskPreview();
    // Until a pass gives the picture's frustum, the whole volume is in it.
    m_pictureFrustumKnown = false;
    if (!on)
    {
        m_resolutionMode = m_savedResolutionMode;
        m_fixedLevel = m_savedFixedLevel;
        ClearCache();
        if (HasMaskGrids())
            ClearMaskNodes(false);
        return;
    }
    // The capture draws from the file's blocks: what was edited goes there first.
    if (ShowsMaskPreview() && !m_maskBlocksToSave.empty())
        SaveWaitingMaskBlocks();
    m_savedResolutionMode = m_resolutionMode;
    m_savedFixedLevel = m_fixedLevel;
    m_resolutionMode = 1;
    const int maxLevel = ConfigManager::GetIntVariable("maxLevel");
    m_fixedLevel = maxLevel != 0 ? std::min(maxLevel - 1, m_height) : m_height;
}

void OctreeDriver::UpdateMaxFixedLevelByRoi(const glm::vec3& min, const glm::vec3& max)
{
    if (m_nodes.empty() || m_transformation == nullptr)
        return;
    const OctreeBox root = m_transformation->GetBoundingBox();
    const glm::vec3 extent = root.max - root.min;
    const float finest = std::ldexp(1.0f, -m_height);
    glm::vec3 block(extent.x * finest, extent.y * finest, m_treeK == 8 ? extent.z * finest : extent.z);
    if (block.x == 0.0f || block.y == 0.0f || block.z == 0.0f)
    {
        m_resolutionMode = 0;
        m_maxFixedLevel = 0;
        m_fixedLevel = 0;
        return;
    }
    int level = m_height;
    while (level > 0)
    {
        double count = 1.0;
        for (int axis = 0; axis < 3; ++axis)
            count *= std::ceil(double(max[axis] - root.min[axis]) / block[axis]) -
                     std::floor(double(min[axis] - root.min[axis]) / block[axis]);
        if (std::trunc(count) <= double(m_maxCachedBricksWithMasks))
            break;
        --level;
        block.x *= 2.0f;
        block.y *= 2.0f;
        if (m_treeK == 8)
            block.z *= 2.0f;
    }
    m_maxFixedLevel = level;
    if (m_resolutionMode == 1)
        m_fixedLevel = std::min(level, m_fixedLevel);
}

void OctreeDriver::Update()
{
    if (m_nodes.empty())
        return;
    QueryVideoMemory();
    m_gpuBudget = (m_loadedCount.load() * static_cast<uint64_t>(m_brickBytes) + FreeVideoBytes()) * 80 / 100;
    // Bricks in system memory take their half of the memory budget, not the whole
    // memory that such a renderer reports as its own.
    if (m_bricksInSystemMemory)
        m_gpuBudget = std::min(m_gpuBudget, m_initialBudget);
    m_state->missingBlocks = 0;
    m_uploadsThisFrame = 0;
    m_dilationStepDue = true;
    if (m_frameCount <= 0)
        return;

    const OctreeBox rootBox = m_transformation != nullptr ? m_transformation->GetBoundingBox() : OctreeBox{};
    const glm::mat4 toWorld = m_transformation != nullptr ? m_transformation->GetCorrectedTransform() : glm::mat4(1.0f);
    const glm::mat4 toLocal =
        m_transformation != nullptr ? m_transformation->GetCorrectedInverseTransform() : glm::mat4(1.0f);
    m_headPosition = m_useFakeHead || m_core == nullptr ? m_fakeHeadPosition : m_core->GetHeadPosition();

    // The streaming frustum: the drawn eye's orientation with a fixed, wide opening
    // whose apex is the head.
    m_streamCamera.SetFrustumBounds(1.0f, 1.0f, 1.2f, 0.9f);
    m_streamCamera.SetPosition(m_headPosition);
    m_streamCamera.SetFrustum();
    m_headInVolume = glm::vec3(toLocal * glm::vec4(m_headPosition, 1.0f));

    m_view.frustum.Set(m_streamCamera.GetProjection() * m_streamCamera.GetView() * toWorld);
    m_view.headInVolume = m_headInVolume;
    m_view.blockSize = m_blockSize;
    m_view.pixelsPerRadian = m_pixelsPerRadian;
    m_view.blockStop = ConfigManager::GetFloatVariable("blockStop");
    m_view.resolutionMode = m_resolutionMode;
    m_view.forceHighRes = m_forceHighRes;
    m_view.roiActive = m_roiActive;
    m_view.roiMin = m_roiMin;
    m_view.roiMax = m_roiMax;
    {
        std::lock_guard<std::mutex> lock(m_cutPlaneMutex);
        m_view.cutPlaneCount = m_cutPlaneCount;
        m_view.cutPlanes = m_cutPlanes;
    }

    const int depthLimit = ShowsMaskPreview() ? m_fixedLevel + 1 : ConfigManager::GetIntVariable("maxLevel");

    // Whether a block is absent is a question of one time point.
    if (m_frame != m_absentFrame)
    {
        m_blockAbsent.assign(m_blockAbsent.size(), false);
        m_absentFrame = m_frame;
    }
    if (m_resolutionMode == 0 && !LoadedForFrame(0) && !m_blockAbsent[0])
    {
        // The root is always wanted and is not subject to the budget.
        const auto always = [] { return true; };
        Raster root = ShowsMaskPreview() ? m_project.GetBlockWithMask(m_frame, 0, GetMaskReference(0), true, always)
                                         : m_project.GetBlock(m_frame, 0, true, always);
        if (root.Valid())
            StoreBrick(0, std::move(root));
        else
            MarkMissing(0);
    }
    Stamp(0);
    m_uploadRequests.clear();

    if (m_resolutionMode == 0)
        RefineNode(0, rootBox, depthLimit);
    else if (SelectsPictureDetail())
        SelectPictureDetail(0, rootBox);
    else
    {
        SelectFixedLevel(0, rootBox);
        OutlineDrawList();
    }
    m_roiActive = false;
    m_view.roiActive = false;
    m_state->Publish(m_view);

    std::sort(m_uploadRequests.begin(), m_uploadRequests.end(),
              [](const BlockRequest& a, const BlockRequest& b) { return a.distance < b.distance; });
    for (const BlockRequest& request : m_uploadRequests)
        UploadNodeBlock(request);

    EvictToBudget();
}

void OctreeDriver::RefineNode(uint64_t v, const OctreeBox& box, int levelsLeft)
{
    const uint64_t n = m_nodes.size();
    const bool stops = !m_view.IsNodeWanted(box) || levelsLeft == 1;
    m_stopsDescent[v] = stops;

    const uint64_t firstChild = v * static_cast<uint64_t>(m_treeK) + 1;
    bool allReady = true;
    bool allAbsent = true;
    OctreeBox childBoxes[8];
    for (int i = 0; i < m_treeK && firstChild + i < n; ++i)
    {
        const uint64_t f = firstChild + i;
        childBoxes[i] = OctreeTree::ChildBox(m_treeK, box, i);
        m_inRoi[f] = !m_view.roiActive || m_view.MeetsRoi(childBoxes[i]);
        if (!m_inRoi[f])
            continue;
        if (!LoadedForFrame(f) && !m_blockAbsent[f])
            allReady = false;
        if (!m_blockAbsent[f])
            allAbsent = false;
    }

    if (firstChild < n && !stops && allReady && !allAbsent)
    {
        for (int i = 0; i < m_treeK && firstChild + i < n; ++i)
            if (m_inRoi[firstChild + i])
                RefineNode(firstChild + i, childBoxes[i], levelsLeft - 1);
    }
    else
    {
        // The children of a block that cannot be read may still be there to show.
        if (!stops && !allReady)
            QueueChildren(v, box);
        if (!m_blockAbsent[v] && ConfigManager::GetBoolVariable("showSubBoundBoxs"))
            Outline(box, firstChild < n ? kInnerOutline : kLeafOutline);
    }
    Stamp(v);
}

void OctreeDriver::QueueChildren(uint64_t v, const OctreeBox& box)
{
    const uint64_t n = m_nodes.size();
    const uint64_t firstChild = v * static_cast<uint64_t>(m_treeK) + 1;
    std::set<int> drawn;
    if (m_forceHighRes)
    {
        std::lock_guard<std::mutex> lock(m_state->drawListMutex);
        drawn = m_state->drawnNodes;
    }
    for (int i = 0; i < m_treeK && firstChild + i < n; ++i)
    {
        const uint64_t f = firstChild + i;
        // Absent blocks are never requested again: they would count as missing
        // every frame.
        if (LoadedForFrame(f) || m_blockAbsent[f])
            continue;
        if (m_forceHighRes && drawn.count(static_cast<int>(f)) != 0)
            continue;
        const OctreeBox childBox = OctreeTree::ChildBox(m_treeK, box, i);
        m_inRoi[f] = !m_view.roiActive || m_view.MeetsRoi(childBox);
        if (!m_inRoi[f])
            continue;
        m_uploadRequests.push_back({static_cast<int>(f), glm::distance(Centre(childBox), m_eyeInVolume), box, childBox});
    }
}

void OctreeDriver::SelectFixedLevel(uint64_t v, const OctreeBox& box)
{
    const int depth = ProjectIO::BlockTree::LevelOfPath(m_treeK, static_cast<int64_t>(v));
    if (depth == m_fixedLevel && m_view.IsNodeWanted(box))
    {
        m_stopsDescent[v] = true;
        if (!m_blockAbsent[v] && !LoadedForFrame(v))
        {
            bool drawn = false;
            if (m_forceHighRes)
            {
                std::lock_guard<std::mutex> lock(m_state->drawListMutex);
                drawn = m_state->drawnNodes.count(static_cast<int>(v)) != 0;
            }
            if (!drawn)
                m_uploadRequests.push_back({static_cast<int>(v), glm::distance(Centre(box), m_eyeInVolume), box, box});
        }
    }
    else
    {
        m_stopsDescent[v] = false;
        if (depth < m_fixedLevel)
        {
            const uint64_t firstChild = v * static_cast<uint64_t>(m_treeK) + 1;
            for (int i = 0; i < m_treeK && firstChild + i < m_nodes.size(); ++i)
                SelectFixedLevel(firstChild + i, OctreeTree::ChildBox(m_treeK, box, i));
        }
    }
    Stamp(v);
}

bool OctreeDriver::PassesBudget()
{
    const uint64_t brick = static_cast<uint64_t>(m_brickBytes);
    const uint64_t loaded = m_loadedCount.load();
    if (m_resolutionMode != 0)
    {
        if (loaded * brick > m_initialBudget)
            return false;
    }
    else if (ShowsMaskPreview())
    {
        if ((loaded + 1) * brick + (m_loadedMaskGrids + 1) * m_maskBrickBytes > m_initialBudget)
            return false;
    }
    else if (loaded * brick > m_gpuBudget || FreeVideoBytes() < 8 * brick)
        return false;
    // Tested before the upload, so the frame's last upload may pass the cap.
    return m_uploadsThisFrame.load() * brick <= kMaxUploadBytesPerFrame;
}

void OctreeDriver::UploadNodeBlock(const BlockRequest& request)
{
    const std::shared_ptr<OctreeViewState> state = m_state;
    const int node = request.node;
    const OctreeBox parentBox = request.parentBox;
    auto stillWanted = [state, node, parentBox] { return state->StillWanted(node, parentBox); };
    Raster raster = ShowsMaskPreview() ? m_project.GetBlockWithMask(m_frame, node, GetMaskReference(node), true,
                                                                    stillWanted)
                                       : m_project.GetBlock(m_frame, node, true, stillWanted);
    if (raster.Valid() && !PassesBudget() && m_forceHighRes)
        MakeRoomForTheNextDrawn(node);
    if (!raster.Valid() || !PassesBudget())
    {
        MarkMissing(static_cast<uint64_t>(node));
        return;
    }
    StoreBrick(static_cast<uint64_t>(node), std::move(raster));
}

void OctreeDriver::StoreBrick(uint64_t node, Raster raster)
{
    OctreeNodeSlot& slot = m_nodes[node];
    slot.loaded = true;
    if (!slot.grid.IsLoaded())
    {
        ++m_loadedCount;
        m_lruHeap.Push(node);
    }
    slot.grid.SetTag(m_frame);
    Stamp(node);
    if (!m_sampleScaleChosen)
        ChooseSampleScale(node, raster);
    slot.rangeKnown = BrickValueRange(raster, slot.range);
    // The cell ceilings let a maximum projection leave out the samples that cannot
    // raise a ray's maximum.
    const Raster ceilings = BrickCeilings(raster);
    slot.ceilingsKnown = ceilings.Valid();
    if (slot.ceilingsKnown)
        slot.ceilings.Upload(ceilings);
    else
        slot.ceilings = VoxelGrid();
    // Where the card's memory is the system's, the cache's copy of a brick on the
    // card is a second one. A forced picture draws each brick once, and the root
    // stays on the card: those are held on the card alone, and read again should
    // they be evicted and wanted once more.
    if (m_bricksInSystemMemory && (m_forceHighRes || node == 0) && !ShowsMaskPreview())
    {
        m_project.ReleaseCachedBlock(m_frame, static_cast<int>(node));
        // A texture there is all in memory as soon as it is made: a brick stored as
        // it is fills it from the file slab by slab once its raster is gone, so
        // the two never stand whole side by side.
        const uint64_t stored = m_project.StoredBlockBytesAt(m_frame, static_cast<int>(node));
        // 32-bit samples reach the card converted to their scale, not as stored.
        const ProjectIO::DataType sample = RasterTypes::SampleType(raster.GetDataType());
        const bool asStored = sample == ProjectIO::UINT8 || sample == ProjectIO::UINT16;
        if (stored != 0 && asStored && raster.GetSharedData().use_count() == 1)
        {
            const Raster::DataType type = raster.GetDataType();
            const glm::ivec3 size = raster.GetSize();
            const uint64_t sliceBytes = Raster::StandardByteSize(type, glm::ivec3(size.x, size.y, 1));
            raster = Raster();
            ProjectIO::Project project = m_project;
            const bool uploaded = slot.grid.UploadInSlabs(
                type, size,
                [&](int z, int slices, uint8_t* into)
                {
                    return project.ReadBlockFileBytes(stored + uint64_t(z) * sliceBytes,
                                                      uint64_t(slices) * sliceBytes, into);
                });
            if (!uploaded)
            {
                // Not held: read again at the next frame that wants it.
                std::set<uint64_t> keep;
                for (uint64_t other = 0; other < m_nodes.size(); ++other)
                    if (m_nodes[other].loaded && other != node)
                        keep.insert(other);
                ReduceCacheByIDs(keep);
                MarkMissing(node);
                return;
            }
        }
        else
            slot.grid.Upload(raster, m_sampleScale);
    }
    else
        slot.grid.Upload(raster, m_sampleScale);
    if (m_forceHighRes)
        NotePeakResident();
    m_state->SetGridLoaded(node, slot.grid.IsLoaded());
    // While masks are edited every brick on the GPU carries its mask block.
    if (ShowsMaskPreview())
        LoadMaskWithBrick(static_cast<int>(node));
    if (m_core != nullptr && m_core->IsTabletEnabled())
        m_histogramRequested = true;
    ++m_uploadsThisFrame;
}

void OctreeDriver::ChooseSampleScale(uint64_t node, const Raster& raster)
{
    m_sampleScaleChosen = true;
    const ProjectIO::DataType type = m_project.GetDataType();
    if (type != ProjectIO::UINT32 && type != ProjectIO::FLOAT)
        return;
    // The conversion's record of the finest voxels' ranges, when it made one.
    const std::vector<glm::dvec2> recorded = m_project.GetSampleRanges();
    if (!recorded.empty() && recorded.size() == size_t(m_project.GetChannelCount()))
    {
        m_sampleScale = ScaleOfRanges(type, recorded);
        return;
    }
    // Else the coarsest brick of the first time point, which holds the means of the
    // whole volume: the same scale for every brick, time point and opening.
    if (node == 0 && m_frame == 0)
    {
        m_sampleScale = DataRangeScale(raster);
        return;
    }
    // Read now, whatever the loader is doing: a finer brick's range is no scale of the
    // whole volume.
    const uint64_t bytes = 2 * uint64_t(std::max(m_brickBytes, 0)) + 1024;
    const Raster root = m_project.GetBlockSynchronous(0, 0, m_project.GetReserver().Reserve(bytes), false);
    m_sampleScale = DataRangeScale(root.Valid() ? root : raster);
}

void OctreeDriver::MarkMissing(uint64_t node)
{
    ++m_state->missingBlocks;
    if (!m_project.DoesBlockExist(m_frame, static_cast<int>(node)))
        m_blockAbsent[node] = true;
}

void OctreeDriver::Outline(const OctreeBox& box, const glm::ivec4& colour)
{
    if (m_core != nullptr)
        m_core->AddWireBox(m_isAttached, box, colour);
}

void OctreeDriver::OutlineDrawList()
{
    if (m_forceHighRes || !ConfigManager::GetBoolVariable("showSubBoundBoxs"))
        return;
    for (const DrawListEntry& entry : GetDrawList())
    {
        if (entry.node < 0 || entry.node >= m_nodeCount || !m_nodes[entry.node].grid.IsLoaded())
            continue;
        const OctreeBox box{entry.boxMin, entry.boxMax};
        if (m_view.roiActive && !m_view.MeetsRoi(box))
            continue;
        Outline(box, kLeafOutline);
    }
}

void OctreeDriver::MakeRoomForTheNextDrawn(int node)
{
    // A forced pass draws its list in order and waits for the first brick not yet
    // drawn. Bricks read ahead of it may fill the budget, and then that brick could
    // never come: the loaded brick drawn last makes room for it.
    int next = -1;
    for (const DrawListEntry& entry : m_drawList)
        if (m_drawnNodes.count(entry.node) == 0)
        {
            next = entry.node;
            break;
        }
    if (next != node)
        return;
    for (auto entry = m_drawList.rbegin(); entry != m_drawList.rend(); ++entry)
    {
        if (entry->node == node || !m_nodes[size_t(entry->node)].loaded)
            continue;
        std::set<uint64_t> keep;
        for (size_t other = 0; other < m_nodes.size(); ++other)
            if (m_nodes[other].loaded && other != size_t(entry->node))
                keep.insert(other);
        ReduceCacheByIDs(keep);
        return;
    }
}
