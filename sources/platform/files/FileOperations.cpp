#include "platform/files/FileOperations.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace TQ::Platform
{
namespace fs = boost::filesystem;

namespace
{
void CopyTree(const fs::path& source, const fs::path& destination, boost::system::error_code& error)
{
    if (fs::is_directory(source, error))
    {
        fs::create_directory(destination, error);
        if (error)
            return;
        for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
            CopyTree(it->path(), destination / it->path().filename(), error);
        return;
    }
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
}

// The process's file mode mask, read without changing it (umask() would, for a
// moment, for every thread).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}
} // namespace

std::FILE* CreateUniqueFileBeside(const fs::path& target, fs::path& created)
{
    created.clear();
    std::string pattern = target.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp creates with O_CREAT | O_EXCL: an entry already at the name, a link
    // included, makes it try another name, and nothing is opened through a link.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // mkostemp gives mode 0600; the file is to be what an ordinary new file would be.
    // Should that fail, it stays private, which is the safe side.
    (void)::fchmod(fd, 0666 & ~CurrentUmask());
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file)
    {
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    created = fs::path(name.data());
    return file;
}

std::FILE* OpenExistingFileNoFollow(const fs::path& path, bool forUpdate, std::string& why)
{
    why.clear();
    const int fd = ::open(path.c_str(), (forUpdate ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        why = errno == ELOOP ? std::string("is a link") : std::string(std::strerror(errno));
        return nullptr;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        why = "is not a regular file";
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, forUpdate ? "r+b" : "rb");
    if (!file)
    {
        why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool ReadFileStamp(const fs::path& path, FileStamp& stamp)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

bool ExchangeEntries(const fs::path& first, const fs::path& second, bool& unsupported, std::string& error)
{
    unsupported = false;
    error.clear();
    if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    const int code = errno;
    unsupported = code == ENOSYS || code == EINVAL || code == ENOTSUP;
    error = std::strerror(code);
    return false;
}

bool MoveReplacing(const fs::path& source, const fs::path& destination)
{
    boost::system::error_code error;
    fs::rename(source, destination, error);
    if (!error)
        return true;
    if (error.value() != EXDEV)
        return false;
    // Another file system: copy, then remove the source only when the copy is whole.
    error.clear();
    CopyTree(source, destination, error);
    if (error)
        return false;
    fs::remove_all(source, error);
    return !error;
}

size_t MaxFileNameBytes(const fs::path& folder)
{
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<size_t>(most) : 255;
}

std::string WhyNotWritable(const fs::path& path)
{
    boost::system::error_code error;
    const int wanted = fs::is_directory(path, error) ? W_OK | X_OK : W_OK;
    return ::access(path.c_str(), wanted) == 0 ? std::string() : std::string(std::strerror(errno));
}

bool IsDataLocal(const fs::path& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool GetCreationTime(const fs::path& path, std::time_t& time)
{
    struct statx status;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) != 0 || !(status.stx_mask & STATX_BTIME))
        return false;
    time = static_cast<std::time_t>(status.stx_btime.tv_sec);
    return true;
}

bool IsHeldOpenExclusively(const fs::path&)
{
    return false;
}

void GrantGroupReadWrite(const fs::path& path)
{
    boost::system::error_code error;
    const bool folder = fs::is_directory(path, error);
    if (error)
        return;
    fs::permissions(path, folder ? static_cast<fs::perms>(0775) : static_cast<fs::perms>(0664), error);
}
} // namespace TQ::Platform
