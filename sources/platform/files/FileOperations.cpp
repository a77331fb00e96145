#include "platform/files/FileOperations.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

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
} // namespace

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
