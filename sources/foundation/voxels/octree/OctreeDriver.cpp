#include "foundation/voxels/octree/OctreeDriver.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/RasterTypeTable.h"
#include "tqframework/logging/Logging.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

OctreeDriver::~OctreeDriver()
{
    if (HasMaskGrids())
        ClearMaskNodes(false);
    ClearCache();
    m_nodes.clear();
}

bool OctreeDriver::Init(ProjectIO::Project project, IVolumePlacement* transformation, RenderSchemes* renderSchemes,
                        IOctreeRenderer* renderer, IOctreeHost* core, bool attached)
{
    if (project.IsEmpty())
    {
        LogMessage(LogError, "OctreeDriver::Init: no project");
        return false;
    }
    // A repeated Init empties the cache of the previous binding first.
    if (!m_nodes.empty())
        ClearCache();

    m_isAttached = attached;
    m_project = project;
    m_blockSize = m_project.GetBlockSize();
    m_treeK = m_project.GetTreeK();
    m_height = m_project.GetPyramidHeight();
    m_frameCount = m_project.GetFrameCount();
    const uint64_t nodeCount = ProjectIO::BlockTree::NodesUpToLevel(m_treeK, m_height);
    if ((m_treeK != 8 && m_treeK != 4) || nodeCount == 0 || nodeCount > kMaxNodeCount ||
        glm::any(glm::lessThan(m_blockSize, glm::ivec3(1))))
    {
        LogMessage(LogError, "OctreeDriver::Init: a tree of order %d and height %d with blocks of %d x %d x %d cannot be shown",
                   m_treeK, m_height, m_blockSize.x, m_blockSize.y, m_blockSize.z);
        m_nodes.clear();
        m_nodeCount = 0;
        m_maskGrids.clear();
        m_maskRasterUpdated.clear();
        m_maskFile.Unbind();
        m_project = ProjectIO::Project(nullptr);
        return false;
    }
    m_nodeCount = static_cast<int>(nodeCount);
    const size_t n = static_cast<size_t>(nodeCount);

    m_nodes.assign(n, OctreeNodeSlot{});
    for (OctreeNodeSlot& slot : m_nodes)
    {
        slot.grid.Create();
        slot.loaded = false;
    }
    m_blockAbsent.assign(n, false);
    m_absentFrame = m_frame;
    m_stopsDescent.assign(n, false);
    m_inRoi.assign(n, true);
    m_lastUse.assign(n, static_cast<uint64_t>(INT64_MAX));
    {
        std::lock_guard<std::mutex> lock(m_lruHeap.GetMutex());
        m_lruHeap.Clear();
        m_lruHeap.SetValues(&m_lastUse);
    }
    m_state = std::make_shared<OctreeViewState>(n);

    const Raster::DataType rasterType =
        ProjectIO::DataTypeAndChannelToRasterType(m_project.GetDataType(), m_project.GetChannelCount());
    const uint64_t brickBytes = RasterTypes::IsKnown(rasterType)
                                    ? Raster::GetBytesPerVoxel(rasterType) * uint64_t(m_blockSize.x) *
                                          uint64_t(m_blockSize.y) * uint64_t(m_blockSize.z)
                                    : 0;
    m_brickBytes = static_cast<int>(std::min<uint64_t>(brickBytes, std::numeric_limits<int>::max()));
    m_sampleScale = VoxelSampleScale();
    m_sampleScaleChosen = false;
    m_transformation = transformation;
    m_renderSchemes = renderSchemes;
    m_renderer = renderer;
    m_maskBrickBytes = 0;
    m_maskBlockSize = glm::ivec3(0);
    m_maskGrids.clear();
    m_maskRasterUpdated.clear();
    m_paintedMaskNodes.clear();
    m_maskBlocksToSave.clear();
    m_maskBlocksToDownSample.clear();
    m_fullMaskGrid = VoxelGrid();
    if (m_renderer != nullptr)
    {
        m_maskBlockSize = (m_blockSize + 3) / 4 * 4;
        m_maskBrickBytes =
            uint64_t(m_maskBlockSize.x) * uint64_t(m_maskBlockSize.y) * uint64_t(m_maskBlockSize.z) * 2;
        if (DenseVoxelRenderer* dvr = GetDvr())
            dvr->SetBrickSize(m_blockSize);
        // Textures are made when a node's mask is first used.
        m_maskGrids.assign(n, VoxelGrid());
        m_maskRasterUpdated.assign(n, false);
    }
    m_loadedMaskGrids = 0;

    m_core = core;
    m_frame = 0;
    m_useCounter = 0;
    m_useHeadClipping = true;
    m_loadedCount = 0;
    m_uploadsThisFrame = 0;
    m_gpuBudget = uint64_t(1) << 30;

    QueryVideoMemory();
    const uint64_t eightyPercent = static_cast<uint64_t>(std::max(0, m_vramFree[0])) * 8192 / 10;
    m_initialBudget = std::max(eightyPercent, 27 * static_cast<uint64_t>(m_brickBytes));
    m_cardBudget = m_initialBudget;
    if (m_brickBytes < 1)
    {
        m_maxCachedBricks = 0;
        m_maxCachedBricksWithMasks = 0;
    }
    else
    {
        const uint64_t clampInt = std::numeric_limits<int>::max();
        m_maxCachedBricks = static_cast<int>(std::min(m_initialBudget / uint64_t(m_brickBytes), clampInt));
        m_maxCachedBricksWithMasks =
            static_cast<int>(std::min(m_initialBudget / (uint64_t(m_brickBytes) + m_maskBrickBytes), clampInt));
    }

    m_pixelsPerRadian = 1.0f;
    {
        std::lock_guard<std::mutex> lock(m_cutPlaneMutex);
        m_cutPlaneCount = 0;
        m_cutPlanes.fill(glm::vec4(0.0f));
    }
    m_roiActive = false;
    m_maskedVolume.assign(65536, 0.0f);
    m_maskID = 1;
    m_forceHighRes = false;
    m_resolutionMode = 0;
    m_savedResolutionMode = 0;
    m_useFakeHead = false;

    m_maxFixedLevel = m_height;
    const int maxLevel = ConfigManager::GetIntVariable("maxLevel");
    m_fixedLevel = maxLevel != 0 ? std::min(maxLevel - 1, m_height) : m_height;
    m_savedFixedLevel = m_fixedLevel;
    m_uploadRequests.clear();
    m_view = OctreeView{};
    m_view.blockSize = m_blockSize;

    // Painted masks are kept only by a driver that draws them.
    m_maskFile.Unbind();
    if (m_renderer != nullptr)
        OpenMaskOctreeFile();

    m_orthogonalPatches = false;
    m_patchSize = 0.0f;
    m_patchRotation = glm::mat4(1.0f);
    m_patchCentre = glm::vec3(0.0f);
    m_reportedNoSliceRender = false;
    CreatePatchTargets();

    m_pictureCut.assign(n, kPictureOutside);
    m_lastHighResPass = HighResPass{};
    // The budget is the project's cache size when a project is first bound; a
    // re-binding of the same project keeps the budget it had.
    const bool sameProject = m_budgetedProject == m_project.GetImplementation().get() && m_memoryBudget != 0;
    if (!SetMemoryBudget(sameProject ? m_memoryBudget : m_project.GetCacheSize()))
        m_bricksInSystemMemory = false;
    return true;
}

namespace
{
template <typename T>
T ReadSample(const uint8_t* row, int element)
{
    T value;
    std::memcpy(&value, row + static_cast<size_t>(element) * sizeof(T), sizeof(T));
    return value;
}

int FloatToInt(float value)
{
    if (!(value == value))
        return 0;
    const float limit = static_cast<float>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(value, -limit, limit));
}
} // namespace

int OctreeDriver::GetValueAtPosition(int frame, int channel, const glm::vec3& position)
{
    if (m_nodes.empty() || frame < 0 || frame >= m_frameCount)
        return 0;
    const int k = m_treeK;
    const int axes = k == 8 ? 3 : 2;
    const int64_t d = int64_t(1) << m_height;
    const glm::i64vec3 blocks(d, d, axes == 3 ? d : 1);
    glm::i64vec3 voxel;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double shifted = std::floor(double(position[axis]) + double(blocks[axis] * m_blockSize[axis]) / 2.0);
        if (!(std::fabs(shifted) < 1e15))
            return 0;
        voxel[axis] = static_cast<int64_t>(shifted);
    }

    // Walk down from the root, choosing the half of the current extent per axis.
    uint64_t node = ProjectIO::BlockTree::FirstPathOfLevel(k, m_height);
    glm::i64vec3 extent = blocks;
    for (int level = 0; level < m_height; ++level)
    {
        uint64_t below = 1;
        for (int i = 0; i < m_height - 1 - level; ++i)
            below *= static_cast<uint64_t>(k);
        for (int axis = 0; axis < axes; ++axis)
        {
            const int64_t half = extent[axis] / 2;
            const int64_t blockCoordinate =
                voxel[axis] >= 0 ? voxel[axis] / m_blockSize[axis] : -1; // below the volume: lower half
            if (blockCoordinate >= half)
            {
                voxel[axis] -= half * m_blockSize[axis];
                node += (uint64_t(1) << axis) * below;
            }
            extent[axis] = half;
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        if (voxel[axis] < 0 || voxel[axis] >= m_blockSize[axis])
            return 0;
    if (node >= m_nodes.size() || !m_project.DoesBlockExist(frame, static_cast<int>(node)))
        return 0;

    // Wait for the project's loader, but not for ever.
    Raster raster = m_project.GetBlock(frame, static_cast<int>(node), true, [] { return true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kValueWaitMilliseconds);
    while (!raster.Valid())
    {
        // A block whose record turned out damaged will not arrive.
        if (!m_project.DoesBlockExist(frame, static_cast<int>(node)))
            return 0;
        if (std::chrono::steady_clock::now() > deadline)
        {
            LogMessage(LogWarning, "GetValueAtPosition: block %llu of frame %d did not arrive", (unsigned long long)node, frame);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        raster = m_project.GetBlock(frame, static_cast<int>(node), false);
    }

    const glm::ivec3 size = raster.GetSize();
    const glm::ivec3 inBlock(voxel);
    if (glm::any(glm::greaterThanEqual(inBlock, size)))
        return 0;
    const int channels = RasterTypes::ChannelCount(raster.GetDataType());
    if (channel < 0 || channel >= channels)
        return 0;
    const uint8_t* row = raster.GetScanLinePtr(inBlock.y, inBlock.z, true);
    const int element = inBlock.x * channels + channel;
    switch (RasterTypes::SampleType(raster.GetDataType()))
    {
    case ProjectIO::UINT8: return row[element];
    case ProjectIO::UINT16: return ReadSample<uint16_t>(row, element);
    case ProjectIO::UINT32: return static_cast<int>(ReadSample<uint32_t>(row, element));
    case ProjectIO::HALF_FLOAT: return FloatToInt(glm::unpackHalf1x16(ReadSample<uint16_t>(row, element)));
    case ProjectIO::FLOAT: return FloatToInt(ReadSample<float>(row, element));
    }
    return 0;
}
