#include "projectfileio/ProjectImplStandard.h"

#include "platform/files/FileOperations.h"
#include "projectfileio/BlockScrambler.h"
#include "taskmanager/SerialTaskManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include <boost/filesystem/operations.hpp>

#include <string>
#include <vector>

namespace ProjectIO
{
namespace fs = boost::filesystem;

ProjectImplStandard::~ProjectImplStandard()
{
    // No job runs past this point, so nothing else touches the files or the caches.
    Terminate();
    {
        std::lock_guard<std::mutex> lock(m_freeStepTarget->mutex);
        m_freeStepTarget->project = nullptr;
    }
    const ProjectStatus status = m_status;
    if (m_blockFile.Valid() && status != PS_INVALID)
    {
        {
            std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
            m_cache.ClearImages();
        }
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        WriteIndexOnClose();
        TQ::FileHandle file = m_blockFile;
        ZVASSERT(file.Valid(), "Project was not openned, but 'Close' was called.");
        if (m_dbAccessor.IsOpen())
        {
            CloseDatabase();
            if (m_metadataIsCopy)
            {
                // Read from the archive while another instance held the working
                // database: that instance writes the archive.
                boost::system::error_code error;
                fs::remove_all(m_dbAccessor.GetPath(), error);
            }
            else if (m_useLock.Held() && !m_useLock.IsStillAt(m_blockFilePath))
            {
                // Another process put a new project in its place: the archive at the
                // path is that project's, and this one's metadata have nowhere to go.
                boost::system::error_code missing;
                if (fs::exists(m_blockFilePath, missing))
                    LogMessage(LogWarning,
                               "The project %s was replaced by another one while it was open here; its metadata "
                               "archive is left as the new project has it, and the changes made here are not saved.",
                               m_blockFilePath.string().c_str());
                else
                    LogMessage(LogWarning,
                               "The project %s was moved or removed while it was open here; the changes made to its "
                               "metadata are not saved.",
                               m_blockFilePath.string().c_str());
                boost::system::error_code error;
                fs::remove_all(m_dbAccessor.GetPath(), error);
            }
            else if (!m_scrambled || (m_firstHeader.version & IO_SIGNED_CUSTOM_KEY))
            {
                m_blockFile = TQ::FileHandle();
                if (PackMetadataArchive())
                    LogLine(std::string(" ") + kArchiveWrittenLine + "\n");
            }
            else
            {
                // Signed projects keep their archive as it was signed.
                boost::system::error_code error;
                fs::remove_all(m_dbAccessor.GetPath(), error);
            }
        }
    }
    std::lock_guard<std::mutex> logLock(m_logMutex);
    m_log.close();
    m_blockFile = TQ::FileHandle();
    if (m_writeFailed && status != PS_INVALID)
        RemoveUnfinishedBlocks(status);
}

void ProjectImplStandard::RemoveUnfinishedBlocks(ProjectStatus status)
{
    boost::system::error_code error;
    const std::string name = m_blockFilePath.string();
    if (status == PS_VALID)
    {
        // Blocks added to a finished project: cut back to its last whole time point,
        // which the next opening finds behind the stored or a rebuilt index.
        const uint64_t size = fs::file_size(m_blockFilePath, error);
        if (!error && m_completeEnd != 0 && m_completeEnd < size)
        {
            fs::resize_file(m_blockFilePath, m_completeEnd, error);
            if (!error)
                LogMessage(LogWarning, "The blocks of the unfinished time point were removed from %s.", name.c_str());
        }
        return;
    }
    // A conversion that could not write all its blocks leaves nothing behind.
    if (fs::remove(m_blockFilePath, error) && !error)
        LogMessage(LogWarning, "The unfinished block file %s was removed.", name.c_str());
}

void ProjectImplStandard::WriteIndexOnClose()
{
    if (m_firstHeader.version & HAS_EMBEDDED_ZVM)
        return;
    // A conversion that lost blocks or never finished keeps no index: it must
    // reopen as interrupted, not as a project with holes.
    if (m_status == PS_CONVERSION_WAS_INTERRUPTED || m_writeFailed)
        return;
    if (m_scrambled)
        return;
    const size_t end = m_blockFile.GetSize();
    int32_t magic = 0;
    if (end >= kFirstRecordOffset + sizeof(magic))
    {
        m_blockFile.Seek(end - sizeof(magic));
        m_blockFile.ReadInt(magic);
    }
    if (!m_indexOverwritten && !m_indexChanged && magic == IO_INDEX_TABLE_DONE)
        return;
    try
    {
        m_blockFile.Seek(end);
        m_index.indexOffset = end;
        m_index.Write(m_blockFile);
        m_blockFile.Flush();
    }
    catch (const std::runtime_error& error)
    {
        LogMessage(LogError, "The index of %s could not be written: %s", m_blockFilePath.string().c_str(),
                   error.what());
        ZVLOG_LOCATION();
    }
}

bool ProjectImplStandard::PackMetadataArchive()
{
    const fs::path folder = m_dbAccessor.GetPath();
    std::vector<std::string> names;
    TQ::FileSystem::GetFileList((folder / "*").string(), names);
    if (names.empty())
    {
        // The database is gone (another process removed it): an archive packed of
        // nothing would replace the project's metadata.
        LogMessage(LogError, "The working database %s of %s is missing; the metadata archive %s is left as it is.",
                   folder.string().c_str(), m_blockFilePath.string().c_str(), m_metadataArchivePath.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    // Written to a new file of its own beside the archive (never through an entry
    // someone else placed there) and renamed over it only when complete, so a failed
    // close never leaves a damaged archive.
    fs::path temporary;
    TQ::FileHandle zipfile = TQ::FileSystem::CreateFileBeside(m_metadataArchivePath, temporary);
    if (!zipfile.Valid())
    {
        ZVASSERT(zipfile.Valid(), "Can not create zip file!.");
        return false;
    }
    const bool customKey = (m_firstHeader.version & IO_SIGNED_CUSTOM_KEY) != 0;
    bool complete = true;
    {
        ZipWriter writer(zipfile);
        for (const std::string& name : names)
        {
            const fs::path member = folder / name;
            boost::system::error_code error;
            if (fs::is_directory(member, error))
                continue;
            TQ::FileHandle file = TQ::FileSystem::OpenFile(member, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
            if (!file.Valid())
            {
                ZVASSERT(file.Valid(), "Can not create zip file!.");
                complete = false;
                break;
            }
            if (customKey)
            {
                // Scrambled in memory; the database files themselves stay as they are.
                auto copy = std::make_shared<TQ::MemoryFile>(nullptr, file.GetSize());
                if (!file.Read(copy->GetPointer(), file.GetSize()))
                {
                    complete = false;
                    break;
                }
                BlockScrambler::Scramble(copy->GetPointer(), file.GetSize(), m_fileKey, 0);
                writer.AddFile(name, TQ::FileHandle(copy, member), 0);
            }
            else
                writer.AddFile(name, file, 0);
        }
        complete = complete && writer.Ok();
    }
    // The central directory and the last buffered bytes reach the file only now.
    complete = zipfile.FlushAndCheck() && complete;
    const int writeError = zipfile.WriteError();
    zipfile.Close();
    boost::system::error_code error;
    if (!complete || !TQ::Platform::MoveReplacing(temporary, m_metadataArchivePath))
    {
        LogMessage(LogError, "The metadata archive %s was not written%s%s; the database stays in %s.",
                   m_metadataArchivePath.string().c_str(), writeError != 0 ? ", " : "",
                   writeError != 0 ? TQ::WriteErrorText(writeError).c_str() : "", folder.string().c_str());
        ZVLOG_LOCATION();
        fs::remove(temporary, error);
        return false;
    }
    fs::remove_all(folder, error);
    return true;
}
} // namespace ProjectIO
