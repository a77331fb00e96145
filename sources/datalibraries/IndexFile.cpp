#include "datalibraries/IndexFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"

#include <boost/filesystem/operations.hpp>

namespace DataLibraries
{
using TQ::FileSystem;
using TQ::Location;

namespace
{
// Copies the live index over its backup through a file of this process's own beside
// the backup: two processes that save at once never write into one file.
bool CopyToBackup(const boost::filesystem::path& index, const boost::filesystem::path& backup)
{
    boost::filesystem::path created;
    TQ::FileHandle copy = FileSystem::CreateFileBeside(backup, created);
    if (!copy.Valid())
        return false;
    TQ::FileHandle in = FileSystem::OpenFile(index, TQ::IFile::FILE_READ, Location::WorkingDir);
    std::string bytes(in.Valid() ? in.GetSize() : 0, '\0');
    bool copied = in.Valid() && (bytes.empty() || in.Read(bytes.data(), bytes.size())) &&
                  (bytes.empty() || copy.Write(bytes.data(), bytes.size())) && copy.FlushAndCheck();
    copy.Close();
    boost::system::error_code error;
    if (copied)
    {
        boost::filesystem::rename(created, backup, error);
        copied = !error;
    }
    if (!copied)
        boost::filesystem::remove(created, error);
    return copied;
}
} // namespace

bool ReplaceIndexFile(const std::string& indexName, const std::string& text, bool keepBackup, const char* label)
{
    const std::string backup = indexName + ".bak";
    const boost::filesystem::path indexPath = FileSystem::GetAbsolutePath(indexName, Location::ProgramData);
    const boost::filesystem::path backupPath = FileSystem::GetAbsolutePath(backup, Location::ProgramData);
    boost::system::error_code fsError;
    boost::filesystem::create_directories(indexPath.parent_path(), fsError);
    // A file of this process's own beside the index: two processes that share the
    // folder (one home, two engines) each write their own and never each other's.
    boost::filesystem::path temporary;
    TQ::FileHandle file = FileSystem::CreateFileBeside(indexPath, temporary);
    if (!file.Valid())
    {
        LogMessage(LogError, "The %s could not be saved: no new file can be made beside %s", label,
                   indexPath.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    // Buffered bytes reach the disk only at the flush: a full disk shows there.
    const bool written = file.Write(text.data(), text.size()) && file.FlushAndCheck();
    const int error = file.WriteError();
    file.Close();
    if (!written)
    {
        LogMessage(LogError, "The %s could not be saved: writing %s failed, %s", label, temporary.string().c_str(),
                   TQ::WriteErrorText(error).c_str());
        ZVLOG_LOCATION();
        boost::filesystem::remove(temporary, fsError);
        return false;
    }
    FileSystem::GrantAllUsersFilePermission(temporary);

    // The previous index is copied to the backup rather than moved there, and the new
    // one then replaces it in one rename: a process stopped at any moment leaves the
    // index under its own name, the old one or the new one.
    const bool hadIndex = FileSystem::IsFile(indexName, Location::ProgramData);
    const bool backedUp = hadIndex && CopyToBackup(indexPath, backupPath);
    if (hadIndex && !backedUp)
        LogMessage(LogWarning, "The %s index could not be copied to %s", label, backup.c_str());
    boost::filesystem::rename(temporary, indexPath, fsError);
    if (fsError)
    {
        LogMessage(LogError, "The %s could not be saved: %s did not take the name %s: %s", label,
                   temporary.string().c_str(), indexName.c_str(), fsError.message().c_str());
        ZVLOG_LOCATION();
        boost::filesystem::remove(temporary, fsError);
        return false;
    }
    // Whatever held the backup's name when the index could not be copied there stays.
    if (keepBackup)
    {
        if (backedUp)
            LogMessage(LogError, "The unreadable %s index is kept as %s", label, backup.c_str());
    }
    else if (backedUp || !hadIndex)
    {
        FileSystem::Delete(backup, Location::ProgramData);
    }
    return true;
}

bool RestoreIndexFromBackup(const std::string& indexName, const char* label)
{
    const std::string backup = indexName + ".bak";
    if (FileSystem::IsFile(indexName, Location::ProgramData) || FileSystem::IsDirectory(indexName, Location::ProgramData) ||
        !FileSystem::IsNonEmptyFile(backup, Location::ProgramData))
        return false;
    if (!FileSystem::Rename(backup, indexName, Location::ProgramData))
        return false;
    LogMessage(LogWarning, "The %s index was missing after an interrupted save; the previous index %s was restored",
               label, backup.c_str());
    return true;
}
} // namespace DataLibraries
