#pragma once

#include "foundation/memorymanagement/MemoryReserver.h"
#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/FileHeaders.h"
#include "projectfileio/Index.h"
#include "projectfileio/Project.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/vec3.hpp>

#include <mutex>
#include <utility>

// Reads a project's mask octree file (".zvk" beside the block file) for mask
// statistics, export and the host: one node's mask of 16-bit labels by node index,
// or the node that covers a point at a level, with the node's origin in
// full-resolution voxels. It never writes the file.
class MaskOctreeReader final
{
public:
    MaskOctreeReader();

    // Opens the project's mask file and reads its index. A missing file leaves the
    // reader empty; a file that is not a mask file, or whose table does not fit
    // it, is refused ("Zvk file is broken.") and leaves it without an index.
    void Init(ProjectIO::Project project, int dataType, int channels, glm::ivec3 blockSize, int frameCount,
              int pyramidHeight);

    // The mask of a node, read from the file on every call: an R16 raster of the
    // mask block size (the block size rounded up to multiples of 4), empty when
    // the node has no readable record. Masks are shared by all time points.
    virtual Raster GetBlock(int timepoint, int node, MemoryReservation reservation);
    // The block covering point (full-resolution voxels) at level, and its origin.
    // A node whose mask is held by an ancestor gives the ancestor's block and
    // lowers level accordingly.
    std::pair<Raster, glm::vec3> GetBlockByPoint(unsigned timepoint, int& level, glm::vec3 point);
    // The origin of the node with the given index within its level.
    glm::vec3 GetBlockOffset(unsigned timepoint, int level, int index);
    // True once Init has read a mask file's index; false without a mask file and
    // after a file that was refused.
    bool HasIndex() const { return !m_index.offsets.empty(); }

private:
    glm::ivec3 GetMaskBlockSize() const;
    uint64_t GetMaskBlockBytes() const;
    bool ReadIndex(const TQ::FileHandle& file);

    ProjectIO::Project m_project;
    ProjectIO::FirstHeader m_firstHeader;
    ProjectIO::MainHeader m_mainHeader;
    ProjectIO::Index m_index;
    TQ::FileHandle m_file;
    std::mutex m_callMutex;
    std::mutex m_fileMutex;
};
