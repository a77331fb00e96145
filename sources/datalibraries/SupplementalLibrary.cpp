#include "datalibraries/SupplementalLibrary.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/IndexFile.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>

namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;

// Deep enough for any slide tree; stops a walk that a folder link leads in a circle.
constexpr int kMaxFolderDepth = 32;

// The index keeps the previous file under this name when it could not be read.
const std::string kUnreadableSuffix = ".unreadable";

std::string StyledText(const Json::Value& root)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The classic styled form: three-space indentation, short arrays on one line.
    return Json::StyledWriter().write(root);
#pragma GCC diagnostic pop
}
} // namespace

SupplementalLibrary::SupplementalFileFormat SupplementalLibrary::GetFileFormat(const fs::path& path)
{
    const std::string name = path.filename().string();
    std::string extension;
    const size_t dot = name.rfind('.');
    if (name != "." && name != ".." && dot != std::string::npos)
        extension = name.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == ".PNG")
        return PNG;
    if (extension == ".ZVC")
        return ZVC;
    if (extension.empty())
        return Folder;
    return Unknown;
}

void SupplementalLibrary::ReloadLibrary()
{
    if (EnsureIndexFile())
        SaveIndex();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const TQ::FileHandle file = FileSystem::OpenFile(kIndexName, TQ::IFile::FILE_READ, Location::ProgramData);
        Json::Value root;
        std::string errors = "the file cannot be read";
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        const bool parsed = file.Valid() && TQ::ParseJson(builder, file.ReadAll(), root, errors);
        if (!parsed || !(root.isNull() || root.isArray() || root.isObject()))
        {
            if (parsed)
                errors = "the root is neither an array nor an object";
            LogMessage(LogError, "Failed to parse supplemental library: %s", errors.c_str());
            ZVLOG_LOCATION();
            m_indexUnreadable = file.Valid();
            return;
        }
        m_indexUnreadable = false;
        m_folders.clear();
        m_files.clear();
        int skipped = 0;
        for (const Json::Value& element : root)
        {
            if (!element.isObject() || !element["index"].isInt() || !element["path"].isString())
            {
                ++skipped;
                continue;
            }
            const fs::path path(element["path"].asString());
            m_indexMap[path] = element["index"].asInt();
            if (GetFileFormat(path) == Folder)
                m_folders.push_back(path);
            else
                m_files[GetFileFormat(path)].push_back(path);
        }
        if (skipped > 0)
            LogMessage(LogWarning, "Skipped %d malformed entries of the supplemental library", skipped);
    }
    const fs::path active(ConfigManager::GetStringVariable(kActiveFolderSetting));
    m_activePath = active;
    SetActiveFilesList(active);
}

bool SupplementalLibrary::EnsureIndexFile()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FileSystem::IsFile(kIndexName, Location::ProgramData) ||
        DataLibraries::RestoreIndexFromBackup(kIndexName, "supplemental library"))
        return false;
    TQ::FileHandle file = FileSystem::OpenFile(kIndexName, TQ::IFile::FILE_WRITE, Location::ProgramData);
    if (file.Valid())
    {
        file.Write("{}", 2);
        file.Close();
        FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(kIndexName, Location::ProgramData));
    }
    m_files.clear();
    ScanFolder(kFolderName, 0);
    return true;
}

void SupplementalLibrary::SaveIndex()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value root; // null while the map is empty
    for (const auto& [path, index] : m_indexMap)
    {
        Json::Value element(Json::objectValue);
        element["index"] = index;
        element["path"] = path.generic_string();
        root.append(element);
    }

    // The first save after an unreadable index would replace it: it is kept aside,
    // or failing that left as the backup.
    bool keepBackup = false;
    if (m_indexUnreadable && FileSystem::IsFile(kIndexName, Location::ProgramData))
    {
        const std::string aside = kIndexName + kUnreadableSuffix;
        if (FileSystem::Rename(kIndexName, aside, Location::ProgramData))
            LogMessage(LogWarning, "The unreadable supplemental library index is kept as %s", aside.c_str());
        else
            keepBackup = true;
    }
    if (DataLibraries::ReplaceIndexFile(kIndexName, StyledText(root), keepBackup, "supplemental library"))
        m_indexUnreadable = false;
}

void SupplementalLibrary::ScanFolder(const fs::path& folder, int depth)
{
    int32_t position = 0;
    for (const std::string& name : ListEntries(folder))
    {
        const fs::path path = folder / name;
        m_indexMap[path] = position++;
        if (IsDirectory(path))
        {
            m_folders.push_back(path);
            if (depth < kMaxFolderDepth)
                ScanFolder(path, depth + 1);
        }
        else
        {
            m_files[GetFileFormat(path)].push_back(path);
        }
    }
}

void SupplementalLibrary::SetActiveFilesList(const fs::path& folder)
{
    m_activeFiles.clear();
    m_activePath = folder;
    CollectActiveFiles(fs::path(kFolderName) / folder, 0);
    ConfigManager::SetStringVariable(kActiveFolderSetting, folder.generic_string());
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    m_isActiveDirectoryDirty = true;
}

void SupplementalLibrary::CollectActiveFiles(const fs::path& folder, int depth)
{
    // One entry per index value: of entries with equal indexes the one listed last wins.
    std::map<int32_t, fs::path> ordered;
    for (const std::string& name : ListEntries(folder))
    {
        const fs::path path = folder / name;
        ordered[LookUpIndex(path)] = path;
    }
    for (const auto& [index, path] : ordered)
    {
        if (GetFileFormat(path) != Folder)
            m_activeFiles.push_back(path);
        else if (depth < kMaxFolderDepth)
            CollectActiveFiles(path, depth + 1);
    }
}

void SupplementalLibrary::CollectFolderTree(const fs::path& folder, std::vector<fs::path>& folders,
                                            std::vector<fs::path>& files, int depth) const
{
    for (const std::string& name : ListEntries(folder))
    {
        const fs::path path = folder / name;
        if (!IsDirectory(path))
        {
            files.push_back(path);
            continue;
        }
        folders.push_back(path);
        if (depth < kMaxFolderDepth)
            CollectFolderTree(path, folders, files, depth + 1);
    }
}

std::vector<std::string> SupplementalLibrary::ListEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    FileSystem::GetFileList((Absolute(folder) / "*").string(), names);
    return names;
}

fs::path SupplementalLibrary::Absolute(const fs::path& path)
{
    return FileSystem::GetAbsolutePath(path, Location::ProgramData);
}

bool SupplementalLibrary::IsDirectory(const fs::path& path)
{
    return FileSystem::IsDirectory(path, Location::ProgramData);
}

int32_t& SupplementalLibrary::LookUpIndex(const fs::path& path)
{
    return m_indexMap.try_emplace(path, 0).first->second;
}

int32_t SupplementalLibrary::GetIndexByPath(const fs::path& path)
{
    return LookUpIndex(path);
}

void SupplementalLibrary::MoveIndexEntry(const fs::path& from, const fs::path& to)
{
    const auto found = m_indexMap.find(from);
    if (found == m_indexMap.end())
        return;
    const int32_t index = found->second;
    m_indexMap.erase(found);
    m_indexMap[to] = index;
}

bool SupplementalLibrary::IsLibraryPath(const fs::path& path, const char* operation, bool allowRoot)
{
    bool inside = !path.empty() && !path.has_root_path() && *path.begin() == kFolderName;
    size_t components = 0;
    for (const fs::path& component : path)
    {
        ++components;
        // "." would let "supplemental/." stand for the library's root.
        if (component == ".." || component == "." || component.empty())
            inside = false;
    }
    if (inside && (allowRoot || components > 1))
        return true;
    LogMessage(LogError, "%s: %s is not a path inside the supplemental library; refused.", operation,
               path.string().c_str());
    return false;
}

void SupplementalLibrary::AddToFiles(const fs::path& path)
{
    std::vector<fs::path>& list = m_files[GetFileFormat(path)];
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

void SupplementalLibrary::RemoveFromFiles(const fs::path& path, SupplementalFileFormat kind)
{
    const auto list = m_files.find(kind);
    if (list == m_files.end())
        return;
    const auto found = std::find(list->second.begin(), list->second.end(), path);
    if (found != list->second.end())
        list->second.erase(found);
}

std::string SupplementalLibrary::GetPath(const std::string& name) const
{
    const auto list = m_files.find(GetFileFormat(name));
    if (list == m_files.end())
        return std::string();
    for (const fs::path& path : list->second)
        if (path.filename().string() == name)
            return path.string();
    return std::string();
}

bool SupplementalLibrary::HasFile(const std::string& name) const
{
    const auto list = m_files.find(GetFileFormat(name));
    if (list == m_files.end())
        return false;
    const fs::path stem = fs::path(name).stem();
    return std::any_of(list->second.begin(), list->second.end(),
                       [&stem](const fs::path& path) { return path.stem() == stem; });
}
