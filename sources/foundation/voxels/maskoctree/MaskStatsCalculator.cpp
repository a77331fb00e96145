#include "foundation/voxels/maskoctree/MaskStatsCalculator.h"

#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/MaskOctreeReader.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <boost/filesystem/operations.hpp>
#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// What the block step needs of one run: the box, the shared counters and the
// records gathered so far.
struct StatsWalk
{
    glm::vec3 corner{0.0f};
    glm::vec3 centre{0.0f};
    double voxelVolume = 0.0;
    int pyramidHeight = 0;
    bool octree = true;
    std::atomic<int32_t>& status;
    std::atomic<uint64_t>& processed;
    std::vector<MaskStatistics>& results;
};

// The samples of one raster type: their C++ type and the channels they carry.
enum class SampleKind
{
    UInt8,
    UInt16,
    UInt32,
    Float,
    Half,
    Unsupported,
};

SampleKind KindOf(Raster::DataType type, int& channels)
{
    const int t = static_cast<int>(type);
    if (t >= Raster::R8 && t <= Raster::RGBA32)
    {
        channels = t / 3 + 1;
        return t % 3 == 0 ? SampleKind::UInt8 : t % 3 == 1 ? SampleKind::UInt16 : SampleKind::UInt32;
    }
    if (t >= Raster::RF && t <= Raster::RGBAF)
    {
        channels = t - Raster::RF + 1;
        return SampleKind::Float;
    }
    if (t >= Raster::RHF && t <= Raster::RGBAHF)
    {
        channels = 0;
        return SampleKind::Half;
    }
    channels = 0;
    return SampleKind::Unsupported;
}

// The mask id at a voxel of the mask block; 0 without a block or outside it.
uint16_t MaskIdAt(const Raster& mask, const glm::ivec3& size, int x, int y, int z)
{
    if (x < 0 || y < 0 || z < 0 || x >= size.x || y >= size.y || z >= size.z)
        return 0;
    uint16_t id;
    std::memcpy(&id, mask.GetScanLinePtr(y, z, true) + 2 * static_cast<size_t>(x), sizeof(id));
    return id;
}

// The record of the id: the previous voxel's when it matches, else found or appended.
size_t RecordOf(std::vector<MaskStatistics>& results, size_t previous, uint16_t id)
{
    if (previous < results.size() && results[previous].maskId == id)
        return previous;
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i].maskId == id)
            return i;
    MaskStatistics record;
    record.maskId = id;
    results.push_back(record);
    return results.size() - 1;
}

void AddVoxel(MaskStatistics& record, double voxelVolume, const glm::dvec3& position, const double* values,
              int channels)
{
    record.voxelCount += 1;
    record.volume += voxelVolume;
    for (int a = 0; a < 3; ++a)
        record.positionSum[a] += position[a];
    if (channels == 0)
        return;
    record.channelCount = channels;
    if (record.voxelCount == 1)
    {
        for (int c = 0; c < 4; ++c)
        {
            const double v = c < channels ? values[c] : 0.0;
            record.channels[c] = ChannelStatistics{v, v, v, v, 0.0, 0.0};
        }
        return;
    }
    const double n = static_cast<double>(record.voxelCount);
    for (int c = 0; c < channels; ++c)
    {
        ChannelStatistics& s = record.channels[c];
        const double v = values[c];
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        s.sum += v;
        const double delta = v - s.mean;
        s.mean += delta / n;
        s.squaredDeviationSum += (v - s.mean) * delta;
    }
}

void Finish(std::vector<MaskStatistics>& results)
{
    for (MaskStatistics& record : results)
    {
        if (record.voxelCount == 0)
            continue;
        const double n = static_cast<double>(record.voxelCount);
        for (int a = 0; a < 3; ++a)
            record.centroid[a] = record.positionSum[a] / n;
        for (ChannelStatistics& s : record.channels)
            s.variance = record.voxelCount > 1 ? s.squaredDeviationSum / (n - 1.0) : 0.0;
    }
}

// Gathers the voxels of one image piece. Mask voxels are found from the piece's
// full-resolution positions, scaled down when the mask block is of a coarser level.
template <typename Sample>
bool Gather(StatsWalk& walk, const Raster& part, int channels, const Raster& mask, const glm::vec3& maskBase,
            const glm::vec3& maskScale, const glm::ivec3& extent, const glm::vec3& offset)
{
    const glm::ivec3 maskSize = mask.Valid() ? mask.GetSize() : glm::ivec3(0);
    const size_t stride = sizeof(Sample) * static_cast<size_t>(channels);
    const glm::ivec3 partSize = part.GetSize();
    const glm::ivec3 bounded = glm::min(extent, partSize);
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    size_t record = std::numeric_limits<size_t>::max();
    for (int z = 0; z < bounded.z; ++z)
        for (int y = 0; y < bounded.y; ++y)
        {
            if (walk.status.load(std::memory_order_relaxed) == Stopped)
                return false;
            const uint8_t* row = part.GetScanLinePtr(y, z, true);
            const int my = static_cast<int>(maskScale.y * (maskBase.y + static_cast<float>(y)));
            const int mz = static_cast<int>(maskScale.z * (maskBase.z + static_cast<float>(z)));
            const double py = static_cast<double>(offset.y) + y - walk.centre.y;
            const double pz = static_cast<double>(offset.z) + z - walk.centre.z;
            for (int x = 0; x < bounded.x; ++x)
            {
                for (int c = 0; c < channels; ++c)
                {
                    Sample v;
                    std::memcpy(&v, row + stride * static_cast<size_t>(x) + sizeof(Sample) * c, sizeof(v));
                    values[c] = static_cast<double>(v);
                }
                const int mx = static_cast<int>(maskScale.x * (maskBase.x + static_cast<float>(x)));
                const uint16_t id = mask.Valid() ? MaskIdAt(mask, maskSize, mx, my, mz) : 0;
                record = RecordOf(walk.results, record, id);
                const glm::dvec3 position(static_cast<double>(offset.x) + x - walk.centre.x, py, pz);
                AddVoxel(walk.results[record], walk.voxelVolume, position, values, channels);
                walk.processed.fetch_add(1, std::memory_order_relaxed);
            }
        }
    return true;
}

// Whether the experiment holds a record of the region.
bool IsRegionStored(ProjectIO::Project& project, const std::string& experiment, int regionId)
{
    std::string key;
    if (!ProjectIO::DBAccessor::ComposeKey(experiment, "roiMeta::" + std::to_string(regionId), key))
        return false;
    ROIManager::RoiMeta missing;
    missing.id = std::numeric_limits<int32_t>::min();
    return project.GetDBAccessor().Read(key, missing).id != missing.id;
}

bool MeasureBlock(StatsWalk& walk, MaskOctreeReader& masks, const PositionedBlock& block, const Raster& part,
                  glm::vec3 lo, glm::vec3 hi, glm::vec3 samplePoint)
{
    int level = walk.pyramidHeight;
    const auto [mask, maskOrigin] = masks.GetBlockByPoint(0, level, samplePoint);
    const int d = std::max(walk.pyramidHeight - level, 0);
    const float shrink = static_cast<float>(std::ldexp(1.0, -d));
    const glm::vec3 maskScale(shrink, shrink, walk.octree ? shrink : 1.0f);
    // Full-resolution position of the piece's first voxel, relative to the mask block.
    const glm::vec3 maskBase = block.position + lo - maskOrigin;
    const glm::ivec3 extent(glm::abs(hi - lo));
    const glm::vec3 offset = glm::max(block.position - walk.corner, glm::vec3(0.0f));

    int channels = 0;
    switch (KindOf(part.GetDataType(), channels))
    {
    case SampleKind::UInt8:
        return Gather<uint8_t>(walk, part, channels, mask, maskBase, maskScale, extent, offset);
    case SampleKind::UInt16:
        return Gather<uint16_t>(walk, part, channels, mask, maskBase, maskScale, extent, offset);
    case SampleKind::UInt32:
        return Gather<uint32_t>(walk, part, channels, mask, maskBase, maskScale, extent, offset);
    case SampleKind::Float:
        return Gather<float>(walk, part, channels, mask, maskBase, maskScale, extent, offset);
    case SampleKind::Half:
        // Half floats are counted and located, not measured.
        return Gather<uint16_t>(walk, part, 0, mask, maskBase, maskScale, extent, offset);
    case SampleKind::Unsupported:
        break;
    }
    ErrorMessage("The data type of this project is not supported for statistics");
    return false;
}
} // namespace

MaskStatsCalculator::MaskStatsCalculator(ProjectIO::Project project) : m_project(std::move(project)) {}

MaskStatsCalculator::MaskStatsCalculator(const MaskStatsCalculator& other)
    : m_project(other.m_project), m_status(other.m_status.load()), m_processed(other.m_processed.load()),
      m_total(other.m_total.load()), m_results(other.m_results)
{
}

MaskStatsCalculator::MaskStatsCalculator(MaskStatsCalculator&& other) noexcept
    : m_project(std::move(other.m_project)), m_status(other.m_status.load()),
      m_processed(other.m_processed.load()), m_total(other.m_total.load()), m_results(std::move(other.m_results))
{
}

MaskStatsCalculator& MaskStatsCalculator::operator=(const MaskStatsCalculator& other)
{
    if (this != &other)
    {
        m_project = other.m_project;
        m_status = other.m_status.load();
        m_processed = other.m_processed.load();
        m_total = other.m_total.load();
        m_results = other.m_results;
    }
    return *this;
}

MaskStatsCalculator& MaskStatsCalculator::operator=(MaskStatsCalculator&& other) noexcept
{
    if (this != &other)
    {
        m_project = std::move(other.m_project);
        m_status = other.m_status.load();
        m_processed = other.m_processed.load();
        m_total = other.m_total.load();
        m_results = std::move(other.m_results);
    }
    return *this;
}

void MaskStatsCalculator::Stop()
{
    m_status = Stopped;
}

MaskStatsStatus MaskStatsCalculator::GetMaskStatisticsStatus() const
{
    return static_cast<MaskStatsStatus>(m_status.load());
}

uint64_t MaskStatsCalculator::GetNumVoxelsProcessed() const
{
    return m_processed.load();
}

uint64_t MaskStatsCalculator::GetTotalVoxelCount() const
{
    return m_total.load();
}

bool MaskStatsCalculator::Calculate(std::string& experiment, bool wholeVolume, int roiId)
{
    if (m_status.load() != NotStarted || m_project.IsEmpty())
        return false;

    MaskOctreeReader masks;
    masks.Init(m_project, m_project.GetDataType(), m_project.GetChannelCount(), m_project.GetBlockSize(), 0,
               m_project.GetPyramidHeight());
    boost::system::error_code error;
    const bool maskFileExists = boost::filesystem::exists(m_project.GetPathToZvkFile(), error);

    // The box in full-resolution voxels, its corner at the first voxel.
    const glm::ivec3 dimensions = m_project.GetProjectDimensionsInUnitVoxels();
    glm::vec3 corner(0.0f);
    glm::vec3 size(dimensions);
    bool regionFound = true;
    if (!wholeVolume)
    {
        regionFound = IsRegionStored(m_project, experiment, roiId);
        // Stored corners are centred voxel coordinates, each truncated toward zero.
        const glm::vec3 low = glm::trunc(m_project.GetMinROIPoint(experiment, roiId));
        const glm::vec3 high = glm::trunc(m_project.GetMaxROIPoint(experiment, roiId));
        size = glm::trunc(glm::abs(low - high));
        corner = low + glm::vec3(dimensions) * 0.5f;
    }

    StatsWalk walk{corner, (size - 1.0f) * 0.5f, 0.0, m_project.GetPyramidHeight(), m_project.GetTreeK() == 8,
                   m_status, m_processed, m_results};
    const glm::vec3 voxelSize = m_project.GetVoxelSize();
    walk.voxelVolume = static_cast<double>(voxelSize.x * voxelSize.y * voxelSize.z);
    m_total = static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y) * static_cast<uint64_t>(size.z);

    int32_t expected = NotStarted;
    if (!m_status.compare_exchange_strong(expected, Running))
        return false;
    if (!regionFound)
    {
        LogMessage(LogError, "Mask statistics: region %d of experiment %s is not stored.", roiId, experiment.c_str());
        return false;
    }
    if (maskFileExists && !masks.HasIndex())
    {
        LogMessage(LogError, "Mask statistics: the mask file %s cannot be read.",
                   m_project.GetPathToZvkFile().string().c_str());
        return false;
    }
    const glm::vec3 end = corner + size;
    if (corner.x < 0 || corner.y < 0 || corner.z < 0 || end.x > static_cast<float>(dimensions.x) ||
        end.y > static_cast<float>(dimensions.y) || end.z > static_cast<float>(dimensions.z))
        LogMessage(LogWarning, "Mask statistics: the box (%g, %g, %g) + (%g, %g, %g) leaves the volume.", corner.x,
                   corner.y, corner.z, size.x, size.y, size.z);

    const bool walked = ResampleProjectRegion(
        m_project, 0, walk.pyramidHeight, corner, size, true,
        [&](const PositionedBlock& block, const Raster& part, glm::vec3 lo, glm::vec3 hi, glm::vec3 samplePoint)
        {
            const bool more = MeasureBlock(walk, masks, block, part, lo, hi, samplePoint);
            Finish(m_results);
            return more;
        });
    if (!walked || m_processed.load() != m_total.load())
    {
        if (m_status.load() != Stopped)
            LogMessage(LogWarning, "Mask statistics: %llu of %llu voxels were visited.",
                       static_cast<unsigned long long>(m_processed.load()),
                       static_cast<unsigned long long>(m_total.load()));
        return false;
    }
    expected = Running;
    m_status.compare_exchange_strong(expected, Finished);
    return true;
}
