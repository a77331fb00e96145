#include "datalibraries/IndexFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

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
    const bool written = file.Write(text.data(), text.size());
    file.Close();
    if (!written)
    {
        LogMessage(LogError, "The %s could not be saved: writing %s failed", label, temporary.c_str());
        ZVLOG_LOCATION();
        FileSystem::Delete(temporary, Location::ProgramData);
        return false;
    }
    FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(temporary, Location::ProgramData));

    const bool hadIndex = FileSystem::IsFile(indexName, Location::ProgramData) ||
                          FileSystem::IsDirectory(indexName, Location::ProgramData);
    const bool backedUp = hadIndex && FileSystem::Rename(indexName, backup, Location::ProgramData);
    if (hadIndex && !backedUp)
        LogMessage(LogWarning, "The %s index could not be moved to %s", label, backup.c_str());
    if (!FileSystem::Rename(temporary, indexName, Location::ProgramData))
    {
        LogMessage(LogError, "The %s could not be saved: %s did not take the name %s", label, temporary.c_str(),
                   indexName.c_str());
        ZVLOG_LOCATION();
        if (backedUp && !FileSystem::Rename(backup, indexName, Location::ProgramData))
            LogMessage(LogError, "The last saved %s is kept as %s", label, backup.c_str());
        FileSystem::Delete(temporary, Location::ProgramData);
        return false;
    }
    // Whatever held the backup's name when the index could not move there stays.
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
} // namespace DataLibraries
