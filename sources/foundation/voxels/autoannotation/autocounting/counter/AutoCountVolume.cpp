#include "foundation/voxels/autoannotation/autocounting/counter/AutoCountVolume.h"

#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projectfileio/Project.h"

AutoCountVolume MakeAutoCountVolume(ProjectIO::Project project, OctreeDriver& octree, const ROIManager& regions,
                                    std::shared_ptr<CountingPointManager> store)
{
    AutoCountVolume volume;
    volume.blockSize = project.GetBlockSize();
    volume.dimensions = project.GetProjectDimensions();
    volume.voxelSize = project.GetVoxelSize();
    volume.pyramidHeight = project.GetPyramidHeight();
    volume.childrenPerNode = project.GetTreeK();
    volume.regionMin = regions.GetMin();
    volume.regionMax = regions.GetMax();
    OctreeDriver* driver = &octree;
    volume.node = [driver](int index) -> VoxelGrid* {
        if (index < 0 || index >= driver->GetNodeCount())
            return nullptr;
        return &driver->GetNodeByID(index);
    };
    volume.store = std::move(store);
    return volume;
}
