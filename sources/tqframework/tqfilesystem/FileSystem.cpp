#include "tqframework/tqfilesystem/FileSystem.h"

#include "tqframework/tqassert.h"

#include "platform/files/FileOperations.h"
#include "platform/knownfolders/KnownFolders.h"
#include "sharedconstants/ApplicationFolder.h"
#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "utilities/WildCmp.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <mutex>

namespace TQ
{
namespace fs = boost::filesystem;

namespace
{
struct SearchLists
{
    std::vector<std::string> folders;
    std::vector<ZipReaderPtr> archives;
};

SearchLists& Lists()
{
    static SearchLists lists;
    return lists;
}

bool HasBaseFolder(Location::Type location)
{
    return location != Location::Resources && location != Location::WorkingDir;
}

fs::path KnownFolderOf(Location::Type location)
{
    using Platform::KnownFolder;
    switch (location)
    {
    case Location::RoamingAppData: return Platform::GetKnownFolder(KnownFolder::RoamingAppData);
    case Location::LocalAppData: return Platform::GetKnownFolder(KnownFolder::LocalAppData);
    case Location::UserPictures: return Platform::GetKnownFolder(KnownFolder::Pictures);
    case Location::UserVideos: return Platform::GetKnownFolder(KnownFolder::Videos);
    case Location::ProgramData: return Platform::GetKnownFolder(KnownFolder::ProgramData);
    case Location::ProgramFiles: return Platform::GetKnownFolder(KnownFolder::ProgramFiles);
    case Location::Documents: return Platform::GetKnownFolder(KnownFolder::Documents);
    case Location::Temp: return Platform::GetKnownFolder(KnownFolder::Temp);
    case Location::UserMusic: return Platform::GetKnownFolder(KnownFolder::Music);
    case Location::User: return Platform::GetKnownFolder(KnownFolder::Profile);
    case Location::InstallationDir:
    {
        boost::system::error_code error;
        const fs::path working = fs::current_path(error);
        return error ? fs::path() : working.parent_path().parent_path();
    }
    default: return {};
    }
}

// The base folder of a kind; the working folder when it cannot be found.
fs::path GetLocationFolder(Location::Type location)
{
    const fs::path folder = KnownFolderOf(location);
    return folder.empty() ? fs::path(".") : folder;
}

fs::path ApplicationFolder(Location::Type location)
{
    return GetLocationFolder(location) / fs::path(std::wstring(ApplicationFolderName));
}

// The path on disk for WorkingDir and the base-folder kinds.
fs::path OnDisk(const fs::path& path, Location::Type location)
{
    return location == Location::WorkingDir ? path : ApplicationFolder(location) / path;
}

bool Exists(const fs::path& path)
{
    boost::system::error_code error;
    return fs::exists(path, error);
}

bool IsRegular(const fs::path& path)
{
    boost::system::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsFolder(const fs::path& path)
{
    boost::system::error_code error;
    return fs::is_directory(path, error);
}

// A folder is not a file that can be read or written, although the C library
// here would open one for reading.
FileHandle OpenDisk(const fs::path& path, IFile::MODE mode)
{
    if (IsFolder(path))
        return FileHandle(std::make_shared<DiskFile>(fs::path(), mode), path);
    return FileHandle(std::make_shared<DiskFile>(path, mode), path);
}

bool HasNoExtension(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.find('.') == std::string::npos || name == "." || name == "..";
}

void ListFolder(const fs::path& folder, const std::string& filter, bool lockTest, std::vector<std::string>& names)
{
    boost::system::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (lockTest && Platform::IsHeldOpenExclusively(it->path()))
            continue;
        const std::string name = it->path().filename().string();
        if (WildCmp(name.c_str(), filter.c_str()))
            names.push_back(name);
    }
}

void SortByCreationTime(const fs::path& folder, std::vector<std::string>& names)
{
    // Times are read once; an unreadable one counts as the oldest, which keeps the
    // order strict and weak.
    std::vector<std::pair<std::time_t, std::string>> timed;
    timed.reserve(names.size());
    for (const std::string& name : names)
    {
        std::time_t time = 0;
        if (!Platform::GetCreationTime(folder / name, time))
            time = 0;
        timed.emplace_back(time, name);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(timed[i].second);
}

std::time_t LastWriteTime(const fs::path& path)
{
    boost::system::error_code error;
    const std::time_t time = fs::last_write_time(path, error);
    return error ? 0 : time;
}
} // namespace

void FileSystem::AddArchive(ZipReaderPtr archive)
{
    // Every look-up in the resources asks each archive in turn: a null one would end it.
    ZVASSERT(archive != nullptr, "FileSystem::AddArchive needs an archive");
    if (archive)
        Lists().archives.push_back(std::move(archive));
}

void FileSystem::AddResourcesSearchPath(const std::string& folder)
{
    Lists().folders.push_back(folder);
}

std::vector<std::string>& FileSystem::SearchFolders()
{
    return Lists().folders;
}

std::vector<ZipReaderPtr>& FileSystem::Archives()
{
    return Lists().archives;
}

FileHandle FileSystem::OpenFile(const std::string& path, IFile::MODE mode, Location::Type location)
{
    return OpenFile(StringToPath(path), mode, location);
}

FileHandle FileSystem::OpenFile(const char* path, IFile::MODE mode, Location::Type location)
{
    return OpenFile(std::string(path ? path : ""), mode, location);
}

FileHandle FileSystem::OpenFileByName(const char* path, IFile::MODE mode, Location::Type location)
{
    return OpenFile(path, mode, location);
}

FileHandle FileSystem::OpenFile(const fs::path& path, IFile::MODE mode, Location::Type location)
{
    if (location == Location::WorkingDir)
        return OpenDisk(path, mode);

    if (HasBaseFolder(location))
    {
        const fs::path application = ApplicationFolder(location);
        if (!Exists(application))
            fs::create_directories(application);
        const fs::path full = application / path;
        if (full.has_parent_path() && !Exists(full.parent_path()))
            fs::create_directories(full.parent_path());
        FileHandle handle = OpenDisk(full, mode);
        // An extension-less name stands for a folder: make it when nothing is there.
        if (HasNoExtension(path) && !Exists(full))
            fs::create_directory(full);
        return handle;
    }

    for (const ZipReaderPtr& archive : Lists().archives)
    {
        FileHandle member = archive->OpenFile(path);
        if (member.Valid())
            return member;
    }
    for (const std::string& folder : Lists().folders)
    {
        const fs::path joined = fs::path(folder) / path;
        if (Exists(joined))
            return OpenDisk(joined, mode);
    }
    return FileHandle();
}

FileHandle FileSystem::CreateFileBeside(const fs::path& target, fs::path& created)
{
    std::FILE* file = Platform::CreateUniqueFileBeside(target, created);
    if (!file)
        return FileHandle();
    return FileHandle(std::make_shared<DiskFile>(file), created);
}

FileHandle FileSystem::OpenOwnFile(const fs::path& path, IFile::MODE mode, std::string& why)
{
    std::FILE* file = Platform::OpenExistingFileNoFollow(path, mode != IFile::FILE_READ, why);
    if (!file)
        return FileHandle(std::make_shared<DiskFile>(fs::path(), mode), path);
    return FileHandle(std::make_shared<DiskFile>(file), path);
}

FileHandle FileSystem::OpenFileAuto(const fs::path& path, IFile::MODE mode)
{
    FileHandle handle = OpenFile(path, mode, Location::Resources);
    if (handle.Valid())
        return handle;
    handle = OpenFile(path, mode, Location::WorkingDir);
    if (handle.Valid())
        return handle;
    return OpenFile(path, mode, Location::LocalAppData);
}

fs::path FileSystem::GetAbsolutePath(const fs::path& path, Location::Type location)
{
    if (path.is_absolute())
        return path;
    if (location == Location::WorkingDir)
    {
        boost::system::error_code error;
        return Exists(path) ? fs::absolute(path) : fs::path();
    }
    if (HasBaseFolder(location))
        return ApplicationFolder(location) / path;

    for (const ZipReaderPtr& archive : Lists().archives)
        if (archive->FileExists(path) || archive->DirExists(path))
            return path;
    for (const std::string& folder : Lists().folders)
    {
        const fs::path joined = fs::path(folder) / path;
        if (Exists(joined))
            return joined;
    }
    return {};
}

bool FileSystem::IsFile(const fs::path& path, Location::Type location)
{
    if (location != Location::Resources)
        return IsRegular(OnDisk(path, location));
    for (const ZipReaderPtr& archive : Lists().archives)
        if (archive->FileExists(path))
            return true;
    for (const std::string& folder : Lists().folders)
        if (IsRegular(fs::path(folder) / path))
            return true;
    return false;
}

bool FileSystem::IsDirectory(const fs::path& path, Location::Type location)
{
    if (location != Location::Resources)
        return IsFolder(OnDisk(path, location));
    for (const ZipReaderPtr& archive : Lists().archives)
        if (archive->GetDirectory(path))
            return true;
    for (const std::string& folder : Lists().folders)
        if (IsFolder(fs::path(folder) / path))
            return true;
    return false;
}

bool FileSystem::IsNonEmptyFile(const fs::path& path, Location::Type location)
{
    if (!IsFile(path, location))
        return false;
    if (location == Location::Resources)
    {
        // A member of an archive answers with its own size.
        for (const ZipReaderPtr& archive : Lists().archives)
            if (archive->FileExists(path))
            {
                const FileHandle member = archive->OpenFile(path);
                return member.Valid() && member.GetSize() != 0;
            }
    }
    boost::system::error_code error;
    const auto size = fs::file_size(GetAbsolutePath(path, location), error);
    return !error && size != 0;
}

bool FileSystem::IsLocal(const fs::path& path, Location::Type location)
{
    return Platform::IsDataLocal(GetAbsolutePath(path, location));
}

bool FileSystem::GetFileList(const std::string& pattern, std::vector<std::string>& names, bool sort)
{
    const fs::path patternPath = StringToPath(pattern);
    std::string filter = "*";
    fs::path folder;
    if (!pattern.empty())
    {
        filter = patternPath.filename().string();
        folder = patternPath.parent_path();
    }

    fs::path sortFolder = folder;
    bool found = false;
    if (IsFolder(folder))
    {
        ListFolder(folder, filter, true, names);
        found = true;
    }
    if (!found)
    {
        for (const ZipReaderPtr& archive : Lists().archives)
        {
            const ZipReader::Directory* directory = archive->GetDirectory(folder);
            if (!directory)
                continue;
            for (const auto& entry : directory->m_files)
                if (WildCmp(entry.first.c_str(), filter.c_str()))
                    names.push_back(entry.first);
            found = true;
            break;
        }
    }
    if (!found)
    {
        for (const std::string& searchFolder : Lists().folders)
        {
            const fs::path joined = fs::path(searchFolder) / folder;
            if (!IsFolder(joined))
                continue;
            ListFolder(joined, filter, false, names);
            sortFolder = joined;
            found = true;
            break;
        }
    }
    if (found && sort)
        SortByCreationTime(sortFolder, names);
    return found;
}

void FileSystem::Copy(const fs::path& source, Location::Type sourceLocation, const fs::path& destination,
                      Location::Type destinationLocation)
{
    if (IsFile(source, sourceLocation))
    {
        const FileHandle in = OpenFile(source, IFile::FILE_READ, sourceLocation);
        if (!in.Valid())
        {
            LogMessage(LogWarning, "Copy: cannot open %s for reading; not copied.", source.string().c_str());
            return;
        }
        std::vector<char> content(in.GetSize());
        in.Seek(0);
        if (!content.empty() && !in.Read(content.data(), content.size()))
        {
            LogMessage(LogWarning, "Copy: cannot read %s; not copied.", source.string().c_str());
            return;
        }
        FileHandle out = OpenFile(destination, IFile::FILE_WRITE, destinationLocation);
        if (!out.Valid())
        {
            LogMessage(LogWarning, "Copy: cannot open %s for writing; %s not copied.", destination.string().c_str(),
                       source.string().c_str());
            return;
        }
        if (!content.empty() && !out.Write(content.data(), content.size()))
            LogMessage(LogWarning, "Copy: writing %s failed.", destination.string().c_str());
        return;
    }
    if (!IsDirectory(source, sourceLocation))
        return;

    if (destinationLocation != Location::Resources)
    {
        const fs::path target = OnDisk(destination, destinationLocation);
        const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
        if (IsFolder(parent) && !Exists(target))
            fs::create_directory(target);
    }
    std::vector<std::string> names;
    GetFileList((GetAbsolutePath(source, sourceLocation) / "*").string(), names);
    for (const std::string& name : names)
        Copy(source / name, sourceLocation, destination / name, destinationLocation);
}

void FileSystem::Delete(const fs::path& path, Location::Type location)
{
    if (location == Location::Resources)
        return;
    const fs::path target = OnDisk(path, location);
    if (IsRegular(target))
        fs::remove(target);
    else if (IsFolder(target))
        fs::remove_all(target);
}

bool FileSystem::Rename(const fs::path& source, const fs::path& destination, Location::Type location)
{
    if (location == Location::Resources)
        return false;
    const fs::path from = OnDisk(source, location);
    if (!IsRegular(from) && !IsFolder(from))
        return false;
    return Platform::MoveReplacing(from, OnDisk(destination, location));
}

bool FileSystem::MkDir(const fs::path& path)
{
    const fs::path absolute = fs::absolute(path);
    if (!IsFolder(absolute.parent_path()))
        return false;
    return fs::create_directory(absolute);
}

void FileSystem::GetTimes(const fs::path& path, std::time_t& t1, std::time_t& t2, std::time_t& t3)
{
    fs::path holder;
    for (const ZipReaderPtr& archive : Lists().archives)
        if (archive->FileExists(path) || archive->DirExists(path))
        {
            holder = archive->GetFilePath();
            break;
        }
    if (holder.empty())
        for (const std::string& folder : Lists().folders)
            if (Exists(fs::path(folder) / path))
            {
                holder = fs::path(folder) / path;
                break;
            }
    if (holder.empty() && Exists(path))
        holder = path;
    if (holder.empty())
        return;
    t1 = t2 = t3 = LastWriteTime(holder);
}

void FileSystem::GrantAllUsersFilePermission(const fs::path& path)
{
    Platform::GrantGroupReadWrite(path);
}

void FileSystem::DumpSystemPaths()
{
    const std::string line(74, '-');
    LogMessage(LogInfo, "%s", line.c_str());
    const std::pair<const char*, Location::Type> rows[] = {
        {"RoamingAppData: %s", Location::RoamingAppData}, {"LocalAppData: %s", Location::LocalAppData},
        {"UserPictures: %s", Location::UserPictures},     {"UserVideos: %s", Location::UserVideos},
        {"ProgramData: %s", Location::ProgramData},       {"ProgramFiles: %s", Location::ProgramFiles},
        {"Temp: %s", Location::Temp},
    };
    for (const auto& [format, location] : rows)
        LogMessage(LogInfo, format, GetLocationFolder(location).string().c_str());
    LogMessage(LogInfo, "%s", line.c_str());
}

std::string FileSystem::GenDateTimeSecStr()
{
    static std::mutex localTimeMutex; // std::localtime shares one result buffer
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    {
        std::lock_guard<std::mutex> lock(localTimeMutex);
        local = *std::localtime(&now);
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u_%02u-%02u-%02u", static_cast<unsigned>(local.tm_year + 1900),
                  static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                  static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                  static_cast<unsigned>(local.tm_sec));
    return text;
}

std::string FileSystem::GetNativePathString(const fs::path& path)
{
    return path.string();
}

std::string FileSystem::GetNativeParentPathString(const fs::path& path)
{
    return path.parent_path().string() + static_cast<char>(fs::path::preferred_separator);
}

fs::path FileSystem::GetPathFromBytes(const char* bytes)
{
    // Native text is UTF-8 here: once the bytes are known to be UTF-8 they are the path.
    Utf8CStringToWString(bytes);
    return fs::path(bytes ? bytes : "");
}
} // namespace TQ
