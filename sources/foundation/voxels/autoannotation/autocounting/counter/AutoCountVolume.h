#pragma once

#include <glm/vec3.hpp>

#include <functional>
#include <memory>

class CountingPointManager;
class OctreeDriver;
class ROIManager;
class VoxelGrid;

namespace ProjectIO
{
class Project;
}

// What an automatic count reads of the volume project that starts it: the shape of
// its octree, its node textures, its region of interest and its counting store.
struct AutoCountVolume
{
    glm::ivec3 blockSize{0};
    // Physical size: voxel count times voxel size.
    glm::vec3 dimensions{0.0f};
    glm::vec3 voxelSize{1.0f};
    int pyramidHeight = 0;
    // 8 for an octree, 4 for a quadtree (z is not split).
    int childrenPerNode = 8;
    // World coordinates, the volume centred on the origin; all zeros for the whole volume.
    glm::vec3 regionMin{0.0f};
    glm::vec3 regionMax{0.0f};
    // The node's texture, breadth-first numbering; null for an index outside the tree.
    std::function<VoxelGrid*(int)> node;
    std::shared_ptr<CountingPointManager> store;
};

// The volume of an opened project: its container, octree driver and region store.
AutoCountVolume MakeAutoCountVolume(ProjectIO::Project project, OctreeDriver& octree, const ROIManager& regions,
                                    std::shared_ptr<CountingPointManager> store);
