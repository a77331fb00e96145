#include "labviewfacade/VoxelIndices.h"

#include "foundation/roimanager/IRegionBox.h"
#include "projectfileio/metadata/CoordinateFrame.h"

#include <glm/common.hpp>

namespace VoxelIndices
{
namespace
{
ProjectIO::CoordinateFrame Frame(const glm::vec3& voxelSize, const glm::vec3& extent)
{
    return ProjectIO::CoordinateFrame(voxelSize, extent / voxelSize);
}
} // namespace

glm::vec3 ToProjectSpace(const glm::ivec3& voxel, const glm::vec3& voxelSize, const glm::vec3& extent)
{
    ProjectIO::CoordinateFrame frame = Frame(voxelSize, extent);
    frame.SetOrigin(ProjectIO::CoordinateFrame::BottomLeft);
    frame.SetUnits(ProjectIO::CoordinateFrame::Voxels);
    return frame.FromCustomFrame(glm::vec3(voxel), ProjectIO::CoordinateFrame::Center,
                                 ProjectIO::CoordinateFrame::PhysicalUnits);
}

glm::ivec3 FromProjectSpace(const glm::vec3& point, const glm::vec3& voxelSize, const glm::vec3& extent)
{
    const ProjectIO::CoordinateFrame frame = Frame(voxelSize, extent);
    const glm::vec3 voxel =
        frame.FromCustomFrame(point, ProjectIO::CoordinateFrame::BottomLeft, ProjectIO::CoordinateFrame::Voxels);
    return glm::ivec3(glm::round(voxel));
}

void SetRegion(IRegionBox& region, const glm::ivec3& a, const glm::ivec3& b, const glm::vec3& voxelSize,
               const glm::vec3& extent)
{
    region.SetRoiBB(ToProjectSpace(glm::min(a, b), voxelSize, extent),
                    ToProjectSpace(glm::max(a, b), voxelSize, extent), true);
}
} // namespace VoxelIndices
