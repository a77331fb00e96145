#pragma once

#include "foundation/voxels/DataProvider.h"
#include "projectfileio/BlockCache.h"
#include "projectfileio/Index.h"
#include "projectfileio/ProjectImplInterface.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SerialTaskManager;

namespace SWCP
{
struct Graph;
}

namespace ProjectIO
{
class ReserverTarget;

// An Imaris file opened in place as a read-only project: an octree of equal blocks
// laid over the file's own resolution levels, each block cut out of its level on
// demand by one background worker into a cache under the RAM budget. Masks painted
// on the project live in a mask file beside the Imaris file, the metadata database
// is packed into an archive beside it on destruction.
//
// Locks: the block cache's mutex also guards the id layout; the mask-file mutex
// guards the mask file. The order is the cache's (BlockCache.h).
class ProjectImplImaris final : public ProjectImplInterface
{
public:
    ProjectImplImaris();
    // Stops the worker and packs the database folder into the archive.
    ~ProjectImplImaris() override;

    // Sets the paths for the Imaris file folder/name.ims, opens it and reads its spots.
    void Setup(const boost::filesystem::path& folder, const std::string& name);
    // The file's spots as read by Setup: one list per points group.
    std::vector<std::vector<glm::vec3>> GetCounts() const { return m_pointLists; }
    // The file's filaments as one skeleton, read from the file on every call.
    SWCP::Graph GetSWCGraph();
    void SetMaskFile(const TQ::FileHandle& file) override;
    std::mutex* GetMaskFileMutex() override { return &m_maskFileMutex; }
    boost::filesystem::path GetMetadataArchivePath() const { return m_metadataArchivePath; }
    // Node id -> (block x, block y, block z, depth), fixed by CreateIndex.
    const std::map<int, glm::ivec4>& GetNodeTable() const { return m_nodeTable; }
    int GetNodeCount() const { return m_nodeCount; }

    // Seeds the voxel size and unit of a new database; the current experiment stays.
    void SetExperiment(const std::string& experiment) override;
    std::string GetProjectName() override { return m_name; }

    void InitMemoryReservation() override;
    void Init(DataType, Channels, glm::ivec3, int, int) override {}
    void Terminate() override;
    void Wait() override;
    bool AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache) override;
    using ProjectImplInterface::GetBlock;
    Raster GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted) override;
    Raster GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                            std::function<bool()> stillWanted) override;
    Raster GetMaskBlockRaster(int path) override;
    void GetMaskBlock(int path, uint64_t maskReference, bool request, std::function<bool()> stillWanted) override;
    void DeleteAllMaskBlocks() override;
    Raster GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache) override;
    void FinalizeConversion() override {}
    bool FreeBlock() override;
    void UpdateCacheSize() override;
    ProjectStatus GetStatus() const override { return PS_VALID; }
    MemoryReserver GetReserver() override;
    int GetFrameCount() const override;
    int GetPyramidHeight() const override { return m_pyramidHeight; }
    int GetTreeK() const override { return m_treeK; }
    glm::ivec3 GetBlockSize() override { return m_blockSize; }
    Channels GetChannelCount() const override;
    DataType GetDataType() const override;
    boost::filesystem::path GetPathToZvgFile() override { return m_imarisPath; }
    boost::filesystem::path GetPathToZvkFile() const override { return m_maskPath; }
    uint64_t GetCacheSize() override;
    void SetMinCacheSize(uint64_t size) override { m_minCacheSize = size; }
    void SetMaxCacheSize(uint64_t size) override { m_maxCacheSize = size; }
    uint64_t GetMaxCacheSize() override { return m_maxCacheSize; }
    glm::mat4 GetSWCTransform() override;
    // The file's voxel size, asked of the reader every time.
    glm::vec3 GetVoxelSize() override;
    void CreateIndex() override;
    glm::vec3 GetProjectDimensions(glm::vec3 scale) override;

private:
    struct Placement
    {
        glm::ivec3 origin{0};
        int level = 0;
        bool valid = false;
    };

    // Where the block of a node lies: its level and its first voxel there.
    Placement LocateNode(int path) const;
    glm::ivec3 GetMaskBlockSize() const;
    // The cache ids of a block and of a node's mask; false outside the tree, the
    // frames or the cache. Under the cache mutex.
    bool ImageId(int frame, int path, uint64_t& id) const;
    bool MaskId(int path, uint64_t& id) const;

    void ReadImageJob(int frame, int path, Placement placement, const std::function<bool()>& stillWanted,
                      bool withMask, uint64_t maskOffset);
    void ReadMaskJob(int path, uint64_t maskOffset, const std::function<bool()>& stillWanted);
    // Reads the image block and stores it; its stamp.
    uint64_t LoadImage(int frame, int path, const Placement& placement);
    // The mask raster at the offset (0: zeros); under no lock.
    Raster LoadMask(uint64_t maskOffset);
    void PackMetadataArchive();

    boost::filesystem::path m_imarisPath;
    boost::filesystem::path m_maskPath;
    TQ::FileHandle m_maskFile;
    std::string m_name;
    std::map<int, glm::ivec4> m_nodeTable;
    std::unique_ptr<SerialTaskManager> m_ioQueue;
    // The block ids of the octree over the frames; no offsets are kept in it.
    Index m_index;
    // The blocks and, in the ids of time point 0, the nodes' masks.
    BlockCache m_cache;
    std::mutex m_maskFileMutex;
    DataProvider m_reader;
    std::vector<std::vector<glm::vec3>> m_pointLists;
    uint64_t m_minCacheSize = 0;
    uint64_t m_maxCacheSize = uint64_t{1} << 40;
    glm::ivec3 m_blockSize{0};
    int m_pyramidHeight = 0;
    int m_nodeCount = 1;
    std::shared_ptr<ReserverTarget> m_reserverTarget;
    MemoryReserver m_reserver;
    int m_treeK = 8;
};
} // namespace ProjectIO
