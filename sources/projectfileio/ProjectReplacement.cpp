#include "projectfileio/ProjectReplacement.h"

#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/ProjectCompanions.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace ProjectIO
{
namespace fs = boost::filesystem;

bool IsPlainProjectName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

ReplacementTarget InspectReplacementTarget(const fs::path& folder, const std::string& name)
{
    ReplacementTarget target;
    boost::system::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (!fs::exists(status))
        return target;
    if (fs::is_symlink(status) || !fs::is_directory(status))
    {
        target.kind = ReplacementTarget::Kind::NotAFolder;
        return target;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!IsOwnProjectEntry(it->path(), name))
            target.others.push_back(it->path().filename().string());
    if (error)
    {
        target.kind = ReplacementTarget::Kind::Unlisted;
        target.listError = error.message();
        target.others.clear();
        return target;
    }
    std::sort(target.others.begin(), target.others.end());
    target.foreign = !target.others.empty();
    target.kind = target.foreign && !FileStartsWithMagic(folder / (name + ".zvg"), IO_MAGIC_INT)
                      ? ReplacementTarget::Kind::NoProject
                      : ReplacementTarget::Kind::Replaceable;
    return target;
}

bool MayReplaceProject(const fs::path& target, const std::string& name, bool maskMode)
{
    boost::system::error_code error;
    if (!maskMode)
        return !InspectReplacementTarget(target, name).Refused();
    if (!fs::exists(fs::symlink_status(target, error)))
        return true;
    if (fs::is_symlink(fs::symlink_status(target, error)))
        return false;
    return fs::is_regular_file(target, error) &&
           (fs::file_size(target, error) == 0 || FileStartsWithMagic(target, IO_MAGIC_INT_MASK));
}

bool IsOwnProjectEntry(const fs::path& entry, const std::string& name)
{
    boost::system::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(entry, error)))
        return false;
    const std::string file = entry.filename().string();
    if (file == name + ".zvg")
        return true;
    for (const char* extension : kProjectCompanionExtensions)
        if (file == name + extension)
            return true;
    if (file == "log.txt")
        return true;
    // A temporary companion: "<name><extension>." and six characters.
    for (const char* extension : kProjectCompanionExtensions)
        if (file.size() == name.size() + 11 && file.compare(0, name.size() + 5, name + extension + ".") == 0)
            return true;
    return false;
}

bool FileStartsWithMagic(const fs::path& file, int32_t magic)
{
    TQ::FileHandle handle = TQ::FileSystem::OpenFile(file, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    int32_t first = 0;
    return handle.Valid() && handle.GetSize() >= sizeof(first) && handle.ReadInt(first) && first == magic;
}
} // namespace ProjectIO
