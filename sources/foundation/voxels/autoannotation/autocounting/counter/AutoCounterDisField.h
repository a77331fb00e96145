#pragma once

#include "foundation/voxels/autoannotation/autocounting/counter/AutoCountVolume.h"
#include "foundation/voxels/autoannotation/autocounting/counter/IAutoAnnotator.h"

#include <glm/vec3.hpp>

#include <memory>
#include <utility>
#include <vector>

class TaskManager;
class VoxelGrid;

// Counts objects of about the size "autoCountKernel" inside the region of interest:
// the region is cut into tiles of at most 256 voxels that follow the octree's
// blocks, each tile is smoothed and turned into a distance field on the GPU from the
// octree node that holds it, the field's local maxima are climbed to and merged, and
// the merged points go to the counting store as temporary points.
//
// Asynchronous runs queue one frame-thread job per tile on the task manager; each
// job hands its field to a worker that climbs it, and the worker that finishes the
// last tile merges everything and posts the hand-over back to the frame thread.
// Jobs and tasks share the run's state, so the counter may be dropped at any time:
// what is still queued then does nothing.
class AutoCounterDisField final : public IAutoAnnotator
{
public:
    static constexpr int kMaxTileVoxels = 256;

    using Box = std::pair<glm::vec3, glm::vec3>;

    // A tile box placed in an octree node: the box minus the node's minimum corner,
    // divided by the node's level scale.
    struct LocatedTile
    {
        int node = 0;
        glm::vec3 relativeMin{0.0f};
        glm::vec3 relativeMax{0.0f};
    };

    // One tile as the GPU passes read it.
    struct Tile
    {
        // Full-resolution voxels [first, end) of the volume.
        glm::ivec3 first{0};
        glm::ivec3 end{0};
        int node = 0;
        int depth = 0;
        VoxelGrid* grid = nullptr;
        // Voxels of the node's block.
        glm::ivec3 regionMin{0};
        glm::ivec3 regionSize{0};
        glm::vec3 scale{1.0f};
        glm::vec3 centre{0.0f};
    };

    // threshold: normalised intensity; asynchronous: the normal, background mode.
    AutoCounterDisField(AutoCountVolume volume, TaskManager* tasks, float threshold, bool asynchronous);
    ~AutoCounterDisField() override;

    AutoCounterDisField(const AutoCounterDisField&) = delete;
    AutoCounterDisField& operator=(const AutoCounterDisField&) = delete;

    // On the caller's thread; the synchronous mode needs the OpenGL context.
    void Run() override;
    // Any thread.
    float GetProgress() override;

    LocatedTile LocateTileNode(const Box& box, int& depth) const;
    void ToParentNode(LocatedTile& tile) const;

    // The tiles of the region with the nodes that hold them; empty for a region that
    // leaves the volume or a kernel below one voxel (both logged).
    std::vector<Tile> PlanTiles(bool lowResolution) const;

    // [first, end) pieces of one axis of n voxels from voxel s: at most L = min(n,
    // 256) long, cut so that a piece that crosses blocks of size b ends at a block
    // boundary.
    static std::vector<std::pair<int, int>> CutAxis(int s, int n, int b);

private:
    struct State;

    glm::vec3 LevelFactor() const;

    AutoCountVolume m_volume;
    glm::vec3 m_kernelExtent{1.0f};
    bool m_kernelUsable = true;
    bool m_asynchronous;
    std::shared_ptr<State> m_state;
};
