#include "foundation/voxels/autoannotation/autocounting/counter/AutoCounterDisField.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/voxels/autoannotation/autocounting/counter/ClimberPass.h"
#include "foundation/voxels/imageprocessing/filters/DistanceFieldFilter.h"
#include "foundation/voxels/imageprocessing/filters/SeparableConvolutionFilter.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtexture/Clock.h"

#include <glm/common.hpp>

#include <atomic>
#include <cmath>
#include <mutex>

// The run's state, shared by the counter and by every job and task it queued, so
// that dropping the counter never leaves them a freed object.
struct AutoCounterDisField::State
{
    State(const glm::vec3& voxelSize, float threshold, const glm::vec3& kernelExtent)
        : convolution(voxelSize, threshold), distance(voxelSize, threshold), climber(voxelSize, kernelExtent)
    {
    }

    // Smooths the tile and turns it into a distance field; the field's grid goes to
    // output. Null when the tile's block is no longer on the GPU.
    std::shared_ptr<Raster> Filter(const Tile& tile, std::shared_ptr<VoxelGrid>& output);
    // The last tile's worker: merges all candidates and posts the hand-over.
    void FinishAsync(const std::shared_ptr<State>& self);
    void HandOver(const std::vector<glm::vec3>& points);

    SeparableConvolutionFilter convolution;
    DistanceFieldFilter distance;
    ClimberPass climber;
    std::shared_ptr<CountingPointManager> store;
    TaskManager* tasks = nullptr;
    Box region;

    std::mutex mutex;
    std::vector<glm::vec3> candidates;
    std::atomic<int32_t> tileCount{1};
    int32_t tilesFinished = 0;
    std::atomic<int32_t> tilesStarted{0};
    // Set when the counter is dropped: queued work then does nothing.
    std::atomic<bool> dropped{false};
    uint64_t startTime = 0;
};

namespace
{
// Tile boxes and node boxes are compared with this much slack, in voxels, so that a
// tile on block boundaries is not pushed to a coarser node by rounding.
constexpr float s_boxSlack = 1e-3f;

bool Finite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

std::shared_ptr<Raster> AutoCounterDisField::State::Filter(const Tile& tile, std::shared_ptr<VoxelGrid>& output)
{
    if (tile.grid == nullptr || !tile.grid->IsLoaded())
    {
        LogMessage(LogWarning, "Automatic counting: the block of node %d is no longer on the GPU; its tile is skipped.",
                   tile.node);
        return nullptr;
    }
    convolution.SetRegion(tile.regionMin, tile.regionSize, tile.scale);
    convolution.SetInput(tile.grid);
    output = std::make_shared<VoxelGrid>();
    output->Create();
    convolution.SetOutput(output);
    std::shared_ptr<Raster> raster = convolution.Process();
    if (raster == nullptr)
        return nullptr;
    distance.SetInputGrid(output);
    distance.SetInputRaster(raster);
    return distance.Process();
}

void AutoCounterDisField::State::FinishAsync(const std::shared_ptr<State>& self)
{
    LogMessage(LogInfo, "%d points before filtering", static_cast<int>(candidates.size()));
    std::vector<glm::vec3> merged = climber.FilterPoints(candidates);
    LogMessage(LogInfo, "%d points after filtering", static_cast<int>(merged.size()));
    // The frame thread reads the store's temporary points: they change there.
    tasks->PushMainThreadJob(new MainThreadJob([self, merged = std::move(merged)] {
        if (self->dropped)
            return;
        self->HandOver(merged);
        LogMessage(LogInfo, "---------------------- time = %.2f s",
                   static_cast<double>(TQ::GetTimeMicroseconds() - self->startTime) * 0.000001);
    }));
}

void AutoCounterDisField::State::HandOver(const std::vector<glm::vec3>& points)
{
    if (store == nullptr)
        return;
    store->InsertTempPoints(points, region);
    store->SetDrawTempPoints(true);
    store->SetDrawLastTempPoints(true);
}

AutoCounterDisField::AutoCounterDisField(AutoCountVolume volume, TaskManager* tasks, float threshold,
                                         bool asynchronous)
    : m_volume(std::move(volume)), m_asynchronous(asynchronous)
{
    const uint64_t start = TQ::GetTimeMicroseconds();
    const glm::vec3 voxelSize = m_volume.voxelSize;
    const float kernel = ConfigManager::GetFloatVariable("autoCountKernel");
    // A kernel of less than one voxel finds nothing an object could be.
    m_kernelUsable = std::isfinite(kernel) && voxelSize.x > 0.0f && kernel / voxelSize.x >= 1.0f;
    m_kernelExtent = glm::vec3(1.0f);
    if (m_kernelUsable)
        for (int axis = 0; axis < 3; ++axis)
            if (voxelSize[axis] > 0.0f)
                m_kernelExtent[axis] = std::max(kernel / voxelSize[axis], 1.0f);

    m_state = std::make_shared<State>(voxelSize, threshold, m_kernelExtent);
    m_state->startTime = start;
    m_state->convolution.SetKernel(m_kernelExtent);
    m_state->convolution.SetChannel(ConfigManager::GetIntVariable("autoCountChn"));
    m_state->store = m_volume.store;
    m_state->tasks = tasks;
    if (m_asynchronous && tasks == nullptr)
    {
        LogMessage(LogError, "Automatic counting has no task manager; it runs at once.");
        m_asynchronous = false;
    }

    const glm::vec3 half = m_volume.dimensions * 0.5f;
    Box region(m_volume.regionMin, m_volume.regionMax);
    if (region.first == glm::vec3(0.0f) && region.second == glm::vec3(0.0f))
        region = Box(-half, half);
    m_state->region = region;
}

AutoCounterDisField::~AutoCounterDisField()
{
    m_state->dropped = true;
}

glm::vec3 AutoCounterDisField::LevelFactor() const
{
    return m_volume.childrenPerNode == 8 ? glm::vec3(2.0f) : glm::vec3(2.0f, 2.0f, 1.0f);
}

std::vector<std::pair<int, int>> AutoCounterDisField::CutAxis(int s, int n, int b)
{
    std::vector<std::pair<int, int>> pieces;
    const int length = std::min(n, kMaxTileVoxels);
    const int e = s + n;
    if (b <= 0)
        b = kMaxTileVoxels;
    for (int offset = 0; offset < n;)
    {
        const int t0 = s + offset;
        const int t1 = std::min(t0 + length, e);
        int cut = t1 - ((t1 - 1) / b - t0 / b) * (((t1 - 1) % b) + 1);
        if (cut <= t0)
            cut = t1;
        pieces.emplace_back(t0, cut);
        offset = cut - s;
    }
    return pieces;
}

AutoCounterDisField::LocatedTile AutoCounterDisField::LocateTileNode(const Box& box, int& depth) const
{
    const int k = m_volume.childrenPerNode;
    const glm::vec3 slack = m_volume.voxelSize * s_boxSlack;
    glm::vec3 nodeMin = -m_volume.dimensions * 0.5f;
    glm::vec3 nodeMax = m_volume.dimensions * 0.5f;
    LocatedTile tile;
    depth = 0;
    for (int level = 0; level < m_volume.pyramidHeight; ++level)
    {
        bool found = false;
        const glm::vec3 mid = (nodeMin + nodeMax) * 0.5f;
        for (int j = 0; j < k && !found; ++j)
        {
            glm::vec3 childMin = nodeMin;
            glm::vec3 childMax = nodeMax;
            for (int axis = 0; axis < 3; ++axis)
            {
                if (axis == 2 && k != 8)
                    break;
                if ((j >> axis) & 1)
                    childMin[axis] = mid[axis];
                else
                    childMax[axis] = mid[axis];
            }
            if (glm::all(glm::lessThanEqual(childMin, box.first + slack)) &&
                glm::all(glm::greaterThanEqual(childMax, box.second - slack)))
            {
                tile.node = k * tile.node + 1 + j;
                depth = level + 1;
                nodeMin = childMin;
                nodeMax = childMax;
                found = true;
            }
        }
        if (!found)
            break;
    }
    const glm::vec3 levelScale = glm::pow(LevelFactor(), glm::vec3(float(m_volume.pyramidHeight - depth)));
    tile.relativeMin = (box.first - nodeMin) / levelScale;
    tile.relativeMax = (box.second - nodeMin) / levelScale;
    return tile;
}

void AutoCounterDisField::ToParentNode(LocatedTile& tile) const
{
    const int k = m_volume.childrenPerNode;
    if (tile.node <= 0 || k <= 0)
        return;
    const int j = (tile.node - 1) % k;
    const glm::vec3 extent = m_volume.dimensions * std::exp2(-float(m_volume.pyramidHeight));
    if (k == 4)
    {
        const glm::vec3 offset(extent.x * float(j % 2), extent.y * float(j / 2), 0.0f);
        const glm::vec3 halve(0.5f, 0.5f, 1.0f);
        tile.relativeMin = (tile.relativeMin + offset) * halve;
        tile.relativeMax = (tile.relativeMax + offset) * halve;
    }
    else
    {
        const glm::vec3 offset = extent * glm::vec3(float(j % 2), float((j / 2) % 2), float(j / 4));
        tile.relativeMin = (tile.relativeMin + offset) * 0.5f;
        tile.relativeMax = (tile.relativeMax + offset) * 0.5f;
    }
    tile.node = (tile.node - 1) / k;
}

std::vector<AutoCounterDisField::Tile> AutoCounterDisField::PlanTiles(bool lowResolution) const
{
    std::vector<Tile> tiles;
    const AutoCountVolume& v = m_volume;
    if (!m_kernelUsable)
    {
        LogMessage(LogError, "Automatic counting: the kernel \"autoCountKernel\" is below one voxel; nothing is counted.");
        return tiles;
    }
    const bool shapeUsable = Finite(v.voxelSize) && glm::all(glm::greaterThan(v.voxelSize, glm::vec3(0.0f))) &&
                             Finite(v.dimensions) && glm::all(glm::greaterThan(v.dimensions, glm::vec3(0.0f))) &&
                             glm::all(glm::greaterThan(v.blockSize, glm::ivec3(0))) && v.pyramidHeight >= 0 &&
                             v.pyramidHeight < 31 && (v.childrenPerNode == 8 || v.childrenPerNode == 4) &&
                             v.node != nullptr;
    if (!shapeUsable)
    {
        LogMessage(LogError, "Automatic counting: the project's octree cannot be read; nothing is counted.");
        return tiles;
    }
    const glm::vec3 half = v.dimensions * 0.5f;
    const Box& region = m_state->region;
    const glm::vec3 low = glm::max(region.first, -half);
    const glm::vec3 high = glm::min(region.second, half);
    if (!Finite(low) || !Finite(high) || !glm::all(glm::lessThan(low, high)))
    {
        LogMessage(LogWarning, "Automatic counting: the region lies outside the volume; nothing is counted.");
        return tiles;
    }

    const glm::vec3 perVoxel = 1.0f / v.voxelSize;
    const glm::ivec3 voxels = glm::ivec3(glm::round(v.dimensions * perVoxel));
    const glm::ivec3 start = glm::clamp(glm::ivec3((half + low) * perVoxel), glm::ivec3(0), voxels);
    const glm::ivec3 count = glm::min(glm::ivec3((high - low) * perVoxel), voxels - start);
    std::vector<std::pair<int, int>> cuts[3];
    for (int axis = 0; axis < 3; ++axis)
        cuts[axis] = CutAxis(start[axis], count[axis], v.blockSize[axis]);

    const glm::vec3 factor = LevelFactor();
    for (const auto& [x0, x1] : cuts[0])
        for (const auto& [y0, y1] : cuts[1])
            for (const auto& [z0, z1] : cuts[2])
            {
                Tile tile;
                tile.first = glm::ivec3(x0, y0, z0);
                tile.end = glm::ivec3(x1, y1, z1);
                const Box box(glm::vec3(tile.first) * v.voxelSize - half, glm::vec3(tile.end) * v.voxelSize - half);
                tile.centre = (box.first + box.second) * 0.5f;

                LocatedTile located = LocateTileNode(box, tile.depth);
                VoxelGrid* grid = v.node(located.node);
                while (tile.depth > 0 && (lowResolution || grid == nullptr || !grid->IsLoaded()))
                {
                    --tile.depth;
                    ToParentNode(located);
                    grid = v.node(located.node);
                }
                tile.node = located.node;
                if (grid == nullptr || !grid->IsLoaded())
                {
                    LogMessage(LogWarning,
                               "Automatic counting: no block holding voxels %d..%d, %d..%d, %d..%d is on the GPU; "
                               "they are not counted.",
                               x0, x1, y0, y1, z0, z1);
                    continue;
                }
                tile.grid = grid;
                const glm::ivec3 m0 = glm::ivec3(glm::round(located.relativeMin * perVoxel));
                const glm::ivec3 m1 = glm::ivec3(glm::round(located.relativeMax * perVoxel));
                tile.regionMin = m0;
                // Multiples of 4 for the 4 x 4 x 4 work groups, within the tile limit.
                tile.regionSize = glm::min(((m1 - m0) + 3) & ~3, glm::ivec3(kMaxTileVoxels));
                if (!glm::all(glm::greaterThan(tile.regionSize, glm::ivec3(0))))
                    continue;
                tile.scale = glm::pow(factor, glm::vec3(float(v.pyramidHeight - tile.depth)));
                tiles.push_back(tile);
            }
    return tiles;
}

void AutoCounterDisField::Run()
{
    State& state = *m_state;
    if (m_asynchronous)
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.candidates.clear();
        state.tilesFinished = 0;
        state.tilesStarted = 0;
        state.tileCount = 0;
    }
    const bool lowResolution = ConfigManager::GetBoolVariable("autoCountUseLowRes");
    // Every tile is counted before the first job is queued.
    const std::vector<Tile> tiles = PlanTiles(lowResolution);

    if (!m_asynchronous)
    {
        for (const Tile& tile : tiles)
        {
            std::shared_ptr<VoxelGrid> output;
            std::shared_ptr<Raster> field = state.Filter(tile, output);
            if (field == nullptr)
                continue;
            state.climber.Setup(output, field, tile.centre, tile.scale);
            const std::vector<glm::vec3> points = state.climber.Run();
            if (state.store != nullptr)
                state.store->InsertTempPoints(points, state.region);
        }
        state.climber.Setup(nullptr, nullptr, glm::vec3(0.0f), glm::vec3(0.0f));
        if (state.store != nullptr)
        {
            state.store->SetDrawTempPoints(true);
            state.store->SetDrawLastTempPoints(true);
        }
        return;
    }

    state.tileCount = static_cast<int32_t>(tiles.size());
    if (tiles.empty())
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.FinishAsync(m_state);
        return;
    }
    for (const Tile& tile : tiles)
    {
        std::shared_ptr<State> shared = m_state;
        state.tasks->PushMainThreadJob(new MainThreadJob([shared, tile] {
            if (shared->dropped)
                return;
            std::shared_ptr<VoxelGrid> output;
            std::shared_ptr<Raster> field = shared->Filter(tile, output);
            shared->convolution.ReleaseInputs();
            shared->distance.ReleaseInputs();
            // The climb reads the CPU copy only; the GPU grids stay on this thread.
            Raster climbed = field != nullptr ? *field : Raster();
            output.reset();
            shared->tasks->PushBack(new Task([shared, climbed, tile](Task::OnComplete&) {
                ++shared->tilesStarted;
                const std::vector<glm::vec3> points =
                    shared->dropped ? std::vector<glm::vec3>() : shared->climber.ClimbOnCpu(climbed, tile.centre, tile.scale);
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->candidates.insert(shared->candidates.end(), points.begin(), points.end());
                if (++shared->tilesFinished == shared->tileCount && !shared->dropped)
                    shared->FinishAsync(shared);
            }));
        }));
    }
}

float AutoCounterDisField::GetProgress()
{
    const int32_t count = m_state->tileCount;
    // A run without tiles is over as soon as it starts.
    if (count <= 0)
        return 1.0f;
    return 0.2f * static_cast<float>(m_state->tilesStarted) / static_cast<float>(count) +
           0.8f * m_state->climber.GetProgress();
}
