#pragma once

#include "projectfileio/BlockCache.h"
#include "projectfileio/Index.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectImplInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class TaskManager;

namespace ProjectIO
{
class ReserverTarget;

// A MouseLight dataset opened as a read-only project: a JSON file describes the
// volume, and every octree node is a folder below the JSON file's folder holding
// one raster file of the same name. Blocks stream from those files into a cache
// under the RAM budget on a pool of workers; annotations live in the project's own
// metadata database beside the dataset.
//
// Locks: the block cache's mutex also guards the id layout, the status and the
// missing set. The order is the cache's (BlockCache.h).
class ProjectImplMouselight final : public ProjectImplInterface
{
public:
    ProjectImplMouselight();
    // Stops the pool and packs the database folder into the archive.
    ~ProjectImplMouselight() override;

    // The folder of node n below the project folder: the child digits 1 to 8 from
    // the root down, separated by "/"; empty for the root.
    static std::string NodeFolder(int node);

    // Fills the implementation from the JSON file; false leaves it invalid.
    bool Open(const boost::filesystem::path& jsonFile);

    void InitMemoryReservation() override;
    void Init(DataType, Channels, glm::ivec3, int, int) override {}
    void Terminate() override;
    void Wait() override;
    bool AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache) override;
    using ProjectImplInterface::GetBlock;
    Raster GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted) override;
    Raster GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache) override;
    void FinalizeConversion() override {}
    bool FreeBlock() override;
    void UpdateCacheSize() override;
    ProjectStatus GetStatus() const override { return m_status.load(); }
    MemoryReserver GetReserver() override { return m_reserver; }
    int GetFrameCount() const override { return 1; }
    int GetPyramidHeight() const override { return m_pyramidHeight; }
    int GetTreeK() const override { return 8; }
    glm::ivec3 GetBlockSize() override { return m_blockSize; }
    Channels GetChannelCount() const override { return m_channels; }
    DataType GetDataType() const override { return m_dataType; }
    boost::filesystem::path GetPathToZvgFile() override { return boost::filesystem::path(); }
    uint64_t GetCacheSize() override;
    void SetMinCacheSize(uint64_t size) override { m_minCacheSize = size; }
    void SetMaxCacheSize(uint64_t size) override { m_maxCacheSize = size; }
    uint64_t GetMaxCacheSize() override { return m_maxCacheSize; }
    glm::mat4 GetSWCTransform() override;
    // "voxelSize" from the database, (1, 1, 1) when absent.
    glm::vec3 GetVoxelSize() override;
    void CreateIndex() override;
    bool DoesBlockExist(int frame, int path) override;
    std::string GetProjectName() override { return m_projectName; }

    boost::filesystem::path GetSkeletonLocation() const { return m_skeletonLocation; }

private:
    // The cache id of a node; false outside the tree. Under the cache mutex.
    bool CacheId(int frame, int path, uint64_t& id) const;
    void LoadJob(int frame, int path, const std::function<bool()>& stillWanted);
    void OpenDatabase();

    std::unique_ptr<TaskManager> m_pool;
    // The block ids of the tree; no offsets are kept in it.
    Index m_index;
    BlockCache m_cache;
    std::atomic<ProjectStatus> m_status{PS_INVALID};
    uint64_t m_minCacheSize = 0;
    uint64_t m_maxCacheSize = uint64_t{1} << 40;
    glm::ivec3 m_blockSize{0};
    Channels m_channels = SingleChannel;
    DataType m_dataType = UINT8;
    int m_pyramidHeight = 0;
    std::string m_blockFileName;
    glm::vec3 m_voxelSize{0.0f};
    glm::vec3 m_origin{0.0f};
    glm::vec3 m_skeletonOffset{0.0f};
    boost::filesystem::path m_skeletonLocation;
    std::set<int> m_missing;
    std::shared_ptr<ReserverTarget> m_reserverTarget;
    MemoryReserver m_reserver;
};

// Opens a MouseLight project from its JSON file. The handle's status tells whether
// it opened; opening the same file again while a handle lives shares it.
Project OpenMouselight(const boost::filesystem::path& jsonFile);
} // namespace ProjectIO
