#include "projectfileio/ProjectImplImaris.h"

#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "foundation/voxels/HDF5Reader.h"
#include "misc/MemoryStatus.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/FillTable.h"
#include "projectfileio/MetadataPacking.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ReserverTarget.h"
#include "taskmanager/SerialTaskManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <climits>
#include <exception>

namespace ProjectIO
{
namespace fs = boost::filesystem;

namespace
{
// Blocks grow until K of them hold at least this many bytes.
constexpr uint64_t kMinTreeBytes = uint64_t{1} << 26;
// Volumes whose coarsest x-y area times the full depth stays below this (and
// whose area exceeds the square of the depth) become quadtrees.
constexpr uint64_t kQuadtreeBytes = uint64_t{1} << 28;
} // namespace

ProjectImplImaris::ProjectImplImaris()
    : m_ioQueue(std::make_unique<SerialTaskManager>()), m_reserverTarget(std::make_shared<ReserverTarget>(this))
{
}

ProjectImplImaris::~ProjectImplImaris()
{
    // No read runs past this point, and the budget no longer reaches this project.
    m_ioQueue->Stop();
    m_reserverTarget->Detach();
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    m_cache.ClearImages();

    const fs::path database = m_dbAccessor.GetPath();
    boost::system::error_code error;
    if (database.empty() || !fs::exists(database, error))
        return;
    std::lock_guard<std::mutex> maskLock(m_maskFileMutex);
    CloseDatabase();
    PackDatabaseFolder(database, m_metadataArchivePath, 0);
}

void ProjectImplImaris::Setup(const fs::path& folder, const std::string& name)
{
    const fs::path absolute = TQ::FileSystem::GetAbsolutePath(folder, TQ::Location::WorkingDir);
    m_projectFolder = absolute.empty() ? folder : absolute;
    m_name = name;
    m_imarisPath = m_projectFolder / (name + ".ims");
    m_metadataArchivePath = m_projectFolder / (name + ".zvm");
    m_dbAccessor.SetPath(GetWorkingDatabaseFolder(m_projectFolder, name));
    m_maskPath = fs::path(m_imarisPath).replace_extension(".zvk");

    // The reader stays even when the file does not open; it then describes an empty volume.
    auto reader = std::make_shared<HDF5Reader>();
    try
    {
        reader->OpenFile(m_imarisPath.string());
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The Imaris file %s could not be read: %s", m_imarisPath.string().c_str(), error.what());
        reader = std::make_shared<HDF5Reader>();
    }
    m_reader = DataProvider(reader);

    // A scene that cannot be read leaves the project without spots, never unopened.
    try
    {
        m_pointLists = reader->GetCounts();
    }
    catch (const std::exception& error)
    {
        m_pointLists.clear();
        LogMessage(LogError, "The spots of %s could not be read: %s", m_imarisPath.string().c_str(), error.what());
    }
}

SWCP::Graph ProjectImplImaris::GetSWCGraph()
{
    HDF5Reader* native = m_reader.GetNativeHDF5Reader();
    return native ? native->GetSWCGraph() : SWCP::Graph();
}

void ProjectImplImaris::SetMaskFile(const TQ::FileHandle& file)
{
    std::lock_guard<std::mutex> maskLock(m_maskFileMutex);
    m_maskFile = file;
}

void ProjectImplImaris::SetExperiment(const std::string& /*experiment*/)
{
    if (!m_dbAccessor.IsOpen())
        return;
    const glm::vec3 stored = m_dbAccessor.Read("voxelSize", glm::vec3(0.0f));
    if (stored != glm::vec3(0.0f))
        return;
    const DataProvider& reader = m_reader;
    m_dbAccessor.Write("voxelSize", reader.GetVoxelDimensions());
    m_dbAccessor.WriteString("voxelUnit", m_reader.GetVoxelUnit());
}

bool ProjectImplImaris::AddBlock(Raster /*block*/, int, int, MemoryReservation /*reservation*/, bool)
{
    return false;
}

Raster ProjectImplImaris::GetBlockSynchronous(int, int, MemoryReservation /*reservation*/, bool)
{
    return Raster();
}

int ProjectImplImaris::GetFrameCount() const
{
    return const_cast<DataProvider&>(m_reader).GetFrameCount();
}

Channels ProjectImplImaris::GetChannelCount() const
{
    return const_cast<DataProvider&>(m_reader).GetChannelsCount();
}

DataType ProjectImplImaris::GetDataType() const
{
    return const_cast<DataProvider&>(m_reader).GetDataType();
}

glm::mat4 ProjectImplImaris::GetSWCTransform()
{
    return glm::mat4(1.0f);
}

glm::vec3 ProjectImplImaris::GetVoxelSize()
{
    HDF5Reader* native = m_reader.GetNativeHDF5Reader();
    return native ? native->GetVoxelDimensions() : glm::vec3(1.0f);
}

glm::vec3 ProjectImplImaris::GetProjectDimensions(glm::vec3 scale)
{
    const int64_t side = int64_t{1} << std::clamp(m_pyramidHeight, 0, 30);
    const glm::i64vec3 b(m_blockSize);
    if (m_treeK == 8)
        return glm::vec3(side * b.x, side * b.y, side * b.z) * scale;
    if (m_treeK == 4)
        return glm::vec3(side * b.x, side * b.y, b.z) * scale;
    return glm::vec3(0.0f);
}

void ProjectImplImaris::CreateIndex()
{
    const glm::ivec3 size = m_reader.GetSize();
    int levels = m_reader.GetResolutionLayersCount();
    const int64_t zFull = size.z;
    const uint64_t bpv = m_reader.GetBytesPerVoxel();

    // Halving rounds up, so that 2^H blocks reach past the last voxel on every axis;
    // whatever lies beyond the stored data reads as 0.
    glm::ivec3 coarse = size;
    for (int i = 0; i < levels - 1; ++i)
        coarse = coarse / 2 + coarse % 2;

    glm::ivec3 blockSize = coarse;
    int treeK = 8;
    const int64_t area = static_cast<int64_t>(coarse.x) * coarse.y;
    if (area >= 0 && zFull >= 0 && bpv * static_cast<uint64_t>(area) * static_cast<uint64_t>(zFull) < kQuadtreeBytes &&
        area > zFull * zFull)
    {
        treeK = 4;
        blockSize.z = static_cast<int>(zFull);
    }

    // Each doubling gives up one stored level at the top; the root stays a stored level.
    levels = std::max(levels, 1);
    while (levels > 1 && static_cast<uint64_t>(treeK) * bpv * static_cast<uint64_t>(blockSize.x) *
                                 static_cast<uint64_t>(blockSize.y) * static_cast<uint64_t>(blockSize.z) <
                             kMinTreeBytes)
    {
        blockSize.x *= 2;
        blockSize.y *= 2;
        if (treeK == 8)
            blockSize.z *= 2;
        --levels;
    }

    const int height = levels - 1;
    // The reader offers at most eight levels, so the count fits an int.
    const uint64_t nodes = BlockTree::NodesUpToLevel(treeK, height);
    ZVASSERT(nodes <= INT_MAX, "A tree of height %d has too many nodes.", height);
    const int nodeCount = static_cast<int>(nodes);

    std::map<int, glm::ivec4> table;
    FillTable(treeK, table, 0, 0, glm::ivec3(0), nodeCount);

    m_blockSize = blockSize;
    m_treeK = treeK;
    m_pyramidHeight = height;
    m_nodeCount = nodeCount;
    m_nodeTable.swap(table);
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_index = Index();
        m_index.Reserve(treeK, m_reader.GetFrameCount(), height);
        m_cache.Reset(BlockCache::Images, m_index.offsets.size());
        m_cache.Reset(BlockCache::Masks, m_index.offsets.size());
    }
    m_reserver = ReserverTarget::MakeReserver(m_reserverTarget);
    LogMessage(LogInfo, "Imaris project %s: %d x %d x %d blocks, tree of %d, height %d, %d nodes.", m_name.c_str(),
               blockSize.x, blockSize.y, blockSize.z, treeK, height, nodeCount);
}

void ProjectImplImaris::InitMemoryReservation()
{
    m_reserver = ReserverTarget::MakeReserver(m_reserverTarget);
    m_reserver.SetLimit(GetMemoryStatus().freePhysical * 2 / 3);
    Profiler::Instance().RegisterThreads("Project IO", m_ioQueue->GetWorkerThreadIds());
}

void ProjectImplImaris::UpdateCacheSize()
{
    m_reserver.SetLimit(GetCacheSize());
}

uint64_t ProjectImplImaris::GetCacheSize()
{
    const uint64_t used = m_reserver ? m_reserver.GetUsed() : 0;
    uint64_t budget = (GetMemoryStatus().freePhysical + used) * 80 / 100;
    budget = std::min(budget, m_maxCacheSize);
    return std::max(budget, m_minCacheSize);
}

MemoryReserver ProjectImplImaris::GetReserver()
{
    return m_reserver;
}

void ProjectImplImaris::Terminate()
{
    m_ioQueue->Stop();
}

void ProjectImplImaris::Wait()
{
    m_ioQueue->WaitUntilIdle();
}
} // namespace ProjectIO
