#include "foundation/meshmanager/MaskGeneration.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "configsettings/ConfigManager.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "foundation/voxels/marchingcubes/MeshFinishing.h"
#include "foundation/voxels/marchingcubes/Partition.h"
#include "foundation/voxels/marchingcubes/TriangleMesh.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>

namespace
{
using Box = MaskGeneration::Box;

// Waiting between reads of a block that is still on its way.
constexpr std::chrono::milliseconds kBlockRetryPause(2);

std::tm SystemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Characters that cannot stand in a file name on one of the desktop systems.
bool FileNameSafe(unsigned char c)
{
    static const std::string kReserved = "/\\:*?\"<>|";
    return c >= 0x20 && c != 0x7f && kReserved.find(static_cast<char>(c)) == std::string::npos;
}

int BytesPerChannel(ProjectIO::DataType type)
{
    switch (type)
    {
    case ProjectIO::UINT16:
    case ProjectIO::HALF_FLOAT:
        return 2;
    case ProjectIO::UINT32:
    case ProjectIO::FLOAT:
        return 4;
    default:
        return 1;
    }
}

// The boxes of one level of the tree in node order: each box of the previous level
// replaced, front first, by its children at the back.
std::vector<Box> LevelBoxes(int32_t depth, int32_t treeK)
{
    std::vector<Box> boxes{Box(glm::vec3(0.0f), glm::vec3(1.0f))};
    for (int32_t level = 0; level < depth; ++level)
    {
        std::vector<Box> children;
        children.reserve(boxes.size() * size_t(treeK));
        for (const Box& box : boxes)
            for (int k = 0; k < treeK; ++k)
                children.push_back(OctantBox(box, k));
        boxes = std::move(children);
    }
    return boxes;
}

std::string MeshName(const std::string& baseName, int64_t index)
{
    return baseName + "_" + std::to_string(index) + ".obj";
}
} // namespace

void MeshManager::QueueTask(std::function<void(std::function<void()>&)> job)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    if (m_stopping)
        return;
    if (!m_tasks)
        m_tasks = std::make_unique<TaskManager>();
    m_tasks->PushBack(new Task(std::move(job)));
}

void MeshManager::SetLocalClock(std::function<std::tm()> clock) { m_localClock = std::move(clock); }

std::string MeshManager::MeshBaseName(const std::string& projectName, const std::tm& time)
{
    std::string name = projectName;
    for (char& c : name)
        if (!FileNameSafe(static_cast<unsigned char>(c)))
            c = '_';
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u_%02u-%02u-%02u", unsigned(time.tm_year + 1900),
                  unsigned(time.tm_mon + 1), unsigned(time.tm_mday), unsigned(time.tm_hour), unsigned(time.tm_min),
                  unsigned(time.tm_sec));
    return name + "_" + stamp;
}

void MeshManager::ResetMarchingCubesResults(bool labelMode)
{
    auto results = std::make_shared<MarchingCubes::LabelResults>();
    results->Reset(labelMode);
    m_marchingCubesResults = std::move(results);
}

void MeshManager::CreateMeshFromMask(const std::shared_ptr<IMeshSetSink>& set,
                                     const std::shared_ptr<IMaskMeshingSource>& source, std::vector<uint16_t> labels,
                                     int32_t timePoint, uint8_t option)
{
    const bool positiveMask = ConfigManager::GetBoolVariable("positiveMask");
    if (labels.empty() && positiveMask)
    {
        LogMessage(LogInfo, "No mask labels to make surfaces of.");
        return;
    }
    if (!set || !source)
    {
        LogMessage(LogError, "Surfaces from masks need a mesh set and a project");
        return;
    }
    // A second creation would empty the accumulator the first one is filling.
    if (m_pending.load() != 0)
    {
        LogMessage(LogWarning, "Waiting on previous tasks.");
        return;
    }

    auto generation = std::make_shared<MaskGeneration>();
    MaskGeneration& g = *generation;
    g.set = set;
    g.source = source;
    g.timePoint = timePoint;
    g.positiveMask = positiveMask;
    g.segmentation = m_segmentationMode;
    m_connectedComponents = ConfigManager::GetBoolVariable("mcConnectedComponents");
    m_simplify = ConfigManager::GetBoolVariable("mcSimpl");
    m_polygoniseOption = option;
    g.connectedComponents = m_connectedComponents;
    g.simplify = m_simplify;
    g.polygoniseOption = option;
    g.channel = m_channel;
    g.smoothness = std::max(m_smoothness, 0);
    g.region = m_region;
    g.labels = std::move(labels);
    // Without label voxels every mask voxel counts as label 1.
    if (!g.PerLabel())
        g.labels = {1};

    g.treeK = source->GetTreeK();
    g.pyramidHeight = std::max(source->GetPyramidHeight(), 0);
    g.voxelSize = source->GetVoxelSize();
    g.dataType = source->GetDataType();
    g.preview = source->IsMaskPreviewOn();
    m_rasterScale = 1.0f;

    // The level whose nodes become the rasters.
    int fixedLevel = 0;
    if (g.preview && source->GetFixedLevel(fixedLevel))
        m_depth = std::clamp(fixedLevel, 0, g.pyramidHeight);
    else if (!g.preview && g.treeK == 4)
        m_depth = 0;
    else
        m_depth = std::clamp(m_depth, 0, g.pyramidHeight);
    int64_t count = 1;
    int64_t first = 0;
    for (int32_t level = 0; level < m_depth; ++level)
    {
        count *= g.treeK;
        first = first * g.treeK + 1;
        m_rasterScale *= 0.5f;
    }
    g.depth = m_depth;
    g.rasterScale = m_rasterScale;

    m_pending = static_cast<int32_t>(count);
    const std::vector<Box> boxes = LevelBoxes(m_depth, g.treeK);
    // Keeps the creation open until the last raster task has merged.
    m_pending += 1;

    set->ApplyStoredTransform(glm::mat4(1.0f));
    SaveMeshSetTransform(glm::mat4(1.0f));
    ResetMarchingCubesResults(g.LabelMode());
    g.results = m_marchingCubesResults;
    g.baseName = MeshBaseName(source->GetProjectName(), m_localClock ? m_localClock() : SystemLocalTime());
    m_generation = generation;

    // The rasters outside the region are counted off before any task is queued: a
    // raster that fails at once must not see the count reach 1 while skipped
    // rasters are still being subtracted, or no task would merge.
    std::vector<std::shared_ptr<MaskRasterJob>> jobs;
    for (int64_t i = 0; i < count; ++i)
    {
        const Box& box = boxes[size_t(i)];
        if (!MarchingCubes::BoxesOverlap(box, g.region))
        {
            m_pending -= 1;
            continue;
        }
        auto job = std::make_shared<MaskRasterJob>();
        job->node = static_cast<int32_t>(first + i);
        job->rasterBox = box;
        const MarchingCubes::ClippedRegion clipped = MarchingCubes::ClipRoiToLeaf(g.region, box, m_rasterScale);
        job->regionInRaster = clipped.box;
        for (int axis = 0; axis < 3; ++axis)
        {
            job->closeMin[axis] = clipped.closeMin[size_t(axis)];
            job->closeMax[axis] = clipped.closeMax[size_t(axis)];
        }
        jobs.push_back(std::move(job));
    }
    // No raster task is left to turn the creation's own count into meshes.
    // The message goes out before the count falls: whoever waits for the count to
    // reach zero then finds it in the log.
    if (jobs.empty())
    {
        LogMessage(LogInfo, "No mesh was found.");
        m_pending -= 1;
        return;
    }
    for (const std::shared_ptr<MaskRasterJob>& job : jobs)
    {
        QueueTask([this, generation, job](Task::OnComplete& onComplete) {
            try
            {
                LoadRasterTask(generation, job, onComplete);
            }
            catch (const std::exception& error)
            {
                LogMessage(LogError, "Raster %d could not be loaded for meshing: %s", job->node, error.what());
                onComplete = nullptr;
                FinishRaster(generation);
            }
        });
        LogMessage(LogInfo, "Raster %d has been pushed to queue.", job->node);
    }
}

Raster MeshManager::ReadBlockUntilValid(IMaskMeshingSource& source, int32_t timePoint, int32_t node, bool& failed)
{
    failed = false;
    Raster block = source.ReadBlock(timePoint, node, true, failed);
    while (!block.Valid() && !failed && !m_stopping)
    {
        std::this_thread::sleep_for(kBlockRetryPause);
        // Asked for again: a block evicted between its load and this read is then
        // read once more instead of being waited for in vain.
        block = source.ReadBlock(timePoint, node, true, failed);
    }
    if (!block.Valid())
        failed = true;
    return block;
}

void MeshManager::LoadRasterTask(const std::shared_ptr<MaskGeneration>& generation,
                                 const std::shared_ptr<MaskRasterJob>& job, std::function<void()>& onComplete)
{
    const MaskGeneration& g = *generation;
    IMaskMeshingSource& source = *g.source;
    bool failed = false;
    const Raster block = ReadBlockUntilValid(source, g.timePoint, job->node, failed);
    if (failed)
    {
        // Counted as a raster without voxels, so that the creation still ends.
        if (!m_stopping)
            LogMessage(LogError, "Raster %d could not be read; it is meshed as empty.", job->node);
        FinishRaster(generation);
        return;
    }
    LogMessage(LogInfo, "Raster %d has been loaded.", job->node);

    const glm::ivec3 size = block.GetSize();
    const glm::vec3 rasterSize(size);
    const float levelScale = 1.0f / g.rasterScale;
    job->offset = glm::ivec3(rasterSize * levelScale * job->rasterBox.first);
    job->levelSize = glm::ivec3(rasterSize * levelScale);
    job->regionLower = glm::ivec3(glm::ceil(job->regionInRaster.first * rasterSize));
    job->regionUpper = glm::ivec3(job->regionInRaster.second * rasterSize);

    Raster raster = Raster::ConstructEmpty(block.GetDataType(), size + 1);
    raster.Place(block, glm::ivec3(0));
    for (int kind = 0; kind < MarchingCubes::s_directionCount; ++kind)
    {
        const uint32_t axes = MarchingCubes::DirectionMask(kind);
        bool needed = true;
        for (int axis = 0; axis < 3; ++axis)
            needed = needed && (!((axes >> axis) & 1u) || job->regionUpper[axis] == size[axis]);
        if (!needed)
            continue;
        const MarchingCubes::SeamSlab slab = MarchingCubes::SeamBox(size, kind);
        raster.Place(LoadNeighbourSlab(source, job->node, kind, g.timePoint, slab.extent), slab.origin);
        if (m_stopping)
            break;
    }
    job->rasterBox.second += (job->rasterBox.second - job->rasterBox.first) / rasterSize;

    job->channel = g.channel;
    if (g.ConvertsTo16Bit(raster.GetDataType()))
    {
        raster = raster.ConvertToR16Bit(g.channel);
        job->channel = 0;
    }
    job->raster = std::move(raster);
    if (m_stopping)
    {
        FinishRaster(generation);
        return;
    }

    // The GPU pass runs on the frame thread; a store that is gone drops it.
    std::weak_ptr<MaskGeneration> weak = generation;
    onComplete = [this, weak, job]() {
        if (std::shared_ptr<MaskGeneration> owner = weak.lock())
            PrepareRaster(owner, job);
    };
}

Raster MeshManager::LoadNeighbourSlab(IMaskMeshingSource& source, int32_t node, int kind, int32_t timePoint,
                                      const glm::ivec3& slab)
{
    // The neighbour arithmetic is the octree's; other trees have only the root here.
    const int32_t neighbour = source.GetTreeK() == 8 ? MarchingCubes::NeighbourNode(node, kind) : -1;
    const auto empty = [&]() {
        return Raster::ConstructEmpty(RasterTypes::Compose(source.GetDataType(), source.GetChannelCount()), slab);
    };
    if (neighbour < 0)
        return empty();
    bool failed = false;
    const Raster block = ReadBlockUntilValid(source, timePoint, neighbour, failed);
    if (failed)
    {
        if (!m_stopping)
            LogMessage(LogError, "Raster %d could not be read; its border with raster %d is left empty.", neighbour,
                       node);
        return empty();
    }
    return block.Crop(glm::ivec3(0), slab);
}

void MeshManager::PrepareRaster(const std::shared_ptr<MaskGeneration>& generation,
                                const std::shared_ptr<MaskRasterJob>& job)
{
    const MaskGeneration& g = *generation;
    if (m_stopping)
    {
        FinishRaster(generation);
        return;
    }
    MaskPassRequest request;
    request.node = job->node;
    for (int axis = 0; axis < 3; ++axis)
    {
        request.closeMin[axis] = job->closeMin[axis] ? job->regionLower[axis] : -1;
        request.closeMax[axis] = job->closeMax[axis] ? job->regionUpper[axis] : -1;
    }
    request.region = g.region;
    request.rasterBox = job->rasterBox;
    request.channel = job->channel;
    request.labelVoxels = g.LabelVoxels();
    request.bytesPerChannel = request.labelVoxels ? 2 : BytesPerChannel(g.dataType);
    request.cullOnly = g.segmentation;
    request.preview = g.preview;
    try
    {
        g.source->PrepareMaskRaster(job->raster, request);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The mask of raster %d could not be prepared: %s", job->node, error.what());
        FinishRaster(generation);
        return;
    }
    job->byteOffset = request.bytesPerChannel * job->channel;
    QueueTask([this, generation, job](Task::OnComplete&) {
        RasterMeshTask(generation, job);
    });
}

void MeshManager::RasterMeshTask(const std::shared_ptr<MaskGeneration>& generation,
                                 const std::shared_ptr<MaskRasterJob>& job)
{
    const MaskGeneration& g = *generation;
    try
    {
        if (!m_stopping)
        {
            const MarchingCubes::CubeRange range{job->regionLower, job->regionUpper};
            if (g.PerLabel())
                MarchingCubes::PolygoniseRasterLabels(job->raster, range, g.labels, job->offset, job->levelSize,
                                                      *g.results, g.polygoniseOption);
            else
                MarchingCubes::PolygoniseRaster(job->raster, range, job->offset, job->levelSize, *g.results,
                                                job->byteOffset);
        }
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Raster %d could not be polygonised: %s", job->node, error.what());
    }
    job->raster = Raster();
    FinishRaster(generation);
}

void MeshManager::FinishRaster(const std::shared_ptr<MaskGeneration>& generation)
{
    // The decrement and the test are one step, so exactly one task sees the 1.
    if (--m_pending != 1)
        return;
    try
    {
        MergeRasterResults(*generation);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The surfaces could not be built: %s", error.what());
        m_pending -= 1;
    }
}

void MeshManager::MergeRasterResults(const MaskGeneration& g)
{
    if (m_stopping)
    {
        m_pending -= 1;
        return;
    }
    bool found = false;
    const int32_t slots = g.results->GetSlotCount();
    for (int32_t label = 1; label <= slots && !found; ++label)
    {
        const MarchingCubes::LabelSlot* slot = g.results->GetSlot(label);
        found = slot && slot->depositCount > 0;
    }
    if (!found)
    {
        LogMessage(LogInfo, "No mesh was found.");
        m_pending -= 1;
        return;
    }
    LogMessage(LogInfo, "merging per raster results");

    // Level voxels to physical units; a quadtree keeps every plane along z.
    const float factor = std::ldexp(1.0f, g.pyramidHeight - g.depth);
    const float zFactor = g.treeK == 4 ? 1.0f : factor;
    const glm::mat4 placement =
        glm::scale(glm::mat4(1.0f), glm::vec3(factor * g.voxelSize.x, factor * g.voxelSize.y, zFactor * g.voxelSize.z));

    struct Delivery
    {
        std::shared_ptr<MarchingCubes::TriangleMesh> mesh;
        int64_t index;
    };
    std::vector<Delivery> deliveries;
    const auto build = [&g](int32_t label, bool parts) {
        return g.simplify ? MarchingCubes::BuildSimplifiedLabelMesh(*g.results, parts, label)
                          : MarchingCubes::BuildLabelMesh(*g.results, parts, label);
    };
    if (!g.connectedComponents)
    {
        for (const uint16_t label : g.labels)
        {
            if (m_stopping)
                break;
            std::shared_ptr<MarchingCubes::TriangleMesh> mesh = build(label, false);
            MarchingCubes::SmoothMesh(*mesh, uint32_t(g.smoothness));
            if (mesh->vertexCount == 0 || mesh->triangleCount == 0)
                continue;
            MarchingCubes::ComputeVertexNormals(*mesh);
            TransformMeshVertices(*mesh, placement, 1);
            deliveries.push_back({std::move(mesh), label});
        }
    }
    else
    {
        std::shared_ptr<MarchingCubes::TriangleMesh> mesh = build(1, true);
        MarchingCubes::SmoothMesh(*mesh, uint32_t(g.smoothness));
        MarchingCubes::ComputeVertexNormals(*mesh);
        TransformMeshVertices(*mesh, placement, 0);
        std::vector<std::shared_ptr<MarchingCubes::TriangleMesh>> parts = MarchingCubes::SplitConnectedComponents(*mesh);
        for (size_t j = 0; j < parts.size(); ++j)
            deliveries.push_back({std::move(parts[j]), int64_t(j)});
    }

    // The creation's remaining count becomes the number of meshes to deliver.
    if (deliveries.empty())
        LogMessage(LogInfo, "No mesh was found.");
    m_pending += static_cast<int32_t>(deliveries.size()) - 1;
    std::weak_ptr<IMeshSetSink> set = g.set;
    for (Delivery& delivery : deliveries)
    {
        const std::string name = MeshName(g.baseName, delivery.index);
        const int colourIndex = static_cast<int>(delivery.index);
        QueueTask([this, set, name, colourIndex, surface = std::move(delivery.mesh)](Task::OnComplete&) {
            try
            {
                std::shared_ptr<SurfaceMesh> mesh = BuildSurfaceMesh(name, surface);
                std::shared_ptr<IMeshSetSink> owner = set.lock();
                if (!mesh || !owner || m_stopping)
                {
                    m_pending -= 1;
                    return;
                }
                AddNewMesh(owner, name, mesh, colourIndex);
            }
            catch (const std::exception& error)
            {
                LogMessage(LogError, "Mesh %s could not be built: %s", name.c_str(), error.what());
                m_pending -= 1;
            }
        });
    }
}

std::shared_ptr<SurfaceMesh> MeshManager::BuildSurfaceMesh(const std::string& name,
                                                           const std::shared_ptr<MarchingCubes::TriangleMesh>& surface)
{
    m_ioPercent = 0.0f;
    auto mesh = std::make_shared<SurfaceMesh>(name);
    const bool filled = surface && mesh->FillFromSurface(*surface, nullptr);
    m_ioPercent = 1.0f;
    return filled ? mesh : nullptr;
}

void MeshManager::AddNewMesh(const std::shared_ptr<IMeshSetSink>& set, const std::string& name,
                             const std::shared_ptr<SurfaceMesh>& mesh, int colourIndex)
{
    set->AddMeshPlaceholders({{name, mesh->GetBoundingBox()}});
    std::weak_ptr<IMeshSetSink> weakSet = set;
    QueueTask([this, weakSet, mesh, colourIndex](Task::OnComplete& onComplete) {
        onComplete = [this, weakSet, mesh, colourIndex]() { PushMeshToGpu(weakSet, mesh, colourIndex); };
    });
}

void MeshManager::PushMeshToGpu(const std::weak_ptr<IMeshSetSink>& set, const std::shared_ptr<SurfaceMesh>& mesh,
                                int colourIndex)
{
    try
    {
        SetNewMeshColour(mesh->GetName(), GetIndexedColor(colourIndex));
        if (std::shared_ptr<IMeshSetSink> owner = set.lock(); owner && !m_stopping)
        {
            // The CPU copies stay until the mesh is saved.
            mesh->Upload(false);
            owner->AddMesh(mesh);
            owner->OnMeshLoaded(mesh->GetName(), true);
        }
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Mesh %s could not be uploaded: %s", mesh->GetName().c_str(), error.what());
    }
    const int32_t left = --m_pending;
    LogMessage(LogInfo, "A new mesh is pushed to video memory.");
    if (left == 0)
        LogMessage(LogInfo, "All new meshes loaded.");
}
