#include "configsettings/FileSystemConfigFiles.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchive.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <boost/filesystem/operations.hpp>

#include <memory>

namespace
{
TQ::Location::Type LocationOf(ConfigFileAccess::Place place)
{
    return place == ConfigFileAccess::Place::Resources ? TQ::Location::Resources : TQ::Location::LocalAppData;
}

// The application's resource archive for a host's process, opened once on first
// need; null in the application's own programs, which add it at start.
const std::shared_ptr<TQ::ZipReader>& ArchiveForHosts()
{
    static const std::shared_ptr<TQ::ZipReader> archive =
        TQ::EngineIsLoadedByHost() ? TQ::OpenResourceArchiveReader() : nullptr;
    return archive;
}
} // namespace

TQ::FileHandle FileSystemConfigFiles::OpenFile(const std::string& name, TQ::IFile::MODE mode, Place place)
{
    // Folder creation can fail (no permission, a file in the way); the store treats
    // that like any file that cannot be opened.
    try
    {
        if (place == Place::Resources && mode == TQ::IFile::FILE_READ &&
            !TQ::FileSystem::IsFile(name, TQ::Location::Resources) && ArchiveForHosts())
            return ArchiveForHosts()->OpenFile(name.c_str());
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
