#include "datalibraries/NarrationTree.h"

#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

namespace NarrationTree
{
namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;
using Path = fs::path;

Path ProgramDataFolder()
{
    return FileSystem::GetAbsolutePath(Path(), Location::ProgramData);
}
} // namespace

Path Absolute(const Path& libraryPath)
{
    return FileSystem::GetAbsolutePath(libraryPath, Location::ProgramData);
}

Path LibraryPathOf(const Path& absolute)
{
    const Path relative = absolute.lexically_normal().lexically_relative(ProgramDataFolder().lexically_normal());
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
        return Path();
    return relative;
}

bool IsFolderOnDisk(const Path& absolute)
{
    boost::system::error_code error;
    return fs::is_directory(absolute, error);
}

std::vector<std::string> ListFolder(const Path& absolute, bool byCreationTime)
{
    std::vector<std::string> names;
    if (IsFolderOnDisk(absolute))
        FileSystem::GetFileList((absolute / "*").string(), names, byCreationTime);
    return names;
}

std::vector<std::string> Entries(const Path& libraryFolder)
{
    return ListFolder(Absolute(libraryFolder));
}
} // namespace NarrationTree
