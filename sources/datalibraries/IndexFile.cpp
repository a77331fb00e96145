#include "datalibraries/IndexFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"

#include <boost/filesystem/operations.hpp>

namespace DataLibraries
{
using TQ::FileSystem;
using TQ::Location;

bool ReplaceIndexFile(const std::string& indexName, const std::string& text, bool keepBackup, const char* label)
{
    const std::string temporary = indexName + ".tmp";
    const std::string backup = indexName + ".bak";
    TQ::FileHandle file = FileSystem::OpenFile(temporary, TQ::IFile::FILE_WRITE, Location::ProgramData);
    if (!file.Valid())
    {
        LogMessage(LogError, "The %s could not be saved: %s cannot be written", label, temporary.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    // Buffered bytes reach the disk only at the flush: a full disk shows there.
    const bool written = file.Write(text.data(), text.size()) && file.FlushAndCheck();
    const int error = file.WriteError();
    file.Close();
    if (!written)
    {
        LogMessage(LogError, "The %s could not be saved: writing %s failed, %s", label,
                   FileSystem::GetAbsolutePath(temporary, Location::ProgramData).string().c_str(),
                   TQ::WriteErrorText(error).c_str());
        ZVLOG_LOCATION();
        FileSystem::Delete(temporary, Location::ProgramData);
        return false;
    }
    FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(temporary, Location::ProgramData));

    // The previous index is copied to the backup rather than moved there, and the new
    // one then replaces it in one rename: a process stopped at any moment leaves the
    // index under its own name, the old one or the new one.
    const boost::filesystem::path indexPath = FileSystem::GetAbsolutePath(indexName, Location::ProgramData);
    const boost::filesystem::path backupPath = FileSystem::GetAbsolutePath(backup, Location::ProgramData);
    const bool hadIndex = FileSystem::IsFile(indexName, Location::ProgramData);
    boost::system::error_code copyError;
    const bool backedUp =
        hadIndex &&
        boost::filesystem::copy_file(indexPath, backupPath, boost::filesystem::copy_options::overwrite_existing,
                                     copyError) &&
        !copyError;
    if (hadIndex && !backedUp)
        LogMessage(LogWarning, "The %s index could not be copied to %s", label, backup.c_str());
    if (!FileSystem::Rename(temporary, indexName, Location::ProgramData))
    {
        LogMessage(LogError, "The %s could not be saved: %s did not take the name %s", label, temporary.c_str(),
                   indexName.c_str());
        ZVLOG_LOCATION();
        FileSystem::Delete(temporary, Location::ProgramData);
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
