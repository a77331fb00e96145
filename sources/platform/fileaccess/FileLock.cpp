#include "platform/fileaccess/FileLock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace TQ::Platform
{
FileLockProbe ProbeExclusiveLock(const boost::filesystem::path& path)
{
    const std::string native = path.string();
    if (access(native.c_str(), R_OK | W_OK) != 0)
        return FileLockProbe::NoAccess;
    struct stat info = {};
    if (stat(native.c_str(), &info) != 0)
        return FileLockProbe::NoAccess;

    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
    {
        std::istringstream fields(line);
        std::string field;
        // Lines of blocked requests carry "->" before their fields; the file id
        // is the sixth field either way.
        int index = 0;
        while (fields >> field)
        {
            if (field == "->")
                continue;
            if (++index == 6)
                break;
        }
        // The kernel names each locked file as "major:minor:inode", the device
        // numbers in hexadecimal.
        unsigned int fileMajor = 0, fileMinor = 0;
        unsigned long long inode = 0;
        if (index == 6 && std::sscanf(field.c_str(), "%x:%x:%llu", &fileMajor, &fileMinor, &inode) == 3 &&
            fileMajor == major(info.st_dev) && fileMinor == minor(info.st_dev) && inode == info.st_ino)
            return FileLockProbe::Held;
    }
    return FileLockProbe::Free;
}
} // namespace TQ::Platform
