#include "platform/processes/ProcessControl.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace TQ::Platform
{
namespace
{
std::mutex s_mutex;
std::shared_ptr<ProcessControl> s_control;

bool IsProcessId(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// The file name of the program the process runs: the target of "exe", or, where
// that is not readable, the first word of its command line.
std::string ExecutableName(const std::string& folder)
{
    std::string path(4096, '\0');
    const ssize_t length = readlink((folder + "/exe").c_str(), path.data(), path.size() - 1);
    if (length > 0)
        path.resize(static_cast<size_t>(length));
    else
    {
        std::ifstream command(folder + "/cmdline", std::ios::binary);
        std::getline(command, path, '\0');
    }
    // A program replaced while it runs is shown with " (deleted)".
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
bool SameName(const std::string& found, const std::string& wanted, bool ignoreCase)
{
    if (!ignoreCase)
        return found == wanted;
    return found.size() == wanted.size() &&
           std::equal(found.begin(), found.end(), wanted.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}
} // namespace

ProcessControl& ProcessControl::Get()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_control)
        s_control = std::make_shared<ProcfsProcessControl>();
    return *s_control;
}

void ProcessControl::Set(std::shared_ptr<ProcessControl> control)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_control = std::move(control);
}

int ProcfsProcessControl::StopProcessesByName(const std::string& name)
{
    return Signal(name, false, SIGKILL, INT_MAX);
}

bool ProcfsProcessControl::EndFirstProcessByName(const std::string& name)
{
    return Signal(name, true, SIGTERM, 1) > 0;
}

int ProcfsProcessControl::Signal(const std::string& name, bool ignoreCase, int signal, int limit)
{
    if (name.empty())
        return 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    const uid_t user = getuid();
    const pid_t self = getpid();
    int stopped = 0;
    while (const dirent* entry = readdir(proc))
    {
        if (!IsProcessId(entry->d_name))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat info{};
        if (stat(folder.c_str(), &info) != 0 || info.st_uid != user)
            continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        if (pid == self || !SameName(ExecutableName(folder), name, ignoreCase))
            continue;
        if (kill(pid, signal) == 0 && ++stopped >= limit)
            break;
    }
    closedir(proc);
    return stopped;
}
} // namespace TQ::Platform
