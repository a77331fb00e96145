#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/ConversionDriverImpl.h"
#include "foundation/voxels/conversion/OctreeLayout.h"

#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/RasterTypeTable.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqtexture/Clock.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// Push mode writes into a project that viewers may be reading: it must be open.
bool IsOpenForPush(ProjectIO::Project& project)
{
    return !project.IsEmpty() && project.GetStatus() == ProjectIO::PS_VALID;
}

// A signed or encrypted project takes no new blocks (the project logs why).
bool IsSealed(ProjectIO::Project& project)
{
    auto standard = std::dynamic_pointer_cast<ProjectIO::ProjectImplStandard>(project.GetImplementation());
    return standard && standard->RefusesNewBlocks();
}

std::string SealedFailure(ProjectIO::Project& project)
{
    return "the project " + project.GetPathToZvgFile().string() + " is signed or encrypted and takes no new blocks";
}

bool IsTranslation(const glm::mat4& m)
{
    return glm::mat3(m) == glm::mat3(1.0f) && glm::row(m, 3) == glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}
} // namespace

void ConversionDriver::AddTimepoint()
{
    ConversionDriverImpl& impl = *m_impl;
    if (!impl.m_input.Valid() || !IsOpenForPush(impl.m_project))
    {
        LogMessage(LogError, "Adding a time point refused: %s.",
                   impl.m_input.Valid() ? "the output is not an open project" : "no input is set");
        ZVLOG_LOCATION();
        return;
    }
    ProjectIO::Project& project = impl.m_project;
    DataProvider& input = impl.m_input;
    if (IsSealed(project))
    {
        impl.BeginRun();
        impl.EndRun("Adding a time point refused: " + SealedFailure(project) + ".");
        return;
    }

    // The new time point goes into the project's bricks as they are: the source must
    // have the project's voxel layout and its image size (when the project recorded
    // one), and always fit the volume the octree covers.
    const glm::ivec3 imageSize = input.GetSize();
    const glm::ivec3 blockSize = project.GetBlockSize();
    const int height = project.GetPyramidHeight();
    OctreeLayout layout;
    layout.blockSize = blockSize;
    layout.pyramidHeight = height;
    layout.paddedSize = blockSize * (1 << std::clamp(height, 0, OctreeLayout::kMaxPyramidHeight));
    ProjectIO::DBAccessor db = project.GetDBAccessor();
    const glm::ivec3 recorded = db.IsOpen() ? db.Read<glm::ivec3>("originalImageDimensions", imageSize) : imageSize;
    const bool sizeMatches = height >= 0 && height <= OctreeLayout::kMaxPyramidHeight &&
                             glm::all(glm::greaterThan(imageSize, glm::ivec3(0))) &&
                             glm::all(glm::lessThanEqual(imageSize, layout.paddedSize)) && recorded == imageSize;
    if (input.GetDataType() != project.GetDataType() || input.GetChannelsCount() != project.GetChannelCount() ||
        !sizeMatches || input.GetFrameCount() < 1)
    {
        LogMessage(LogError,
                   "Adding a time point refused: the source (%d x %d x %d voxels, type %d, %d channels) does not match "
                   "the project (bricks of %d x %d x %d, height %d, type %d, %d channels).",
                   imageSize.x, imageSize.y, imageSize.z, static_cast<int>(input.GetDataType()),
                   static_cast<int>(input.GetChannelsCount()), blockSize.x, blockSize.y, blockSize.z, height,
                   static_cast<int>(project.GetDataType()), static_cast<int>(project.GetChannelCount()));
        ZVLOG_LOCATION();
        return;
    }
    // The height is within the layout's bound now, so the count fits an int.
    layout.blockCountPerFrame =
        static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(ProjectIO::BlockTree::kTreeK, height));

    impl.m_taskManager.SetThreadCount(TaskManager::HardwareThreadCount());
    Profiler::Instance().RegisterThreads("ConversionDriver", impl.m_taskManager.GetWorkerThreadIds());
    impl.m_startTime = static_cast<int64_t>(TQ::GetTimeMilliseconds());
    impl.m_percentage = 0.0f;
    {
        std::lock_guard<std::mutex> lock(impl.m_overhangMutex);
        impl.m_overhang.clear();
    }
    project.SetMinCacheSize(impl.GetMinimalNeededRAM());

    impl.m_blockSize = blockSize;
    impl.m_pyramidHeight = height;
    impl.m_imageSize = imageSize;
    impl.m_paddedSize = layout.paddedSize;
    impl.m_blockCountPerFrame = layout.blockCountPerFrame;
    const int nodes = layout.blockCountPerFrame;
    impl.m_totalWork = 2 * nodes - nodes / 8;
    impl.m_processed = 0;

    // The project counts the new time point once its root is written.
    const int frame = project.GetFrameCount();
    if (input.HasSupportOfArbitraryReads())
        Process(0, 0, glm::ivec3(0), frame);
    else
        ProcessImagePlaneWise(frame);
    impl.m_taskManager.WaitUntilIdle();
    project.Wait();
    project.Wait();
    impl.BuildInnerNodes(frame, true);

    impl.m_taskManager.WaitUntilIdle();
    project.Wait();
    impl.m_percentage = 100.0f;
}

void ConversionDriver::AddImageFragment(const Raster& fragment, const glm::mat4& transformation, int frame)
{
    ConversionDriverImpl& impl = *m_impl;
    impl.m_startTime = static_cast<int64_t>(TQ::GetTimeMilliseconds());
    if (!IsOpenForPush(impl.m_project))
    {
        LogMessage(LogError, "Pasting a fragment refused: the output is not an open project.");
        ZVLOG_LOCATION();
        return;
    }
    ProjectIO::Project& project = impl.m_project;
    if (IsSealed(project))
    {
        impl.BeginRun();
        impl.EndRun("Pasting a fragment refused: " + SealedFailure(project) + ".");
        return;
    }
    const Raster::DataType type =
        ProjectIO::DataTypeAndChannelToRasterType(project.GetDataType(), project.GetChannelCount());
    // The leaves are numbered as ints: a tree whose node count does not fit one is refused.
    const int height = project.GetPyramidHeight();
    const bool heightFits =
        height >= 0 && ProjectIO::BlockTree::NodesUpToLevel(ProjectIO::BlockTree::kTreeK, height) <= INT_MAX;
    if (!fragment.Valid() || fragment.GetDataType() != type || frame < 0 || frame >= project.GetFrameCount() ||
        !heightFits)
    {
        LogMessage(LogError, "Pasting a fragment refused: %s.",
                   !fragment.Valid()                 ? "the fragment holds no voxels"
                   : fragment.GetDataType() != type ? "the fragment's voxel type is not the project's"
                   : !heightFits                     ? "the project's tree is too tall"
                                                     : "no such time point");
        ZVLOG_LOCATION();
        return;
    }

    const glm::ivec3 blockSize = project.GetBlockSize();
    const glm::vec3 brick(blockSize);
    const uint64_t b = fragment.GetBytesPerVoxel();
    const glm::vec3 fragmentSize(fragment.GetSize());
    const uint64_t brickBytes =
        static_cast<uint64_t>(blockSize.x) * static_cast<uint64_t>(blockSize.y) * static_cast<uint64_t>(blockSize.z) * b;

    glm::vec3 boxMin(0.0f), boxMax(0.0f);
    Raster working = fragment;
    if (IsTranslation(transformation))
    {
        boxMin = glm::vec3(transformation[3]);
        boxMax = boxMin + fragmentSize;
    }
    else
    {
        const glm::vec3 projectSize = glm::vec3(glm::ivec3(project.GetProjectDimensions() / project.GetVoxelSize()));
        glm::vec3 lo(0.0f), hi(0.0f);
        for (int corner = 0; corner < 8; ++corner)
        {
            const glm::vec3 c = glm::vec3(Raster::GetMask(corner)) * fragmentSize;
            glm::vec3 p = glm::vec3(glm::ivec3(glm::vec3(transformation * glm::vec4(c, 1.0f))));
            p = glm::clamp(p, glm::vec3(0.0f), projectSize);
            lo = corner == 0 ? p : glm::min(lo, p);
            hi = corner == 0 ? p : glm::max(hi, p);
        }
        boxMin = lo;
        boxMax = hi;

        MemoryReservation reservation = impl.Reserve(2 * brickBytes);
        Raster region = GetCustomBlock(project, frame, height, boxMin, boxMax - boxMin, true);
        region.AssignMemoryReservation(reservation);
        if (!region.Valid())
        {
            LogMessage(LogError, "Pasting a fragment refused: the project's voxels under it could not be read.");
            ZVLOG_LOCATION();
            return;
        }
        // Nearest-neighbour: each voxel of the box takes the fragment voxel it maps
        // back into; voxels the fragment does not cover keep the project's content.
        const glm::mat4 inverse = glm::inverse(transformation);
        const glm::ivec3 size = region.GetSize();
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
            {
                uint8_t* row = region.GetScanLinePtr(y, z, true);
                for (int x = 0; x < size.x; ++x)
                {
                    const glm::vec3 q = glm::vec3(inverse * glm::vec4(boxMin + glm::vec3(x, y, z), 1.0f));
                    if (q.x < 0.0f || q.y < 0.0f || q.z < 0.0f || q.x >= fragmentSize.x || q.y >= fragmentSize.y ||
                        q.z >= fragmentSize.z)
                        continue;
                    const glm::ivec3 s(q);
                    std::memcpy(row + x * b, fragment.GetScanLinePtr(s.y, s.z, true) + s.x * b, b);
                }
            }
        working = region;
    }

    const int first = static_cast<int>(ProjectIO::BlockTree::FirstPathOfLevel(ProjectIO::BlockTree::kTreeK, height));
    const int count = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(ProjectIO::BlockTree::kTreeK, height));
    std::vector<std::set<int>> ancestors(static_cast<size_t>(height));
    for (int leaf = first; leaf < count; ++leaf)
    {
        const glm::vec3 o = GetBlockOffset(project, frame, height, leaf - first);
        LogMessage(LogInfo, "offset for path %d is %f, %f, %f", leaf, o.x, o.y, o.z);
        // Touching counts: a leaf that only meets the box's faces is rewritten unchanged.
        if (!glm::all(glm::greaterThanEqual(boxMax, o)) || !glm::all(glm::lessThanEqual(boxMin, o + brick)))
            continue;
        const glm::vec3 lo = glm::max(boxMin, o);
        const glm::vec3 hi = glm::min(boxMax, o + brick);

        MemoryReservation reservation = impl.Reserve(4 * brickBytes);
        Raster block = project.GetBlockSynchronous(frame, leaf, reservation, false);
        if (!block.Valid())
        {
            LogMessage(LogError, "Leaf %d of time point %d could not be read; the fragment is not pasted there.", leaf,
                       frame);
            ZVLOG_LOCATION();
            continue;
        }
        const glm::ivec3 pieceOrigin(lo - boxMin);
        const glm::ivec3 pieceSize = glm::min(glm::ivec3(hi - lo), working.GetSize() - pieceOrigin);
        if (glm::all(glm::greaterThan(pieceSize, glm::ivec3(0))))
            block.Place(working.Crop(pieceOrigin, pieceSize), glm::ivec3(lo - o));
        project.AddBlock(block, frame, leaf, reservation, true);

        int v = leaf;
        for (int d = 0; v != 0; ++d)
        {
            v = (v - 1) / 8;
            ancestors[static_cast<size_t>(d)].insert(v);
        }
    }
    project.Wait();

    // Level by level from the leaves up: a node reads children written by the level below.
    for (const std::set<int>& level : ancestors)
    {
        for (int path : level)
            impl.m_taskManager.PushBack(new Task([&impl, path, frame, type, blockSize](Task::OnComplete&)
                                                 { impl.BuildFragmentNode(path, frame, type, blockSize); }));
        impl.m_taskManager.WaitUntilIdle();
        project.Wait();
    }
    impl.m_percentage = 100.0f;
}

void ConversionDriverImpl::BuildFragmentNode(int path, int frame, Raster::DataType type, glm::ivec3 blockSize)
{
    const uint64_t b = Raster::GetBytesPerVoxel(type);
    const uint64_t brick =
        static_cast<uint64_t>(blockSize.x) * static_cast<uint64_t>(blockSize.y) * static_cast<uint64_t>(blockSize.z) * b;
    const uint64_t all = 17 * brick;
    MemoryReservation reservation = Reserve(m_labelMode ? all : all + all / 255 + 16);

    Raster big = Raster::ConstructEmpty(type, 2 * blockSize);
    big.AssignMemoryReservation(reservation.MakeAReservation(8 * brick));
    for (int i = 0; i < 8; ++i)
    {
        const int child = 8 * path + 1 + i;
        Raster raster = m_project.GetBlockSynchronous(frame, child, reservation.MakeAReservation(2 * brick + 8), false);
        ZVASSERT(raster.Valid(), "Block %d is not ready. Out of order processing", child);
        if (raster.Valid())
            big.Place(raster, Raster::GetMask(i) * blockSize);
    }
    Raster result = big.DownSample2X(glm::ivec3(0), m_labelMode);
    big = Raster();
    result.AssignMemoryReservation(reservation);
    if (!result.Valid())
    {
        ZVASSERT(false, "Attempting to create block at path %d, but result was invalid!", path);
        return;
    }
    m_project.AddBlock(result, frame, path, reservation, true);
}
