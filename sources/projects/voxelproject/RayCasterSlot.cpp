#include "projects/voxelproject/RayCasterSlot.h"

#include "foundation/raycaster/RayCaster.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/RasterTypeTable.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"

RayCasterSlot::RayCasterSlot(VoxelProject& project) : m_project(project)
{
    m_rayCaster = std::make_unique<RayCaster>(this);
}

RayCasterSlot::~RayCasterSlot() = default;

void RayCasterSlot::InjectDB(ProjectIO::DBAccessor& /*db*/)
{
}

void RayCasterSlot::Update(float /*seconds*/, GeometryRenderer& /*front*/, BaseProject& /*project*/)
{
}

bool RayCasterSlot::HasGraphics() const
{
    // A project without a host draws, as the project's own renderers do.
    return m_project.GetHost() == nullptr || m_project.GetHost()->HasGraphics();
}

bool RayCasterSlot::GetVolume(RayCasterVolume& volume)
{
    if (!m_project.IsOpen())
        return false;
    ProjectIO::Project file = m_project.GetProjectFile();
    volume.voxelSize = file.GetVoxelSize();
    volume.stackSize = m_project.GetStackSize();
    volume.unit = file.GetVoxelUnit();
    volume.medianFilterSize = file.GetMedianFilterSize();
    volume.pyramidHeight = file.GetPyramidHeight();
    volume.voxelType = ProjectIO::DataTypeAndChannelToRasterType(file.GetDataType(), file.GetChannelCount());
    return static_cast<int>(volume.voxelType) >= 0;
}

Raster RayCasterSlot::ReadRegion(int level, const glm::vec3& origin, const glm::vec3& size)
{
    if (!m_project.IsOpen())
        return Raster();
    return GetCustomBlock(m_project.GetProjectFile(), 0, level, origin, size, true);
}

bool RayCasterSlot::GetLaunchFrame(RayCasterLaunchFrame& frame)
{
    const ITransformation* transformation = m_project.GetTransformation();
    if (transformation == nullptr)
        return false;
    const TransformationBox box = transformation->GetBoundingBox();
    frame.boundsMin = box.min;
    frame.boundsMax = box.max;
    frame.dimensions = transformation->GetDimensions();
    frame.scale = transformation->GetScale();
    frame.rotation = transformation->GetRotation();
    frame.correctedInverse = transformation->GetCorrectedInverseTransform();
    return true;
}
