#include "platform/ipc/IpcEndpoint.h"

#include "platform/knownfolders/KnownFolders.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace TQ::Platform
{
namespace
{
constexpr const char* kLogicalPrefix = "ipc:///";
constexpr const char* kTransportPrefix = "ipc://";

std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Makes the folder (one level) when it is missing and checks that it belongs to
// this user alone. The folder in the shared temporary folder is ours by name only:
// when an earlier run left it wider open, it is narrowed again.
bool PrepareFolder(const std::string& folder, bool narrow, std::string& error)
{
    if (folder.empty() || folder[0] != '/')
    {
        error = "the folder \"" + folder + "\" is not an absolute path";
        return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = "cannot make the folder \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    struct stat info{};
    if (lstat(folder.c_str(), &info) != 0)
    {
        error = "cannot inspect the folder \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
    {
        error = "\"" + folder + "\" is not a folder of this user";
        return false;
    }
    if ((info.st_mode & 077) != 0)
    {
        if (!narrow || chmod(folder.c_str(), 0700) != 0)
        {
            error = "other users may enter the folder \"" + folder + "\"";
            return false;
        }
    }
    return true;
}
} // namespace

bool ResolveIpcAddress(const std::string& logicalAddress, const std::string& configuredFolder, std::string& address,
                       std::string& error)
{
    const size_t prefixLength = std::strlen(kLogicalPrefix);
    const std::string name = logicalAddress.compare(0, prefixLength, kLogicalPrefix) == 0
                                 ? logicalAddress.substr(prefixLength)
                                 : std::string();
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    {
        error = "\"" + logicalAddress + "\" is not a local channel address";
        return false;
    }

    std::string folder = FromEnvironment(kIpcFolderVariable);
    bool narrow = false;
    if (folder.empty())
        folder = configuredFolder;
    if (folder.empty())
        folder = FromEnvironment("XDG_RUNTIME_DIR");
    if (folder.empty())
    {
        folder = (GetKnownFolder(KnownFolder::Temp) / ("zovista-" + std::to_string(geteuid()))).string();
        narrow = true;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!PrepareFolder(folder, narrow, error))
        return false;

    const std::string path = folder + "/" + name;
    if (path.size() >= sizeof(sockaddr_un::sun_path))
    {
        error = "the socket path \"" + path + "\" is too long";
        return false;
    }
    address = kTransportPrefix + path;
    return true;
}

uint64_t GetCurrentUserId()
{
    return static_cast<uint64_t>(geteuid());
}
} // namespace TQ::Platform
