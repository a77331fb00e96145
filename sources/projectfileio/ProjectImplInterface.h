#pragma once

#include "foundation/memorymanagement/MemoryReserver.h"
#include "foundation/voxels/raster/ProjectTypes.h"
#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/ProjectMeta.h"
#include "projectfileio/metadata/CoordinateFrame.h"

#include <boost/filesystem/path.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace leveldb
{
struct Options;
}

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
class ProjectImplInterface;
using ProjectImplInterfacePtr = std::shared_ptr<ProjectImplInterface>;

// What every kind of project (the native block file, Imaris files, MouseLight block
// trees) offers the handle: block access, geometry, caching and its metadata.
class ProjectImplInterface : public ProjectMeta
{
public:
    ProjectImplInterface() = default;
    virtual ~ProjectImplInterface();

    ProjectImplInterface(const ProjectImplInterface&) = delete;
    ProjectImplInterface& operator=(const ProjectImplInterface&) = delete;

    // Creates the project's memory reserver with its callbacks and first limit.
    virtual void InitMemoryReservation() = 0;
    // Starts a new project for conversion.
    virtual void Init(DataType dataType, Channels channels, glm::ivec3 blockSize, int frameCount,
                      int pyramidHeight) = 0;
    // Stops background work, dropping jobs not yet started.
    virtual void Terminate() = 0;
    // Blocks until all queued block work is done.
    virtual void Wait() = 0;
    virtual bool AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache) = 0;
    // The cached block, or an empty raster while its read is pending.
    virtual Raster GetBlock(int frame, int path, bool request);
    // The same; the queued read asks stillWanted before it starts and drops out on false.
    virtual Raster GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted) = 0;
    // Without a mask store the mask reference is ignored.
    virtual Raster GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                                    std::function<bool()> stillWanted);
    virtual Raster GetMaskBlockRaster(int path);
    virtual void GetMaskBlock(int path, uint64_t maskReference, bool request, std::function<bool()> stillWanted);
    virtual void DeleteAllMaskBlocks();
    // A blocking read into the given reservation.
    virtual Raster GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache) = 0;
    virtual void FinalizeConversion() = 0;
    // Where the block file holds a block's bytes as they are, unscrambled and
    // uncompressed: their position in the file, or 0 when it does not.
    virtual uint64_t StoredBlockBytesAt(int /*frame*/, int /*path*/) { return 0; }
    // Reads count bytes of the block file from position; false when they cannot be read.
    virtual bool ReadBlockFileBytes(uint64_t /*position*/, uint64_t /*count*/, uint8_t* /*into*/) { return false; }
    // Drops the cached copy of a loaded block, which its reader now holds alone.
    virtual void ReleaseCachedBlock(int /*frame*/, int /*path*/) {}
    // Evicts one cached block; false when nothing is cached.
    virtual bool FreeBlock() = 0;
    virtual void UpdateCacheSize() = 0;
    virtual ProjectStatus GetStatus() const = 0;
    // Whether a block could not be written because the disk (or the quota, or the
    // file-size limit) was full.
    virtual bool RanOutOfSpace() const { return false; }
    virtual MemoryReserver GetReserver() = 0;
    virtual int GetFrameCount() const = 0;
    virtual int GetPyramidHeight() const = 0;
    virtual int GetTreeK() const = 0;
    virtual glm::ivec3 GetBlockSize() = 0;
    virtual std::string GetProjectHash() const;
    virtual Channels GetChannelCount() const = 0;
    virtual DataType GetDataType() const = 0;
    virtual boost::filesystem::path GetPathToZvgFile() = 0;
    virtual boost::filesystem::path GetPathToZvkFile() const;
    // The mask file as the octree driver keeps it: the project's mask reads go
    // through that one handle, and the driver's writes take GetMaskFileMutex, so a
    // record is never read while it is half written. Null without a mask file.
    virtual void SetMaskFile(const TQ::FileHandle& file);
    virtual std::mutex* GetMaskFileMutex();
    virtual uint64_t GetCacheSize() = 0;
    virtual void SetMinCacheSize(uint64_t size) = 0;
    virtual void SetMaxCacheSize(uint64_t size) = 0;
    virtual uint64_t GetMaxCacheSize() = 0;
    // The matrix applied to imported skeletons.
    virtual glm::mat4 GetSWCTransform() = 0;
    virtual glm::vec3 GetVoxelSize() = 0;
    // Builds the block index and makes the project readable.
    virtual void CreateIndex() = 0;
    // The full-resolution extent, 2^height blocks per axis, scaled per axis.
    virtual glm::vec3 GetProjectDimensions(glm::vec3 scale);
    // False only when the block is known to be missing.
    virtual bool DoesBlockExist(int frame, int path);

    // Opens the metadata database at the handle's folder with the options and
    // registers the experiment "default". A failure is logged; the handle stays closed.
    bool InitDB(const leveldb::Options& options);
    // A copy of the database handle; copies share one database.
    DBAccessor GetDBAccessor() const { return m_dbAccessor; }
    void SetPointer(const ProjectImplInterfacePtr& self) { m_self = self; }
    // A strong reference for background work; empty once destruction has begun.
    ProjectImplInterfacePtr Lock() const { return m_self.lock(); }

protected:
    // Physical units from the corner of the full-resolution extent, at the voxel size.
    CoordinateFrame ProjectFrame() override;

    std::string m_projectName;
    boost::filesystem::path m_projectFolder;
    // The archive into which the database folder is packed on close.
    boost::filesystem::path m_metadataArchivePath;

private:
    std::weak_ptr<ProjectImplInterface> m_self;
};
} // namespace ProjectIO
