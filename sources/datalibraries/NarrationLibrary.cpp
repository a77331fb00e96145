#include "datalibraries/NarrationLibrary.h"

#include "datalibraries/IndexFile.h"
#include "datalibraries/NarrationTree.h"
#include "narration/NarrationLibraryPath.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>

// The index file, the lists and the display order.

namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;
using Path = fs::path;
using NarrationTree::Absolute;
using NarrationTree::Entries;
using NarrationTree::IsFolderOnDisk;
using NarrationTree::LibraryPathOf;
using NarrationTree::ListFolder;

bool IsNarrationFileName(const Path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".ZVN";
}
} // namespace

bool NarrationLibrary::Accept(const Path& libraryPath, const char* operation) const
{
    if (IsNarrationLibraryPath(libraryPath))
        return true;
    LogMessage(LogWarning, "NarrationLibrary::%s refused \"%s\": not a path inside the narration folder", operation,
               libraryPath.string().c_str());
    return false;
}

void NarrationLibrary::InitLibrary()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (FileSystem::IsFile(kIndexName, Location::ProgramData) ||
            DataLibraries::RestoreIndexFromBackup(kIndexName, "narration library"))
            return;
        TQ::FileHandle file = FileSystem::OpenFile(kIndexName, TQ::IFile::FILE_WRITE, Location::ProgramData);
        if (file.Valid())
        {
            file.Write("{}", 2);
            file.Close();
            FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(kIndexName, Location::ProgramData));
        }
        m_files.clear();
        ScanFolder(Absolute(kNarrationFolder));
    }
    SaveIndex();
}

void NarrationLibrary::ScanFolder(const Path& folder)
{
    const std::vector<std::string> names = ListFolder(folder);
    for (size_t k = 0; k < names.size(); ++k)
    {
        const Path absolute = folder / names[k];
        const Path libraryPath = LibraryPathOf(absolute);
        if (libraryPath.empty())
            continue;
        m_indices[libraryPath] = static_cast<int>(k);
        if (IsFolderOnDisk(absolute))
        {
            m_folders.push_back(libraryPath);
            ScanFolder(absolute);
        }
        else
        {
            m_files.push_back(libraryPath);
        }
    }
}

void NarrationLibrary::CollectFolderContents(const Path& folder, std::vector<Path>& folders,
                                             std::vector<Path>& files) const
{
    std::vector<std::string> names = ListFolder(folder, true);
    std::reverse(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const Path absolute = folder / name;
        const Path libraryPath = LibraryPathOf(absolute);
        if (IsFolderOnDisk(absolute))
        {
            folders.push_back(libraryPath);
            CollectFolderContents(absolute, folders, files);
        }
        else
        {
            files.push_back(libraryPath);
        }
    }
}

void NarrationLibrary::ReloadLibrary()
{
    try
    {
        InitLibrary();
        std::lock_guard<std::mutex> lock(m_mutex);
        ReadIndexFile();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The narration library could not be loaded: %s", error.what());
        ZVLOG_LOCATION();
    }
}

bool NarrationLibrary::ReadIndexFile()
{
    const TQ::FileHandle file = FileSystem::OpenFile(kIndexName, TQ::IFile::FILE_READ, Location::ProgramData);
    Json::Value root;
    std::string errors = "the index cannot be opened";
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    if (!file.Valid() || !TQ::ParseJson(builder, file.ReadAll(), root, errors))
    {
        // The lists stay as they are; the next save keeps the unreadable file aside.
        LogMessage(LogWarning, "Failed to parse narration library: %s", errors.c_str());
        ZVLOG_LOCATION();
        m_loadFailed = true;
        return false;
    }
    m_loadFailed = false;
    m_folders.clear();
    m_files.clear();
    if (!root.isArray() && !root.isObject())
        return true;
    for (const Json::Value& element : root)
    {
        if (!element.isObject())
            continue;
        const Json::Value& index = element["index"];
        const Json::Value& path = element["path"];
        const Path libraryPath = path.isString() ? Path(path.asString()) : Path();
        m_indices[libraryPath] = index.isConvertibleTo(Json::intValue) ? index.asInt() : 0;
        (IsNarrationFileName(libraryPath) ? m_files : m_folders).push_back(libraryPath);
    }
    return true;
}

void NarrationLibrary::SaveIndex()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null when nothing is indexed.
    Json::Value root;
    for (const auto& [path, index] : m_indices)
    {
        Json::Value entry(Json::objectValue);
        entry["index"] = index;
        entry["path"] = path.generic_string();
        root.append(entry);
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The classic styled form: three-space indentation, members in name order.
    const std::string text = Json::StyledWriter().write(root);
#pragma GCC diagnostic pop
    try
    {
        if (DataLibraries::ReplaceIndexFile(kIndexName, text, m_loadFailed, "narration library"))
            m_loadFailed = false;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The narration library could not be saved: %s", error.what());
        ZVLOG_LOCATION();
    }
}

void NarrationLibrary::UpdateIndex(int newIndex, int oldIndex, const Path& libraryPath)
{
    if (!Accept(libraryPath, "UpdateIndex") || newIndex == oldIndex)
        return;
    m_indices[libraryPath] = newIndex;
    const Path folder = libraryPath.parent_path();
    for (const std::string& entry : Entries(folder))
    {
        const Path sibling = folder / entry;
        if (sibling == libraryPath)
            continue;
        int& index = m_indices[sibling];
        if (newIndex <= index && index < oldIndex)
            ++index;
        else if (oldIndex < index && index <= newIndex)
            --index;
    }
    SaveIndex();
}

void NarrationLibrary::MoveFilePath(const Path& oldPath, const Path& newPath, int newIndex)
{
    if (!Accept(oldPath, "MoveFilePath") || !Accept(newPath, "MoveFilePath"))
        return;
    const auto found = m_indices.find(newPath);
    if (found == m_indices.end())
    {
        LogMessage(LogWarning, "NarrationLibrary::MoveFilePath: %s has no index; it is moved by RenameFile first",
                   newPath.string().c_str());
        return;
    }
    const int held = found->second;

    // Close the gap the item left in its old folder...
    const Path oldFolder = oldPath.parent_path();
    const std::string oldName = oldPath.filename().string();
    for (const std::string& entry : Entries(oldFolder))
    {
        if (entry == oldName)
            continue;
        int& index = m_indices[oldFolder / entry];
        if (index > held)
            --index;
    }
    // ...and open one at the new index in the new folder.
    const Path newFolder = newPath.parent_path();
    for (const std::string& entry : Entries(newFolder))
    {
        const Path sibling = newFolder / entry;
        if (sibling == newPath)
            continue;
        const auto index = m_indices.find(sibling);
        if (index != m_indices.end() && index->second >= newIndex)
            ++index->second;
    }
    m_indices[newPath] = newIndex;
    SaveIndex();
}

std::vector<std::string> NarrationLibrary::GetFileNames() const
{
    std::vector<std::string> names;
    names.reserve(m_files.size());
    for (const Path& file : m_files)
    {
        const std::string name = file.filename().string();
        names.push_back(name.substr(0, name.rfind('.')));
    }
    return names;
}

int NarrationLibrary::GetIndexByPath(const Path& libraryPath)
{
    if (!Accept(libraryPath, "GetIndexByPath"))
        return 0;
    return m_indices[libraryPath];
}

Path NarrationLibrary::GetPathFromFilename(const std::string& fileName) const
{
    for (const Path& file : m_files)
        if (file.filename() == Path(fileName))
            return file;
    return Path();
}

bool NarrationLibrary::HasFile(const std::string& fileName) const
{
    return !GetPathFromFilename(fileName).empty();
}

bool NarrationLibrary::HasCollision(const std::string& fileName) const
{
    for (const Path& file : m_files)
        if (file.filename().string() == fileName)
            return true;
    return false;
}

void NarrationLibrary::NarrationDeletedFromVR()
{
    if (m_narrationVRDeleteCallback)
        m_narrationVRDeleteCallback->PerformVoidCallback();
}
