#pragma once

#include "foundation/meshset/Frustum.h"
#include "foundation/voxels/octree/DrawListEntry.h"
#include "foundation/voxels/octree/OctreeTree.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// The view as one frame's traversal saw it: what decides whether a node is wanted.
struct OctreeView
{
    static constexpr int kCutPlaneSlots = 10;

    Frustum frustum;
    glm::vec3 headInVolume{0.0f};
    glm::ivec3 blockSize{1};
    float pixelsPerRadian = 1.0f;
    float blockStop = 0.0f;
    int resolutionMode = 0;
    bool forceHighRes = false;
    bool roiActive = false;
    glm::vec3 roiMin{0.0f};
    glm::vec3 roiMax{0.0f};
    int cutPlaneCount = 0;
    std::array<glm::vec4, kCutPlaneSlots> cutPlanes{};

    // Voxels per radian the box offers seen from the head; 0 with the head inside.
    float ScreenResolution(const OctreeBox& box) const;
    bool IsBehindCutPlane(const OctreeBox& box) const;
    bool MeetsRoi(const OctreeBox& box) const;
    bool IsNodeWanted(const OctreeBox& box) const;
    // The box's voxels are coarser than the display's pixels (scaled by the
    // "blockStop" ratio) seen from the head: its children would show more.
    bool NeedsFinerDetail(const OctreeBox& box) const;
};

// The part of the driver that the project's loader threads reach through the
// still-wanted predicates. Predicates keep it alive, so a request that outlives
// the driver or a re-initialisation still reads valid memory.
class OctreeViewState
{
public:
    explicit OctreeViewState(size_t nodeCount);

    void Publish(const OctreeView& view);
    OctreeView GetView() const;

    // Mirrors of the grids' "holds data" for the high-resolution check.
    void SetGridLoaded(size_t node, bool loaded);
    bool IsGridLoaded(size_t node) const;

    // Asked by a loader thread before it reads the block of node with this
    // parent box; a no counts the request as no longer missing.
    bool StillWanted(int node, const OctreeBox& parentBox);

    std::atomic<int> missingBlocks{0};

    std::mutex drawListMutex;
    std::vector<DrawListEntry> drawList;
    std::set<int> drawnNodes;

private:
    mutable std::mutex m_viewMutex;
    OctreeView m_view;
    size_t m_nodeCount;
    std::unique_ptr<std::atomic<bool>[]> m_gridLoaded;
};
