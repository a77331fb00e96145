#include "platform/fileaccess/PrivateFolder.h"

#include "platform/knownfolders/KnownFolders.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace TQ::Platform
{
boost::filesystem::path GetPrivateTempFolder()
{
    const boost::filesystem::path folder =
        GetKnownFolder(KnownFolder::Temp) / ("Zovista-" + std::to_string(static_cast<unsigned long>(geteuid())));
    const std::string native = folder.string();
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Whatever stands there must be our own folder, closed to everyone else.
    struct stat info = {};
    if (lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

bool CreatePrivateFolder(const boost::filesystem::path& folder)
{
    boost::system::error_code error;
    if (folder.has_parent_path())
        boost::filesystem::create_directories(folder.parent_path(), error);
    const std::string native = folder.string();
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info = {};
    if (lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    return (info.st_mode & 077) == 0 || chmod(native.c_str(), 0700) == 0;
}

bool IsReadableByOthers(const boost::filesystem::path& file)
{
    struct stat info = {};
    if (stat(file.string().c_str(), &info) != 0)
        return false;
    return (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}
} // namespace TQ::Platform
