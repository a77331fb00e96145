#include "foundation/voxels/projectreaders/ProjectExtractorReader.h"

#include "core/Core.h"
#include "foundation/roimanager/IRegionBox.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/RasterTypeTable.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/logging/Logging.h"

#include <glm/common.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// The region store stands in the project's region slot; the reader needs its box.
const IRegionBox* FindRegionBox(BaseProject* project)
{
    return project ? dynamic_cast<const IRegionBox*>(project->GetManager(ProjectManagerSlot::ROI)) : nullptr;
}

// A whole number of voxels that fits an int, or false.
bool ToVoxels(double value, int& voxels)
{
    if (!std::isfinite(value) || value < double(INT_MIN) || value > double(INT_MAX))
        return false;
    voxels = static_cast<int>(value);
    return true;
}

// The listed channels, in their order, as one raster.
Raster PickChannels(const Raster& block, const std::vector<int>& channels)
{
    std::vector<Raster> parts;
    for (size_t i = 0; i < channels.size() && i < 4; ++i)
        parts.push_back(block.ExtractChannel(channels[i]));
    switch (parts.size())
    {
    case 1: return parts[0];
    case 2: return Raster::Combine(parts[0], parts[1]);
    case 3: return Raster::Combine(parts[0], parts[1], parts[2]);
    case 4: return Raster::Combine(parts[0], parts[1], parts[2], parts[3]);
    }
    return block;
}

// Whether the list names every channel in its stored order.
bool IsEveryChannelInOrder(const std::vector<int>& channels, int count)
{
    if (static_cast<int>(channels.size()) != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (channels[size_t(i)] != i)
            return false;
    return true;
}
} // namespace

ProjectExtractorReader::ProjectExtractorReader(Core* core)
{
    BaseProject* project = core ? core->GetProject() : nullptr;
    VoxelProject* volume = BaseProject::ToVoxelProject(project);
    if (!volume || !volume->IsOpen())
    {
        LogMessage(LogWarning, "Extracting a region needs an open volume project; none is read.");
        return;
    }
    m_sourceProject = project;
    m_project = volume->GetProjectFile();
    m_channelCount = static_cast<int>(m_project.GetChannelCount());
    m_voxelSize = m_project.GetVoxelSize();
}

ProjectExtractorReader::~ProjectExtractorReader() = default;

void ProjectExtractorReader::WarnOnce(const char* what)
{
    if (!m_warned.exchange(true))
        LogMessage(LogWarning, "The region can not be extracted: %s.", what);
}

bool ProjectExtractorReader::GetRegion(glm::ivec3& size, glm::ivec3& start)
{
    if (m_project.IsEmpty())
    {
        WarnOnce("no project");
        return false;
    }
    const IRegionBox* region = FindRegionBox(m_sourceProject);
    if (!region)
    {
        WarnOnce("the project holds no region");
        return false;
    }
    const glm::dvec3 voxel(m_voxelSize);
    if (!(voxel.x > 0.0 && voxel.y > 0.0 && voxel.z > 0.0) || !std::isfinite(voxel.x + voxel.y + voxel.z))
    {
        WarnOnce("the project has no usable voxel size");
        return false;
    }
    const glm::dvec3 dimensions = glm::dvec3(region->GetROIDimensions()) / voxel;
    const glm::dvec3 corner =
        glm::dvec3(m_project.GetProjectDimensions()) / voxel * 0.5 + glm::dvec3(region->GetMin()) / voxel;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!ToVoxels(std::ceil(dimensions[axis]), size[axis]) || !ToVoxels(corner[axis], start[axis]))
        {
            WarnOnce("the region box is not a box of voxels");
            return false;
        }
    }
    if (glm::any(glm::lessThanEqual(size, glm::ivec3(0))))
    {
        WarnOnce("the region box is empty");
        return false;
    }
    return true;
}

glm::ivec3 ProjectExtractorReader::GetSize()
{
    glm::ivec3 size(0);
    glm::ivec3 start(0);
    return GetRegion(size, start) ? size : glm::ivec3(0);
}

int ProjectExtractorReader::GetFrameCount()
{
    return m_project.IsEmpty() ? 0 : m_project.GetFrameCount();
}

ProjectIO::DataType ProjectExtractorReader::GetDataType()
{
    return m_project.IsEmpty() ? ProjectIO::UINT8 : m_project.GetDataType();
}

ProjectIO::Channels ProjectExtractorReader::GetChannelsCount()
{
    const std::vector<int>& channels = m_includedChannels;
    const int count = channels.empty() ? m_channelCount : std::min(static_cast<int>(channels.size()), 4);
    return static_cast<ProjectIO::Channels>(count);
}

Raster ProjectExtractorReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    glm::ivec3 regionSize(0);
    glm::ivec3 regionStart(0);
    if (!GetRegion(regionSize, regionStart))
        return Raster();
    if (glm::any(glm::lessThan(size, glm::ivec3(0))))
    {
        LogMessage(LogError, "A region block of %d x %d x %d voxels can not be read.", size.x, size.y, size.z);
        ZVLOG_LOCATION();
        return Raster();
    }
    if (frame < 0 || frame >= m_project.GetFrameCount())
    {
        LogMessage(LogError, "The project has no frame %d (%d frames); the region block is not read.", frame,
                   m_project.GetFrameCount());
        ZVLOG_LOCATION();
        return Raster();
    }
    const std::vector<int> channels = m_includedChannels;
    for (int channel : channels)
    {
        if (channel < 0 || channel >= m_channelCount)
        {
            LogMessage(LogError, "Channel %d of a project of %d channels can not be extracted.", channel,
                       m_channelCount);
            ZVLOG_LOCATION();
            return Raster();
        }
    }

    // Only the part of the block inside the region is read: the voxels around the
    // region stay out of what it exports.
    const int level = m_project.GetPyramidHeight();
    const glm::i64vec3 low = glm::max(glm::i64vec3(offset), glm::i64vec3(0));
    const glm::i64vec3 high = glm::min(glm::i64vec3(offset) + glm::i64vec3(size), glm::i64vec3(regionSize));
    Raster block;
    const glm::i64vec3 start = glm::i64vec3(regionStart) + glm::i64vec3(offset);
    if (low == glm::i64vec3(offset) && high == glm::i64vec3(offset) + glm::i64vec3(size))
    {
        block = GetCustomBlock(m_project, frame, level, glm::vec3(start), glm::vec3(size));
    }
    else
    {
        const Raster::DataType type =
            ProjectIO::DataTypeAndChannelToRasterType(m_project.GetDataType(), m_project.GetChannelCount());
        block = Raster::ConstructEmpty(type, size);
        if (glm::all(glm::lessThan(low, high)))
        {
            const Raster part = GetCustomBlock(m_project, frame, level, glm::vec3(start + low - glm::i64vec3(offset)),
                                               glm::vec3(high - low));
            if (part.Valid())
                block.Place(part, glm::ivec3(low - glm::i64vec3(offset)));
        }
    }

    if (channels.empty() || IsEveryChannelInOrder(channels, m_channelCount) || !block.Valid())
        return block;
    return PickChannels(block, channels);
}

DataProvider GetProjectExtractorDataProvider(Core* core)
{
    return DataProvider(std::make_shared<ProjectExtractorReader>(core));
}
