#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"

#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectImplImaris.h"
#include "projectfileio/ProjectImplMouselight.h"
#include "projectfileio/RasterTypeTable.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <glm/common.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

namespace
{
// How long an asynchronous read may take before the block counts as unreadable.
constexpr auto kBlockWait = std::chrono::seconds(60);

int Log2(int k)
{
    return k == 8 ? 3 : 2;
}

// A closed project is the caller's error, named once for the call it made.
bool IsOpen(const ProjectIO::Project& project, const char* call)
{
    ZVASSERT(!project.IsEmpty(), "%s on a closed project", call);
    return !project.IsEmpty();
}

bool IsLevel(const ProjectIO::Project& project, int level)
{
    return level >= 0 && level <= project.GetPyramidHeight() && project.GetPyramidHeight() < 31;
}

// Finest-level voxels per voxel of a block at the level, per axis.
glm::vec3 LevelScale(const ProjectIO::Project& project, int level)
{
    const float factor = static_cast<float>(int64_t{1} << (project.GetPyramidHeight() - level));
    return glm::vec3(factor, factor, project.GetTreeK() == 8 ? factor : 1.0f);
}

// Finest-level voxels that one block of the level covers.
glm::vec3 BlockExtent(ProjectIO::Project& project, int level)
{
    return glm::vec3(project.GetBlockSize()) * LevelScale(project, level);
}

// Imaris files and MouseLight trees read only through their caches: they answer a
// synchronous read with nothing, and their blocks come through the bounded wait.
bool ReadsOnlyThroughItsCache(const ProjectIO::Project& project)
{
    const ProjectIO::ProjectImplInterface* implementation = project.GetImplementation().get();
    return dynamic_cast<const ProjectIO::ProjectImplImaris*>(implementation) ||
           dynamic_cast<const ProjectIO::ProjectImplMouselight*>(implementation);
}

Raster ReadNode(ProjectIO::Project& project, int frame, int node, bool synchronous)
{
    if (synchronous)
    {
        const glm::ivec3 bs = project.GetBlockSize();
        const Raster::DataType type = ProjectIO::DataTypeAndChannelToRasterType(project.GetDataType(),
                                                                                project.GetChannelCount());
        const uint64_t bytes = Raster::GetBytesPerVoxel(type) * static_cast<uint64_t>(bs.x) *
                                   static_cast<uint64_t>(bs.y) * static_cast<uint64_t>(bs.z) * 2 +
                               8;
        MemoryReserver reserver = project.GetReserver();
        MemoryReservation reservation = reserver ? reserver.Reserve(bytes) : MemoryReservation();
        Raster raster = project.GetBlockSynchronous(frame, node, reservation, true);
        if (raster.Valid() || !ReadsOnlyThroughItsCache(project) || !project.DoesBlockExist(frame, node))
            return raster;
    }
    Raster raster = project.GetBlock(frame, node, true, [] { return true; });
    // Every poll requests again: a pending read is not queued twice, and a block that
    // the cache evicted before this poll saw it is read anew instead of awaited for
    // ever. A read that failed stays pending for good, so the wait is bounded; it ends
    // early once the project knows the block cannot be read.
    const auto deadline = std::chrono::steady_clock::now() + kBlockWait;
    while (!raster.Valid() && std::chrono::steady_clock::now() < deadline && project.DoesBlockExist(frame, node))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        raster = project.GetBlock(frame, node, true, [] { return true; });
    }
    if (!raster.Valid())
        LogMessage(LogError, "Block %d of time point %d did not arrive.", node, frame);
    return raster;
}
} // namespace

glm::vec3 GetBlockOffset(ProjectIO::Project project, int, int level, int index)
{
    if (!IsOpen(project, "GetBlockOffset") || !IsLevel(project, level))
        return glm::vec3(0.0f);
    const int k = project.GetTreeK();
    const glm::vec3 e = BlockExtent(project, level);
    glm::vec3 origin(0.0f);
    for (int g = level - 1; g >= 0; --g)
    {
        const int64_t h = int64_t{1} << (g * Log2(k));
        const float step = static_cast<float>(int64_t{1} << g);
        if (index & h)
            origin.x += step * e.x;
        if (index & (2 * h))
            origin.y += step * e.y;
        if (k == 8 && (index & (4 * h)))
            origin.z += step * e.z;
    }
    return origin;
}

PositionedBlock GetBlockAtPosition(ProjectIO::Project project, int frame, int level, glm::vec3 position,
                                   bool synchronous)
{
    PositionedBlock result;
    if (!IsOpen(project, "GetBlockAtPosition") || !IsLevel(project, level))
        return result;
    const int k = project.GetTreeK();
    // Nodes are numbered as ints; a level numbered beyond their range has no block to read.
    if (ProjectIO::BlockTree::NodesUpToLevel(k, level) > INT_MAX)
        return result;
    const glm::vec3 e = BlockExtent(project, level);
    if (e.x <= 0 || e.y <= 0 || e.z <= 0)
        return result;
    const glm::vec3 grid = glm::floor(position / e);
    const float perAxis = static_cast<float>(int64_t{1} << level);
    const glm::vec3 count(perAxis, perAxis, k == 8 ? perAxis : 1.0f);
    if (grid.x < 0 || grid.y < 0 || grid.z < 0 || grid.x >= count.x || grid.y >= count.y || grid.z >= count.z)
        return result;

    const glm::ivec3 cell(grid);
    int64_t u = 0;
    for (int g = 0; g < level; ++g)
    {
        const int shift = g * Log2(k);
        u |= static_cast<int64_t>((cell.x >> g) & 1) << shift;
        u |= static_cast<int64_t>((cell.y >> g) & 1) << (shift + 1);
        if (k == 8)
            u |= static_cast<int64_t>((cell.z >> g) & 1) << (shift + 2);
    }
    const int node = static_cast<int>(u + static_cast<int64_t>(ProjectIO::BlockTree::FirstPathOfLevel(k, level)));
    result.position = GetBlockOffset(project, frame, level, static_cast<int>(u));
    result.raster = ReadNode(project, frame, node, synchronous);
    return result;
}

bool ResampleProjectRegion(ProjectIO::Project project, int frame, int level, glm::vec3 offset, glm::vec3 size,
                           bool synchronous, const ProjectRegionVisitor& visit)
{
    if (!IsOpen(project, "ResampleProjectRegion"))
        return false;
    if (!IsLevel(project, level))
        return true;
    const glm::ivec3 bs = project.GetBlockSize();
    const glm::vec3 scale = LevelScale(project, level);
    const glm::vec3 e = BlockExtent(project, level);
    if (bs.x <= 0 || bs.y <= 0 || bs.z <= 0)
        return true;
    const glm::ivec3 n(static_cast<int>(std::floor(size.x / e.x)) + 2, static_cast<int>(std::floor(size.y / e.y)) + 2,
                       size.z > 1 ? static_cast<int>(std::floor(size.z / e.z)) + 2 : 1);
    // The whole volume in finest-level voxels.
    const glm::vec3 bound = BlockExtent(project, 0);
    const glm::vec3 start = glm::vec3(glm::ivec3(offset + 0.5f));

    for (int z = 0; z < n.z; ++z)
        for (int y = 0; y < n.y; ++y)
            for (int x = 0; x < n.x; ++x)
            {
                const glm::vec3 p = start + glm::vec3(x, y, z) * e;
                if (p.x >= bound.x || p.y >= bound.y || p.z >= bound.z || p.x < 0 || p.y < 0 || p.z < 0)
                    continue;
                const PositionedBlock block = GetBlockAtPosition(project, frame, level, p, synchronous);
                if (!block.raster.Valid())
                    continue;
                // The part of the box inside this block, in the block's own voxels.
                const glm::ivec3 partOrigin(glm::max((offset - block.position) / scale, glm::vec3(0.0f)));
                const glm::ivec3 partEnd(glm::max(
                    glm::min(glm::vec3(bs), (offset + size - block.position) / scale), glm::vec3(0.0f)));
                const glm::ivec3 extent = partEnd - partOrigin;
                if (extent.x <= 0 || extent.y <= 0 || extent.z <= 0)
                    continue;
                const Raster part = block.raster.Crop(partOrigin, extent);
                if (!part.Valid())
                    continue;
                if (!visit(block, part, glm::vec3(partOrigin), glm::vec3(partEnd), p))
                    return false;
            }
    return true;
}

Raster GetCustomBlock(ProjectIO::Project project, int frame, int level, glm::vec3 offset, glm::vec3 size,
                      bool synchronous)
{
    if (!IsOpen(project, "GetCustomBlock"))
        return Raster();
    const Raster::DataType type =
        ProjectIO::DataTypeAndChannelToRasterType(project.GetDataType(), project.GetChannelCount());
    if (!IsLevel(project, level) || static_cast<int>(type) < 0)
        return Raster();
    const glm::vec3 scale = LevelScale(project, level);
    const glm::ivec3 resultSize(glm::max(size / scale, glm::vec3(0.0f)));
    Raster result = Raster::ConstructEmpty(type, resultSize);
    ResampleProjectRegion(project, frame, level, offset, size, synchronous,
                          [&](const PositionedBlock& block, const Raster& part, glm::vec3, glm::vec3, glm::vec3)
                          {
                              const glm::ivec3 place(glm::max((block.position - offset) / scale, glm::vec3(0.0f)));
                              // Rounding at coarse levels may reach one voxel past the result.
                              const glm::ivec3 fits = glm::min(part.GetSize(), resultSize - place);
                              if (fits.x <= 0 || fits.y <= 0 || fits.z <= 0)
                                  return true;
                              result.Place(fits == part.GetSize() ? part : part.Crop(glm::ivec3(0), fits), place);
                              return true;
                          });
    return result;
}

uint8_t GetMaxValue(Raster& raster, const glm::ivec3& from, const glm::ivec3& to)
{
    if (!raster.Valid())
        return 0;
    // The host gives the box; it is clipped to the raster's rows and slices.
    const glm::ivec3 size = raster.GetSize();
    const int rowBytes = static_cast<int>(raster.GetScanLineSize());
    const glm::ivec3 low = glm::max(from, glm::ivec3(0));
    const glm::ivec3 high = glm::min(to, glm::ivec3(rowBytes, size.y, size.z));
    uint8_t largest = 0;
    for (int z = low.z; z < high.z; ++z)
        for (int y = low.y; y < high.y; ++y)
        {
            const uint8_t* row = raster.GetScanLinePtr(y, z, true);
            for (int x = low.x; x < high.x; ++x)
                largest = std::max(largest, row[x]);
        }
    return largest;
}
