#include "foundation/voxels/octree/MaskOctreeFile.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/MaskFileLayout.h"
#include "projectfileio/Record.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace
{
// The backup starts with the index offset and the file length it was taken at.
constexpr uint64_t kBackupHeaderLength = 16;

bool IsFile(const fs::path& path)
{
    boost::system::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// The project folder may be writable by others: its files are opened only where they
// are plain files, never through a link someone placed at their name.
TQ::FileHandle Open(const fs::path& path, TQ::IFile::MODE mode)
{
    std::string why;
    TQ::FileHandle file = TQ::FileSystem::OpenOwnFile(path, mode, why);
    if (!file.Valid() && why == "is a link")
        LogMessage(LogError, "%s is a link, not a file of the project's: it is neither read nor written.",
                   path.string().c_str());
    return file;
}

bool IsLink(const fs::path& path)
{
    boost::system::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}
} // namespace

std::unique_lock<std::mutex> MaskOctreeFile::LockIO()
{
    return std::unique_lock<std::mutex>(*m_ioMutex);
}

void MaskOctreeFile::Bind(const ProjectIO::Project& project, int treeK, int frameCount, int pyramidHeight,
                          glm::ivec3 blockSize)
{
    Unbind();
    const fs::path path = project.GetPathToZvkFile();
    if (path.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_project = project;
        m_path = path;
        m_maskBlockSize = ProjectIO::MaskFileLayout::BlockSize(blockSize);
        m_firstHeader = ProjectIO::FirstHeader{ProjectIO::IO_MAGIC_INT_MASK, ProjectIO::IO_VERSION};
        m_mainHeader = ProjectIO::MainHeader{m_maskBlockSize, frameCount, pyramidHeight, 1, 1};
        m_index = ProjectIO::Index();
        m_index.indexOffset = ProjectIO::kFirstRecordOffset;
        m_refused = false;
        m_isSaving = false;
    }
    if (IsLink(m_path))
    {
        LogMessage(LogError, "The mask file %s is a link, not a file of the project's: masks are not saved.",
                   m_path.string().c_str());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refused = true;
        return;
    }
    if (!IsFile(m_path))
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_index.Reserve(treeK, frameCount, pyramidHeight);
        }
        InitFile();
    }
    Open();
}

void MaskOctreeFile::Unbind()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    {
        std::unique_lock<std::mutex> io = LockIO();
        m_file = TQ::FileHandle();
    }
    m_ioMutex = &m_ownIOMutex;
    m_project = ProjectIO::Project(nullptr);
    m_path.clear();
    m_index = ProjectIO::Index();
    m_refused = false;
}

void MaskOctreeFile::InitFile()
{
    if (ConfigManager::GetBoolVariable("demoMode"))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_path.empty())
            return;
        std::unique_lock<std::mutex> io = LockIO();
        // Made beside its name and moved there with its headers: never created through
        // a link at the name.
        fs::path created;
        TQ::FileHandle file = TQ::FileSystem::CreateFileBeside(m_path, created);
        if (!file.Valid())
        {
            LogMessage(LogError, "The mask file %s cannot be created.", m_path.string().c_str());
            return;
        }
        boost::system::error_code error;
        try
        {
            m_firstHeader = ProjectIO::FirstHeader{ProjectIO::IO_MAGIC_INT_MASK, ProjectIO::IO_VERSION};
            m_mainHeader.blockSize = m_maskBlockSize;
            m_mainHeader.channels = 1;
            m_mainHeader.dataType = 1;
            file.Seek(0);
            m_firstHeader.Write(file);
            m_mainHeader.Write(file);
            if (!file.FlushAndCheck())
                throw std::runtime_error("the headers did not reach the disk");
            fs::rename(created, m_path, error);
            if (error)
                throw std::runtime_error(error.message());
        }
        catch (const std::runtime_error& e)
        {
            LogMessage(LogError, "The mask file %s cannot be written: %s", m_path.string().c_str(), e.what());
            file = TQ::FileHandle();
            fs::remove(created, error);
            return;
        }
        m_index.indexOffset = file.GetSize();
        m_file = file;
        m_refused = false;
    }
    AppendIndex(false);
    ShareWithProject();
}

void MaskOctreeFile::WriteBackup(const fs::path& backupPath, uint64_t fileLength)
{
    if (IsLink(backupPath))
    {
        LogMessage(LogError, "The mask index backup %s is a link, not a file of the project's: no backup is written.",
                   backupPath.string().c_str());
        return;
    }
    // Written whole beside its name and moved over it, so it is exactly as long as
    // what it holds and a failed write leaves the earlier backup.
    fs::path created;
    TQ::FileHandle backup = TQ::FileSystem::CreateFileBeside(backupPath, created);
    if (!backup.Valid())
    {
        LogMessage(LogError, "The mask index backup %s cannot be written.", backupPath.string().c_str());
        return;
    }
    boost::system::error_code error;
    try
    {
        TQSerialisation::WriteUInt64(backup, m_index.indexOffset);
        TQSerialisation::WriteUInt64(backup, fileLength);
        m_index.Write(backup);
        if (!backup.FlushAndCheck())
            throw std::runtime_error("it did not reach the disk");
        backup.Close();
        fs::rename(created, backupPath, error);
        if (error)
            throw std::runtime_error(error.message());
    }
    catch (const std::runtime_error& e)
    {
        LogMessage(LogError, "The mask index backup %s cannot be written: %s", backupPath.string().c_str(), e.what());
        backup = TQ::FileHandle();
        fs::remove(created, error);
    }
}

// Cuts the file back to its length at the last opening and writes the table of
// that time again. Records reserved since are lost; blocks rewritten in place
// keep their newer content.
bool MaskOctreeFile::Repair(const fs::path& backupPath)
{
    TQ::FileHandle backup = ::Open(backupPath, TQ::IFile::FILE_READ);
    if (!backup.Valid() || backup.GetSize() < kBackupHeaderLength + ProjectIO::Index::EncodedLength(0))
        return false;
    uint64_t indexOffset = 0, length = 0;
    TQSerialisation::ReadUInt64(backup, indexOffset);
    TQSerialisation::ReadUInt64(backup, length);
    ProjectIO::Index index;
    if (!index.Read(backup) || index.capacity != index.offsets.size() || index.indexOffset != indexOffset)
        return false;
    const uint64_t tableLength = ProjectIO::Index::EncodedLength(index.offsets.size());
    // The backup must describe an earlier state of this very file.
    if (backup.GetSize() != kBackupHeaderLength + tableLength || indexOffset < ProjectIO::kFirstRecordOffset ||
        indexOffset + tableLength != length || length > m_file.GetSize())
        return false;

    m_file = TQ::FileHandle();
    boost::system::error_code error;
    fs::resize_file(m_path, length, error);
    if (error)
    {
        LogMessage(LogError, "The mask file %s cannot be cut back: %s", m_path.string().c_str(),
                   error.message().c_str());
        return false;
    }
    m_file = ::Open(m_path, TQ::IFile::FILE_READ_UPDATE);
    if (!m_file.Valid())
        return false;
    m_file.Seek(indexOffset);
    index.Write(m_file);
    m_file.Flush();
    m_index = std::move(index);
    LogMessage(LogInfo, "The .zvk file has been recovered with last backup.");
    return true;
}

void MaskOctreeFile::Open()
{
    fs::path backupPath;
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!IsFile(m_path))
            return;
        backupPath = m_path;
        backupPath.replace_extension(".mib");
        const bool hasBackup = IsFile(backupPath);
        std::unique_lock<std::mutex> io = LockIO();
        m_file = ::Open(m_path, TQ::IFile::FILE_READ_UPDATE);
        try
        {
            if (m_file.Valid() &&
                ProjectIO::MaskFileLayout::ReadHeaders(m_file, m_maskBlockSize, m_firstHeader, m_mainHeader))
            {
                if (ProjectIO::MaskFileLayout::ReadIndex(m_file, m_index))
                {
                    WriteBackup(backupPath, m_file.GetSize());
                    opened = true;
                }
                else if (hasBackup)
                    opened = Repair(backupPath);
            }
        }
        catch (const std::runtime_error& e)
        {
            LogMessage(LogError, "%s", e.what());
        }
        // A file that is not a sound mask file stays as it is: nothing is written to it.
        m_refused = !opened;
        if (!opened)
            m_file = TQ::FileHandle();
    }
    ZVASSERT(opened, "Zvk file is broken.");
    if (opened)
        ShareWithProject();
}

// From here on the project reads masks through the driver's handle, and the
// driver's file I/O takes the project's mutex.
void MaskOctreeFile::ShareWithProject()
{
    const ProjectIO::ProjectImplInterfacePtr implementation = m_project.GetImplementation();
    if (!implementation)
        return;
    TQ::FileHandle file;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        file = m_file;
    }
    implementation->SetMaskFile(file);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::mutex* shared = implementation->GetMaskFileMutex())
        m_ioMutex = shared;
}

uint64_t MaskOctreeFile::GetPayloadSize() const
{
    return ProjectIO::MaskFileLayout::PayloadSize(m_maskBlockSize);
}

void MaskOctreeFile::AppendBlock(int id, IMaskBlockWriter* writer)
{
    if (ConfigManager::GetBoolVariable("demoMode"))
        return;
    uint64_t offset = 0;
    const uint64_t payload = GetPayloadSize();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_path.empty() || m_refused || !m_file.Valid())
            return;
        const bool inside = id >= 0 && static_cast<uint64_t>(id) < m_index.offsets.size();
        ZVASSERT(inside, "Out of index.");
        if (!inside || m_index.offsets[static_cast<size_t>(id)] > 1)
            return;
        // A record that nobody writes would leave the index pointing past the file.
        if (writer == nullptr)
        {
            LogMessage(LogWarning, "Mask block %d has no writer; nothing is reserved.", id);
            return;
        }
        offset = m_index.indexOffset;
        LogMessage(LogInfo, "Offset for block %d set to %llu.", id, static_cast<unsigned long long>(offset));
        // A stale node keeps its stale bit: the new record holds nothing yet, and its
        // content is still to be rebuilt from its ancestor.
        uint64_t& entry = m_index.offsets[static_cast<size_t>(id)];
        entry = offset | (entry & 1);
        m_index.indexOffset = offset + payload + ProjectIO::Record::kFramingLength;
    }
    writer->AppendMaskBlock(id, offset, payload);
}

bool MaskOctreeFile::EndsWithCurrentTable() const
{
    const uint64_t length = m_file.GetSize();
    if (length != m_index.indexOffset + ProjectIO::Index::EncodedLength(m_index.offsets.size()))
        return false;
    int32_t tag = 0;
    uint64_t indexOffset = 0;
    m_file.Seek(length - ProjectIO::Index::kTailLength);
    return m_file.ReadUInt64(indexOffset) && m_file.ReadInt(tag) && indexOffset == m_index.indexOffset &&
           tag == ProjectIO::IO_INDEX_TABLE_DONE;
}

bool MaskOctreeFile::AppendIndex(bool atIndexOffset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_refused || !IsFile(m_path))
        return false;
    std::unique_lock<std::mutex> io = LockIO();
    if (!m_file.Valid())
        return false;
    try
    {
        // Written where the records end unless the file already ends with this
        // very table: a table left behind by a longer one must not be taken for it.
        if (atIndexOffset || !EndsWithCurrentTable())
        {
            m_file.Seek(m_index.indexOffset);
            m_index.Write(m_file);
            m_file.Flush();
        }
    }
    catch (const std::runtime_error& e)
    {
        LogMessage(LogError, "The mask index cannot be written to %s: %s", m_path.string().c_str(), e.what());
    }
    return false;
}

uint64_t MaskOctreeFile::GetBlockOffsetByID(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool inside = id >= 0 && static_cast<uint64_t>(id) < m_index.offsets.size();
    ZVASSERT(inside, "Out of index.");
    if (!inside)
        return 0;
    const uint64_t entry = m_index.offsets[static_cast<size_t>(id)];
    if (entry >= 2)
        return (entry & ~uint64_t{1}) + kRecordHeaderLength;
    ZVASSERT(false, "Mask block meta data is corrupted.");
    return entry;
}

uint64_t MaskOctreeFile::GetBlockReference(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id < 0 || static_cast<uint64_t>(id) >= m_index.offsets.size())
        return 0;
    return m_index.offsets[static_cast<size_t>(id)];
}

uint64_t MaskOctreeFile::GetIndexOffset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_index.indexOffset;
}

void MaskOctreeFile::SetIsSaving(bool saving)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isSaving = saving;
}

bool MaskOctreeFile::GetIsSaving()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isSaving;
}

uint64_t MaskOctreeFile::GetCapacity()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_index.offsets.size();
}

void MaskOctreeFile::SetStale(int id, bool stale)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id < 0 || static_cast<uint64_t>(id) >= m_index.offsets.size())
        return;
    uint64_t& entry = m_index.offsets[static_cast<size_t>(id)];
    entry = stale ? (entry | uint64_t{1}) : (entry & ~uint64_t{1});
}

bool MaskOctreeFile::ReadBlock(int id, Raster& raster)
{
    uint64_t entry = 0;
    TQ::FileHandle file;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (id < 0 || static_cast<uint64_t>(id) >= m_index.offsets.size())
            return false;
        entry = m_index.offsets[static_cast<size_t>(id)];
        file = m_file;
    }
    if (entry < 2 || !file.Valid())
        return false;
    const uint64_t offset = entry & ~uint64_t{1};
    const uint64_t expected = Raster::StandardByteSize(Raster::R16, m_maskBlockSize);
    ProjectIO::Record record;
    bool headerRead = false;
    bool payloadRead = false;
    {
        std::unique_lock<std::mutex> io = LockIO();
        // The region store writes records through a handle of its own: what this
        // handle buffered from an earlier read may be out of date.
        file.Flush();
        file.Seek(offset);
        headerRead = record.ReadHeader(file);
        // Nothing from the file is allocated or uploaded unless it is exactly one mask block.
        payloadRead = headerRead && static_cast<uint64_t>(record.dataSize) == expected && record.ReadData(file);
    }
    if (!headerRead)
    {
        ZVASSERT(false, "Failed to read block %d at %lld", id, static_cast<long long>(entry));
        return false;
    }
    if (!payloadRead)
    {
        ZVASSERT(false, "Failed to read block %lld", static_cast<long long>(entry));
        return false;
    }
    std::shared_ptr<uint8_t> bytes(new uint8_t[expected], std::default_delete<uint8_t[]>());
    std::memcpy(bytes.get(), record.data.get(), expected);
    raster = Raster::ConstructFromData(Raster::R16, m_maskBlockSize, std::move(bytes));
    return raster.Valid();
}
