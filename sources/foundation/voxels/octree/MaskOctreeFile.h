#pragma once

#include "projectfileio/FileHeaders.h"
#include "projectfileio/Index.h"
#include "projectfileio/Project.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <boost/filesystem/path.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <mutex>

class IMaskBlockWriter;
class Raster;

// The painted masks of a project on disk: the mask octree file (".zvk") with one
// uncompressed record per octree node and the index table at its end, and the
// index backup (".mib") from which a file whose last append was cut off is
// repaired. This class keeps the index and hands out record positions; the
// records themselves are written by the region store (IMaskBlockWriter).
//
// A node's entry: 0 no record, 1 no record and stale, otherwise the record's
// offset with bit 0 set while its content is stale. Masks are shared by all time
// points: every node uses the slot of its bare id.
//
// The mutex guards the index, the index offset and the saving flag; file I/O on
// the handle also takes the project's mask-file mutex, because the project reads
// masks through the same handle.
class MaskOctreeFile
{
public:
    // The length of a record's header: the payload starts this far after it.
    static constexpr uint64_t kRecordHeaderLength = 20;

    // An entry naming a record whose content is current.
    static bool IsUpToDateRecord(uint64_t entry) { return entry >= 2 && (entry & 1) == 0; }

    MaskOctreeFile() = default;
    MaskOctreeFile(const MaskOctreeFile&) = delete;
    MaskOctreeFile& operator=(const MaskOctreeFile&) = delete;

    // Binds to a project's mask file (none when the project names no path): sizes
    // the index and creates the file when it is missing, then opens it and shares
    // its handle with the project. Runs on the render thread.
    void Bind(const ProjectIO::Project& project, int treeK, int frameCount, int pyramidHeight,
              glm::ivec3 blockSize);
    // Forgets the project and closes the file.
    void Unbind();

    // Writes a fresh file from the index held in memory.
    void InitFile();
    // Opens the file, reading its index, and refreshes the backup; repairs the file
    // from the backup when it does not end with its table.
    void Open();
    // Reserves the record of node id after the last one and hands it to the writer,
    // which writes it and then asks for the index. Nothing without a writer.
    void AppendBlock(int id, IMaskBlockWriter* writer);
    // Writes the index table into the file; false in every case.
    bool AppendIndex(bool atIndexOffset);
    // The position of node id's payload in the file.
    uint64_t GetBlockOffsetByID(int id);
    // Node id's entry, as the project's masked reads take it (0 outside the index).
    uint64_t GetBlockReference(int id);
    // The number of entries in the index.
    uint64_t GetCapacity();
    // Sets or clears the stale bit of node id's entry; nothing outside the index.
    void SetStale(int id, bool stale);
    // Reads node id's record into an R16 raster of the mask block size. False
    // (logged) when the node has no record, the record cannot be read or its
    // payload is not one mask block.
    bool ReadBlock(int id, Raster& raster);

    boost::filesystem::path GetPath() const { return m_path; }
    void SetIsSaving(bool saving);
    bool GetIsSaving();

    // Read by tests.
    uint64_t GetIndexOffset();
    uint64_t GetPayloadSize() const;
    bool IsRefused() const { return m_refused; }

private:
    // The project's mask-file mutex when it shares the handle, else the own one.
    std::unique_lock<std::mutex> LockIO();
    bool Repair(const boost::filesystem::path& backupPath);
    void WriteBackup(const boost::filesystem::path& backupPath, uint64_t fileLength);
    bool EndsWithCurrentTable() const;
    void ShareWithProject();

    ProjectIO::Project m_project{nullptr};
    boost::filesystem::path m_path;
    ProjectIO::FirstHeader m_firstHeader{ProjectIO::IO_MAGIC_INT_MASK, ProjectIO::IO_VERSION};
    ProjectIO::MainHeader m_mainHeader;
    ProjectIO::Index m_index;
    glm::ivec3 m_maskBlockSize{0};
    TQ::FileHandle m_file;
    // A file that is not a sound mask file is never written.
    bool m_refused = false;

    std::mutex m_mutex;
    std::mutex m_ownIOMutex;
    std::mutex* m_ioMutex = &m_ownIOMutex;
    bool m_isSaving = false;
};
