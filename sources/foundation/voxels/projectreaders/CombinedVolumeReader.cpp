#include "foundation/voxels/projectreaders/CombinedVolumeReader.h"

#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "misc/MemoryStatus.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/ProjectOpening.h"
#include "projects/TransformationVolumePlacement.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/logging/Logging.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The drivers only sample: of the application they need the video memory figure.
class SamplingHost final : public IOctreeHost
{
public:
    glm::vec3 GetHeadPosition() const override { return glm::vec3(0.0f); }
    std::array<int, 4> QueryFreeVideoMemory() override { return Platform::VideoMemoryQuery::Default().QueryFreeKiB(); }
    bool IsTabletEnabled() const override { return false; }
    void AddWireBox(bool, const OctreeBox&, const glm::ivec4&) override {}
};

bool IsReadable(const ProjectIO::Project& project)
{
    if (project.IsEmpty())
        return false;
    const ProjectIO::ProjectStatus status = project.GetStatus();
    return status == ProjectIO::PS_VALID || status == ProjectIO::PS_CONVERSION_DONE;
}

bool IsUsableVoxelSize(const glm::vec3& size)
{
    return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f && std::isfinite(size.x + size.y + size.z);
}

// Voxels along one axis of the grid, truncated toward zero and kept within an int.
int GridExtent(double voxels)
{
    if (!(voxels > 0.0))
        return 0;
    return static_cast<int>(std::min(voxels, static_cast<double>(INT_MAX)));
}

void WriteLarger(uint8_t* sample, int sampleBytes, uint32_t value)
{
    switch (sampleBytes)
    {
    case 1: *sample = std::max<uint8_t>(*sample, static_cast<uint8_t>(value)); return;
    case 2: {
        uint16_t current;
        std::memcpy(&current, sample, 2);
        current = std::max<uint16_t>(current, static_cast<uint16_t>(value));
        std::memcpy(sample, &current, 2);
        return;
    }
    case 4: {
        uint32_t current;
        std::memcpy(&current, sample, 4);
        current = std::max(current, value);
        std::memcpy(sample, &current, 4);
        return;
    }
    }
}
} // namespace

// One of the two projects as the reader samples it, placed as it stood when the
// reader was built.
struct CombinedVolumeReader::Source
{
    Source(ProjectIO::Project handle, const UserCoordinateFrameTransformation& placedAs)
        : project(std::move(handle)), transformation(placedAs), placement(transformation),
          worldToLocal(transformation.GetCorrectedInverseTransform()), box(transformation.GetBoundingBox()),
          voxelSize(project.GetVoxelSize()), frameCount(project.GetFrameCount()),
          channelCount(static_cast<int>(project.GetChannelCount())), dataType(project.GetDataType())
    {
    }

    // Half-open, as the voxels are: a grid point on the minimum face samples the
    // first voxel, one on the maximum face lies beyond the last.
    bool Contains(const glm::vec3& local) const
    {
        return glm::all(glm::greaterThanEqual(local, box.min)) && glm::all(glm::lessThan(local, box.max));
    }

    // The diagonal of the box in the project's own voxels.
    float Diagonal() const { return glm::length((box.max - box.min) / voxelSize); }

    ProjectIO::Project project;
    UserCoordinateFrameTransformation transformation;
    TransformationVolumePlacement placement;
    SamplingHost host;
    // Declared after what it points at, so that it goes first.
    OctreeDriver driver;
    glm::mat4 worldToLocal;
    TransformationBox box;
    glm::vec3 voxelSize;
    int frameCount;
    int channelCount;
    ProjectIO::DataType dataType;
};

CombinedVolumeReader::CombinedVolumeReader(Core* core)
{
    VoxelProject* projects[2] = {core ? BaseProject::ToVoxelProject(core->GetProject()) : nullptr,
                                 core ? core->GetAttachedProject() : nullptr};
    if (!projects[0] || !projects[1])
    {
        LogMessage(LogWarning, "Combining projects needs a current and an attached volume project; none is read.");
        return;
    }

    std::array<std::unique_ptr<Source>, 2> sources;
    glm::vec3 worldMin(std::numeric_limits<float>::max());
    glm::vec3 worldMax(-std::numeric_limits<float>::max());
    float magnitude = 0.0f;
    for (int p = 0; p < 2; ++p)
    {
        const boost::filesystem::path& path = projects[p]->GetPathToProjectFile();
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        const auto* transformation =
            dynamic_cast<const UserCoordinateFrameTransformation*>(projects[p]->GetTransformation());
        if (!IsReadable(project) || !transformation)
        {
            LogMessage(LogError, "The project \"%s\" could not be opened for combining.", path.string().c_str());
            ZVLOG_LOCATION();
            return;
        }
        auto source = std::make_unique<Source>(project, *transformation);
        if (!IsUsableVoxelSize(source->voxelSize))
        {
            LogMessage(LogError, "The project \"%s\" has no usable voxel size (%g, %g, %g); it is not combined.",
                       path.string().c_str(), source->voxelSize.x, source->voxelSize.y, source->voxelSize.z);
            ZVLOG_LOCATION();
            return;
        }
        if (!source->driver.Init(project, &source->placement, nullptr, nullptr, &source->host, false))
        {
            LogMessage(LogError, "The project \"%s\" could not be sampled for combining.", path.string().c_str());
            ZVLOG_LOCATION();
            return;
        }

        // The common box holds every corner of both boxes as they stand in the room.
        const TransformationBox& box = source->box;
        for (int corner = 0; corner < 8; ++corner)
        {
            const glm::vec3 local(corner & 1 ? box.min.x : box.max.x, corner & 2 ? box.min.y : box.max.y,
                                  corner & 4 ? box.min.z : box.max.z);
            const glm::vec3 world = source->transformation.TransformPointToWorld(local);
            worldMin = glm::min(worldMin, world);
            worldMax = glm::max(worldMax, world);
        }
        magnitude = std::max(magnitude, source->Diagonal());
        sources[size_t(p)] = std::move(source);
    }

    m_sources = std::move(sources);
    m_worldMin = worldMin;
    m_worldMax = worldMax;
    m_magnitude = magnitude;
    const glm::vec3 extent = glm::abs(m_worldMin - m_worldMax);
    const float length = glm::length(extent);
    m_direction = length > 0.0f ? extent / length : glm::vec3(0.0f);
    UpdateStep();

    // The projects' block caches get a share of the memory while the reader samples them.
    const uint64_t budget = GetMemoryStatus().freePhysical / 6;
    for (const auto& source : m_sources)
        source->project.GetReserver().SetLimit(budget);
}

CombinedVolumeReader::~CombinedVolumeReader()
{
    if (!IsOpen())
        return;
    const uint64_t budget = GetMemoryStatus().totalPhysical / 4;
    for (const auto& source : m_sources)
        source->project.GetReserver().SetLimit(budget);
    // The attached project's driver and handle go first.
    m_sources[1].reset();
    m_sources[0].reset();
}

void CombinedVolumeReader::UpdateStep()
{
    // Every axis gets the same step: the common box's diagonal over the magnitude.
    m_step = (m_worldMax - m_worldMin) / (m_magnitude * m_direction);
}

int CombinedVolumeReader::ChannelCount() const
{
    if (!IsOpen())
        return 0;
    const int current = m_sources[0]->channelCount;
    const int attached = m_sources[1]->channelCount;
    return m_stitch ? std::max(current, attached) : current + attached;
}

ProjectIO::DataType CombinedVolumeReader::SampleType() const
{
    if (!IsOpen())
        return ProjectIO::UINT8;
    return std::max(m_sources[0]->dataType, m_sources[1]->dataType);
}

glm::ivec3 CombinedVolumeReader::GetSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const glm::dvec3 voxels = double(m_magnitude) * glm::dvec3(m_direction);
    return glm::ivec3(GridExtent(voxels.x), GridExtent(voxels.y), GridExtent(voxels.z));
}

int CombinedVolumeReader::GetFrameCount()
{
    return IsOpen() ? std::max(m_sources[0]->frameCount, m_sources[1]->frameCount) : 0;
}

ProjectIO::DataType CombinedVolumeReader::GetDataType()
{
    return SampleType();
}

ProjectIO::Channels CombinedVolumeReader::GetChannelsCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<ProjectIO::Channels>(ChannelCount());
}

float CombinedVolumeReader::GetSampleMagnitude()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_magnitude;
}

void CombinedVolumeReader::SetSampleMagnitude(float magnitude)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!(magnitude >= 0.0f) || !std::isfinite(magnitude))
    {
        LogMessage(LogWarning, "A sample magnitude of %g is not a number of grid steps; it stays %g.", magnitude,
                   m_magnitude);
        return;
    }
    m_magnitude = magnitude;
    UpdateStep();
}

void CombinedVolumeReader::SetStitchMode(bool stitch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stitch = stitch;
}

Raster CombinedVolumeReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsOpen())
    {
        LogMessage(LogError, "The combined reader has no projects; block not read.");
        ZVLOG_LOCATION();
        return Raster();
    }
    const int channels = ChannelCount();
    if (channels > 4)
    {
        LogMessage(LogError, "%d channels do not fit one block (4 at most); combine fewer or stitch them.", channels);
        ZVLOG_LOCATION();
        return Raster();
    }
    if (glm::any(glm::lessThan(size, glm::ivec3(0))))
    {
        LogMessage(LogError, "A combined block of %d x %d x %d voxels can not be read.", size.x, size.y, size.z);
        ZVLOG_LOCATION();
        return Raster();
    }
    const int frames = std::max(m_sources[0]->frameCount, m_sources[1]->frameCount);
    if (frame < 0 || frame >= frames)
    {
        LogMessage(LogError, "The combined projects have no frame %d (%d frames).", frame, frames);
        ZVLOG_LOCATION();
        return Raster();
    }

    const ProjectIO::DataType type = SampleType();
    Raster result = Raster::ConstructEmpty(RasterTypes::Compose(type, channels), size);
    if (type == ProjectIO::HALF_FLOAT || type == ProjectIO::FLOAT)
    {
        if (!m_warnedFloat)
            LogMessage(LogWarning, "Projects of floating-point samples are not resampled; their blocks stay zero.");
        m_warnedFloat = true;
        return result;
    }
    if (!result.Valid())
        return result;

    const int sampleBytes = RasterTypes::SampleBytes(type);
    const size_t voxelBytes = static_cast<size_t>(result.GetBytesPerVoxel());
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            uint8_t* row = result.GetScanLinePtr(y, z, true);
            for (int x = 0; x < size.x; ++x)
            {
                // The grid point is the voxel's corner.
                const glm::vec3 world = m_worldMin + (glm::vec3(offset) + glm::vec3(x, y, z)) * m_step;
                uint8_t* voxel = row + static_cast<size_t>(x) * voxelBytes;
                int firstChannel = 0;
                for (const auto& source : m_sources)
                {
                    const glm::vec3 local(source->worldToLocal * glm::vec4(world, 1.0f));
                    if (source->Contains(local))
                    {
                        // A project shorter than the other shows its last frame after its end.
                        const int sourceFrame = std::min(frame, source->frameCount - 1);
                        const glm::vec3 position = local / source->voxelSize;
                        for (int k = 0; k < source->channelCount; ++k)
                        {
                            const int channel = m_stitch ? k : firstChannel + k;
                            const auto value =
                                static_cast<uint32_t>(source->driver.GetValueAtPosition(sourceFrame, k, position));
                            WriteLarger(voxel + static_cast<size_t>(channel) * sampleBytes, sampleBytes, value);
                        }
                    }
                    firstChannel += source->channelCount;
                }
            }
        }
    return result;
}

DataProvider GetCombinedDataProvider(Core* core)
{
    return DataProvider(std::make_shared<CombinedVolumeReader>(core));
}
