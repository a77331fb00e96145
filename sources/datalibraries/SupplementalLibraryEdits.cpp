// The editing operations of the supplemental library: each ends with the index file
// saved and, except AddFolder, the active list rebuilt.

#include "datalibraries/SupplementalLibrary.h"

#include "capture/ImageFiles.h"
#include "foundation/voxels/PNGReader.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <algorithm>

namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;

void EraseAllEntries(std::vector<fs::path>& list, const fs::path& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

void EraseFirstEntry(std::vector<fs::path>& list, const fs::path& path)
{
    const auto found = std::find(list.begin(), list.end(), path);
    if (found != list.end())
        list.erase(found);
}

bool Exists(const fs::path& path)
{
    return FileSystem::IsFile(path, Location::ProgramData) || FileSystem::IsDirectory(path, Location::ProgramData);
}
} // namespace

bool SupplementalLibrary::StorePicture(const fs::path& source, const fs::path& destination)
{
    PNGReader reader;
    reader.OpenFiles({source.string()});
    const glm::ivec3 size = reader.GetSize();
    Raster picture;
    if (static_cast<int>(reader.GetChannelsCount()) > 0)
        picture = reader.ReadBlock(glm::ivec3(0), size, 0);
    if (!picture.Valid() || size.x <= 0 || size.y <= 0)
    {
        LogMessage(LogError, "The picture %s cannot be read; it is not added to the supplemental library.",
                   source.string().c_str());
        return false;
    }
    // The writer stores rows last to first: mirrored here, the file keeps the
    // source's orientation.
    picture = picture.MirrorY();
    if (size.x > kMaxPictureSide || size.y > kMaxPictureSide)
    {
        const float factor = static_cast<float>(kMaxPictureSide) / static_cast<float>(std::max(size.x, size.y));
        const glm::ivec3 scaled(static_cast<int>(static_cast<float>(size.x) * factor),
                                static_cast<int>(static_cast<float>(size.y) * factor), size.z);
        picture = picture.Resize(scaled, true);
    }
    WritePngFile(picture, destination.string(), Location::ProgramData, false);
    return true;
}

void SupplementalLibrary::AddFile(const fs::path& source, const std::string& prefix)
{
    const fs::path name(prefix + source.filename().string());
    const fs::path destination = fs::path(kFolderName) / name;
    // An absolute prefix would be swallowed by the join; it is judged on its own.
    if (!IsLibraryPath(name.has_root_path() ? name : destination, "AddFile", false))
        return;
    const SupplementalFileFormat kind = GetFileFormat(source);
    const int32_t count = static_cast<int32_t>(ListEntries(kFolderName).size());
    if (!IsDirectory(kFolderName))
        FileSystem::MkDir(Absolute(kFolderName));
    if (kind == PNG)
    {
        if (!StorePicture(source, destination))
            return;
    }
    else
    {
        FileSystem::Copy(source, Location::WorkingDir, destination, Location::ProgramData);
    }
    m_files[kind].push_back(destination);
    m_indexMap[destination] = count;
    SaveIndex();
    SetActiveFilesList(m_activePath);
    m_isActiveDirectoryDirty = true;
}

void SupplementalLibrary::AddFolder(const fs::path& folder)
{
    const fs::path base = Absolute(kFolderName).parent_path();
    const fs::path path = folder.lexically_relative(base);
    if (!folder.is_absolute() || !IsLibraryPath(path, "AddFolder", false))
        return;
    const int32_t count = static_cast<int32_t>(ListEntries(path.parent_path()).size());
    FileSystem::MkDir(folder);
    m_indexMap[path] = count;
    m_folders.push_back(path);
    SaveIndex();
}

void SupplementalLibrary::AddPath(const fs::path& path)
{
    m_files[GetFileFormat(path)].push_back(path);
    const int32_t count = static_cast<int32_t>(ListEntries(kFolderName).size());
    m_indexMap[path] = count - 1;
    SaveIndex();
    SetActiveFilesList(m_activePath);
    m_isActiveDirectoryDirty = true;
}

void SupplementalLibrary::RemoveFile(const fs::path& path)
{
    if (!IsLibraryPath(path, "RemoveFile", false))
        return;
    const fs::path parent = path.parent_path();
    const auto found = m_indexMap.find(path);
    if (found != m_indexMap.end())
    {
        const int32_t removed = found->second;
        m_indexMap.erase(found);
        for (const std::string& name : ListEntries(parent))
        {
            if (name == path.filename().string())
                continue;
            int32_t& index = LookUpIndex(parent / name);
            if (index > removed)
                --index;
        }
    }

    if (IsDirectory(path))
    {
        EraseAllEntries(m_folders, path);
        std::vector<fs::path> folders;
        std::vector<fs::path> files;
        CollectFolderTree(path, folders, files);
        for (const fs::path& folder : folders)
        {
            EraseAllEntries(m_folders, folder);
            m_indexMap.erase(folder);
        }
        for (const fs::path& file : files)
        {
            RemoveFromFiles(file, GetFileFormat(file));
            m_indexMap.erase(file);
        }
    }
    else
    {
        RemoveFromFiles(path, GetFileFormat(path));
        EraseFirstEntry(m_activeFiles, path);
    }
    FileSystem::Delete(path, Location::ProgramData);
    SaveIndex();
    SetActiveFilesList(m_activePath);
}

void SupplementalLibrary::RenameFile(const fs::path& from, const fs::path& to)
{
    if (!IsLibraryPath(from, "RenameFile", false) || !IsLibraryPath(to, "RenameFile", false))
        return;
    // Renaming onto an existing entry would replace that slide on disk.
    if (from != to && Exists(to))
    {
        LogMessage(LogError, "RenameFile: %s exists already; %s is not renamed.", to.string().c_str(),
                   from.string().c_str());
        return;
    }

    if (IsDirectory(from))
    {
        std::vector<fs::path> folders;
        std::vector<fs::path> files;
        CollectFolderTree(from, folders, files);
        for (const fs::path& folder : folders)
        {
            const fs::path renamed = to / folder.lexically_relative(from);
            MoveIndexEntry(folder, renamed);
            const auto listed = std::find(m_folders.begin(), m_folders.end(), folder);
            if (listed != m_folders.end())
            {
                m_folders.erase(listed);
                m_folders.push_back(renamed);
            }
        }
        for (const fs::path& file : files)
        {
            const fs::path renamed = to / file.lexically_relative(from);
            const SupplementalFileFormat kind = GetFileFormat(file);
            RemoveFromFiles(file, kind);
            m_files[kind].push_back(renamed);
            MoveIndexEntry(file, renamed);
        }
        MoveIndexEntry(from, to);
        EraseAllEntries(m_folders, from);
        m_folders.push_back(to);
        FileSystem::Rename(from, to, Location::ProgramData);
    }
    else
    {
        // The kind stays that of the old name.
        const SupplementalFileFormat kind = GetFileFormat(from);
        RemoveFromFiles(from, kind);
        m_files[kind].push_back(to);
        FileSystem::Rename(from, to, Location::ProgramData);
        MoveIndexEntry(from, to);
    }
    SaveIndex();
    SetActiveFilesList(m_activePath);
}

void SupplementalLibrary::MoveFilePath(const fs::path& from, const fs::path& to, int32_t newIndex)
{
    if (!IsLibraryPath(from, "MoveFilePath", false) || !IsLibraryPath(to, "MoveFilePath", false))
        return;
    const auto moved = m_indexMap.find(to);
    if (moved != m_indexMap.end())
    {
        const int32_t oldIndex = moved->second;
        const fs::path source = from.parent_path();
        for (const std::string& name : ListEntries(source))
        {
            if (name == from.filename().string())
                continue;
            int32_t& index = LookUpIndex(source / name);
            if (index > oldIndex)
                --index;
        }
    }
    const fs::path target = to.parent_path();
    for (const std::string& name : ListEntries(target))
    {
        const fs::path path = target / name;
        if (path == to)
            continue;
        const auto entry = m_indexMap.find(path);
        if (entry != m_indexMap.end() && entry->second >= newIndex)
            ++entry->second;
    }
    m_indexMap[to] = newIndex;
    SaveIndex();
    SetActiveFilesList(m_activePath);
}

void SupplementalLibrary::UpdateIndex(int32_t newIndex, int32_t oldIndex, const fs::path& path)
{
    if (newIndex == oldIndex)
        return;
    m_indexMap[path] = newIndex;
    const fs::path parent = path.parent_path();
    for (const std::string& name : ListEntries(parent))
    {
        const fs::path sibling = parent / name;
        if (sibling == path)
            continue;
        int32_t& index = LookUpIndex(sibling);
        if (newIndex <= index && index < oldIndex)
            ++index;
        else if (oldIndex < index && index <= newIndex)
            --index;
    }
    SaveIndex();
    SetActiveFilesList(m_activePath);
}
