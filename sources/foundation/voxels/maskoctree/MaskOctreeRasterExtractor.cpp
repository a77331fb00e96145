#include "foundation/voxels/maskoctree/MaskOctreeRasterExtractor.h"

#include "projectfileio/MaskOctreeReader.h"
#include "tqframework/logging/Logging.h"

#include <glm/common.hpp>

#include <cmath>
#include <new>

namespace
{
// The largest box edge read into one raster; a larger one is refused rather than allocated.
constexpr float kMaxEdge = 1 << 20;

bool IsReadableSize(const glm::vec3& size)
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(size[a]) || size[a] < 0.0f || size[a] > kMaxEdge)
            return false;
    return true;
}

bool IsFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Places the part of piece that fits inside result at place, enlarged by scale.
void PlaceClipped(Raster& result, const Raster& piece, const glm::ivec3& scale, const glm::ivec3& place)
{
    const glm::ivec3 room = result.GetSize() - place;
    if (room.x <= 0 || room.y <= 0 || room.z <= 0)
        return;
    if (scale != glm::ivec3(1))
    {
        // PlaceUpSampled clips the enlarged piece to the result itself.
        result.PlaceUpSampled(piece, scale, place);
        return;
    }
    const glm::ivec3 fits = glm::min(piece.GetSize(), room);
    result.Place(fits == piece.GetSize() ? piece : piece.Crop(glm::ivec3(0), fits), place);
}
} // namespace

MaskOctreeRasterExtractor::MaskOctreeRasterExtractor(RoomManager* owner) : m_owner(owner) {}

MaskOctreeRasterExtractor::~MaskOctreeRasterExtractor()
{
    m_cancel = true;
    std::unique_lock<std::mutex> lock(m_exportMutex);
    m_exportEnded.wait(lock, [this] { return m_exports == 0; });
}

void MaskOctreeRasterExtractor::SetShouldCancel(bool cancel)
{
    m_cancel = cancel;
}

void MaskOctreeRasterExtractor::OpenReader(ProjectIO::Project& project, int frameCount)
{
    m_maskReader = std::make_unique<MaskOctreeReader>();
    m_maskReader->Init(project, project.GetDataType(), project.GetChannelCount(), project.GetBlockSize(), frameCount,
                       project.GetPyramidHeight());
    m_readerProject = project;
}

Raster MaskOctreeRasterExtractor::GetCustomBlock(ProjectIO::Project project, int frame, int level, glm::vec3 corner,
                                                 glm::vec3 size)
{
    if (project.IsEmpty() || !IsReadableSize(size) || !IsFinite(corner) || level < 0 ||
        level > project.GetPyramidHeight())
    {
        LogMessage(LogError, "The mask box (%g, %g, %g) + (%g, %g, %g) at level %d cannot be read.", corner.x,
                   corner.y, corner.z, size.x, size.y, size.z, level);
        return Raster();
    }
    Raster result;
    try
    {
        result = Raster::ConstructEmpty(Raster::R16, glm::ivec3(size));
    }
    catch (const std::bad_alloc&)
    {
        LogMessage(LogError, "No memory for a mask box of %g x %g x %g voxels.", size.x, size.y, size.z);
        return Raster();
    }
    if (!result.Valid())
        return result;

    std::lock_guard<std::mutex> lock(m_readerMutex);
    // A reader opened for another project would read that project's masks.
    if (!m_maskReader || m_readerProject.GetImplementation() != project.GetImplementation())
        OpenReader(project, project.GetFrameCount());

    const glm::vec3 b(project.GetBlockSize());
    const bool octree = project.GetTreeK() == 8;
    if (b.x <= 0 || b.y <= 0 || b.z <= 0)
        return result;
    const glm::ivec3 n(static_cast<int>(std::floor(size.x / b.x)) + 2, static_cast<int>(std::floor(size.y / b.y)) + 2,
                       size.z > 1 ? static_cast<int>(std::floor(size.z / b.z)) + 2 : 1);
    const float levelScale = std::ldexp(1.0f, level);
    const glm::vec3 grid(b.x * levelScale, b.y * levelScale, octree ? b.z * levelScale : b.z);

    for (int k = 0; k < n.z; ++k)
        for (int j = 0; j < n.y; ++j)
            for (int i = 0; i < n.x; ++i)
            {
                const glm::vec3 point = corner + glm::vec3(i, j, k) * b;
                // Points outside the grid, below it too, address no block of the box.
                if (point.x < 0 || point.y < 0 || point.z < 0 || point.x >= grid.x || point.y >= grid.y ||
                    point.z >= grid.z)
                    continue;
                int found = level;
                const auto [block, origin] = m_maskReader->GetBlockByPoint(static_cast<unsigned>(frame), found, point);
                if (!block.Valid())
                    continue;
                glm::ivec3 lo, extent, scale(1);
                if (found == level)
                {
                    lo = glm::ivec3(glm::max(corner - origin, glm::vec3(0.0f)));
                    const glm::ivec3 hi(glm::max(glm::min(b, corner + size - origin), glm::vec3(0.0f)));
                    extent = hi - lo;
                }
                else
                {
                    const int s = 1 << std::min(level - found, 30);
                    scale = glm::ivec3(s, s, octree ? s : 1);
                    const glm::vec3 fs(scale);
                    lo = glm::ivec3(glm::max(glm::floor((corner - origin) / fs), glm::vec3(0.0f)));
                    const glm::ivec3 hi(glm::max(glm::min(b, glm::floor((corner - origin + size) / fs)),
                                                 glm::vec3(0.0f)));
                    extent = glm::max(hi - lo, glm::ivec3(1));
                }
                const glm::ivec3 blockSize = block.GetSize();
                extent = glm::min(extent, blockSize - lo);
                if (extent.x <= 0 || extent.y <= 0 || extent.z <= 0)
                    continue;
                const Raster piece = block.Crop(lo, extent);
                if (!piece.Valid())
                    continue;
                PlaceClipped(result, piece, scale, glm::ivec3(glm::max(origin - corner, glm::vec3(0.0f))));
            }
    return result;
}
