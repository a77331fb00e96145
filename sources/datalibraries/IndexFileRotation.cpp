#include "datalibraries/IndexFileRotation.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

namespace DataLibraries
{
bool ReplaceIndexFile(const std::string& name, const std::string& text, bool keepPrevious, const std::string& label)
{
    using TQ::FileSystem;
    using TQ::Location;

    const std::string temporary = name + ".tmp";
    const std::string backup = name + ".bak";
    TQ::FileHandle file = FileSystem::OpenFile(temporary, TQ::IFile::FILE_WRITE, Location::ProgramData);
    if (!file.Valid())
    {
        LogMessage(LogError, "The %s could not be saved: %s cannot be written", label.c_str(), temporary.c_str());
        return false;
    }
    const bool written = file.Write(text.data(), text.size());
    file.Close();
    if (!written)
    {
        LogMessage(LogError, "The %s could not be saved: writing %s failed", label.c_str(), temporary.c_str());
        FileSystem::Delete(temporary, Location::ProgramData);
        return false;
    }
    FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(temporary, Location::ProgramData));

    const bool hadIndex =
        FileSystem::IsFile(name, Location::ProgramData) || FileSystem::IsDirectory(name, Location::ProgramData);
    const bool backedUp = hadIndex && FileSystem::Rename(name, backup, Location::ProgramData);
    if (hadIndex && !backedUp)
        LogMessage(LogWarning, "The %s index could not be moved to %s", label.c_str(), backup.c_str());
    if (!FileSystem::Rename(temporary, name, Location::ProgramData))
    {
        LogMessage(LogError, "The %s could not be saved: %s did not take the name %s", label.c_str(),
                   temporary.c_str(), name.c_str());
        ZVLOG_LOCATION();
        if (backedUp && !FileSystem::Rename(backup, name, Location::ProgramData))
            LogMessage(LogError, "The last saved %s is kept as %s", label.c_str(), backup.c_str());
        FileSystem::Delete(temporary, Location::ProgramData);
        return false;
    }
    // Whatever held the backup's name when the index could not move there stays too.
    if (keepPrevious)
    {
        if (backedUp)
            LogMessage(LogError, "The unreadable %s index is kept as %s", label.c_str(), backup.c_str());
    }
    else if (backedUp || !hadIndex)
    {
        FileSystem::Delete(backup, Location::ProgramData);
    }
    return true;
}
} // namespace DataLibraries
