#include "projectfileio/ProjectReplacement.h"

#include "projectfileio/BlockFileConstants.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

namespace ProjectIO
{
namespace fs = boost::filesystem;

bool IsPlainProjectName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool MayReplaceProject(const fs::path& target, const std::string& name, bool maskMode)
{
    boost::system::error_code error;
    if (!fs::exists(fs::symlink_status(target, error)))
        return true;
    if (fs::is_symlink(fs::symlink_status(target, error)))
        return false;
    if (maskMode)
        return fs::is_regular_file(target, error) &&
               (fs::file_size(target, error) == 0 || FileStartsWithMagic(target, IO_MAGIC_INT_MASK));
    if (!fs::is_directory(target, error))
        return false;
    return fs::is_empty(target, error) || fs::exists(target / (name + ".zvg"), error);
}

bool FileStartsWithMagic(const fs::path& file, int32_t magic)
{
    TQ::FileHandle handle = TQ::FileSystem::OpenFile(file, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    int32_t first = 0;
    return handle.Valid() && handle.GetSize() >= sizeof(first) && handle.ReadInt(first) && first == magic;
}
} // namespace ProjectIO
