#include "configsettings/FileSystemConfigFiles.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

namespace
{
TQ::Location::Type LocationOf(ConfigFileAccess::Place place)
{
    return place == ConfigFileAccess::Place::Resources ? TQ::Location::Resources : TQ::Location::LocalAppData;
}
} // namespace

TQ::FileHandle FileSystemConfigFiles::OpenFile(const std::string& name, TQ::IFile::MODE mode, Place place)
{
    // Folder creation can fail (no permission, a file in the way); the store treats
    // that like any file that cannot be opened.
    try
    {
        return TQ::FileSystem::OpenFile(name, mode, LocationOf(place));
    }
    catch (const boost::filesystem::filesystem_error& error)
    {
        LogMessage(LogError, "Cannot open %s: %s", name.c_str(), error.what());
        ZVLOG_LOCATION();
        return {};
    }
}

bool FileSystemConfigFiles::IsFile(const std::string& name, Place place)
{
    return TQ::FileSystem::IsFile(name, LocationOf(place));
}

bool FileSystemConfigFiles::Rename(const std::string& from, const std::string& to, Place place)
{
    return TQ::FileSystem::Rename(from, to, LocationOf(place));
}

void FileSystemConfigFiles::Delete(const std::string& name, Place place)
{
    try
    {
        TQ::FileSystem::Delete(name, LocationOf(place));
    }
    catch (const boost::filesystem::filesystem_error& error)
    {
        LogMessage(LogError, "Cannot delete %s: %s", name.c_str(), error.what());
        ZVLOG_LOCATION();
    }
}

boost::filesystem::path FileSystemConfigFiles::GetAbsolutePath(const std::string& name, Place place)
{
    return TQ::FileSystem::GetAbsolutePath(name, LocationOf(place));
}
