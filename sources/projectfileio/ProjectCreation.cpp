#include "projectfileio/ProjectCreation.h"

#include "misc/SHA256.h"
#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/ProjectReplacement.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <leveldb/options.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ProjectIO
{
namespace fs = boost::filesystem;

namespace
{
// How much of a project's name its working database's folder name repeats.
constexpr size_t kDatabaseNameBytes = 40;
} // namespace

fs::path GetWorkingDatabaseFolder(const fs::path& folder, const std::string& name)
{
    // The key: the folder as one absolute spelling, without "." steps or a trailing separator.
    const fs::path absolute = TQ::FileSystem::GetAbsolutePath(folder, TQ::Location::WorkingDir);
    std::string key = (absolute.empty() ? folder : absolute).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    const std::string digest = sha256(key + '\0' + name).substr(0, 16);
    // A readable beginning of the name, cut before a character that spans the cut.
    size_t cut = std::min<size_t>(name.size(), kDatabaseNameBytes);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return TQ::FileSystem::GetAbsolutePath("." + name.substr(0, cut) + "_" + digest + "_meta",
                                           TQ::Location::LocalAppData);
}

Project CreateProject(const fs::path& parent, const std::string& name, bool maskMode)
{
    Project project;
    auto impl = std::static_pointer_cast<ProjectImplStandard>(project.GetImplementation());
    const fs::path target = parent / name;
    if (!IsPlainProjectName(name) || parent.empty())
    {
        ZVASSERT(false, "Can not create a project named \"%s\" in \"%s\".", name.c_str(), parent.string().c_str());
        return project;
    }
    if (!MayReplaceProject(target, name, maskMode))
    {
        ZVASSERT(false, "%s exists and is not a project; it is left as it is.", target.string().c_str());
        return project;
    }

    boost::system::error_code error;
    // The earlier project goes; files of the user's beside it stay.
    std::vector<fs::path> own;
    if (!maskMode && fs::is_directory(fs::symlink_status(target, error)))
    {
        for (fs::directory_iterator it(target, error), end; !error && it != end; it.increment(error))
            if (IsOwnProjectEntry(it->path(), name))
                own.push_back(it->path());
    }
    else if (fs::exists(fs::symlink_status(target, error)))
        own.push_back(target);
    for (const fs::path& entry : own)
        if (!fs::remove(entry, error) && error)
        {
            ZVASSERT(false, "Couldn't overwrite project, it may be opened by other instance. Failed with error: %s",
                     error.message().c_str());
            return project;
        }

    if (!maskMode)
    {
        ZVASSERT(!fs::exists(target / (name + ".zvg"), error), "Can not erase %s", target.string().c_str());
        fs::create_directories(target, error);
        ZVASSERT(fs::is_directory(target, error), "Can not create %s", target.string().c_str());
    }
    impl->SetMaskMode(maskMode);
    impl->SetPaths(maskMode ? parent : target, name);

    if (!maskMode)
    {
        leveldb::Options options;
        options.create_if_missing = true;
        options.error_if_exists = true;
        // A working database of this name is left over from an earlier project.
        const fs::path database = impl->GetDBAccessor().GetPath();
        fs::remove_all(database, error);
        fs::create_directories(database.parent_path(), error);
        const bool created = impl->InitDB(options);
        ZVASSERT(created, "Can not init DB in %s", target.string().c_str());
    }

    impl->SetBlockFile(
        TQ::FileSystem::OpenFile(impl->GetPathToZvgFile(), TQ::IFile::FILE_APPEND_PLUS, TQ::Location::WorkingDir));
    return project;
}

bool FindProjectFile(fs::path path, fs::path& folder, std::string& name, bool* isImaris)
{
    if (isImaris)
        *isImaris = false;
    const fs::path resolved = TQ::FileSystem::GetAbsolutePath(path, TQ::Location::WorkingDir);
    folder = resolved;
    if (resolved.empty())
        return false;

    const std::string extension = resolved.extension().string();
    if (extension == ".zvg" || extension == ".ims")
    {
        if (isImaris)
            *isImaris = extension == ".ims";
        name = resolved.stem().string();
        folder = resolved.parent_path();
        return true;
    }

    boost::system::error_code error;
    if (!fs::is_directory(resolved, error))
        return false;
    const std::string own = resolved.filename().string();
    if (fs::exists(resolved / (own + ".zvg"), error))
    {
        name = own;
        return true;
    }
    if (fs::exists(resolved / (own + ".ims"), error))
    {
        if (isImaris)
            *isImaris = true;
        name = own;
        return true;
    }
    std::vector<std::string> found;
    TQ::FileSystem::GetFileList((resolved / "*.zvg").string(), found);
    if (found.size() == 1)
    {
        name = fs::path(found.front()).stem().string();
        return true;
    }
    // Matches of both patterns are counted together: several block files never
    // make an Imaris project.
    TQ::FileSystem::GetFileList((resolved / "*.ims").string(), found);
    if (found.size() == 1)
    {
        if (isImaris)
            *isImaris = true;
        name = fs::path(found.front()).stem().string();
        return true;
    }
    return false;
}

bool IsAProjectFile(const fs::path& path)
{
    return IsAProjectFile(path, nullptr);
}

bool IsAProjectFile(const fs::path& path, bool* isImaris)
{
    boost::system::error_code error;
    if (!fs::exists(path, error))
        return false;
    fs::path folder;
    std::string name;
    if (!FindProjectFile(path, folder, name, isImaris))
        return false;
    if (FileStartsWithMagic(folder / (name + ".zvg"), IO_MAGIC_INT))
        return true;
    TQ::FileHandle imaris =
        TQ::FileSystem::OpenFile(folder / (name + ".ims"), TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    return imaris.Valid();
}
} // namespace ProjectIO
