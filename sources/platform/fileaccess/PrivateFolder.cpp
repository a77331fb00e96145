#include "platform/fileaccess/PrivateFolder.h"

#include "platform/knownfolders/KnownFolders.h"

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
} // namespace TQ::Platform
