#include "datalibraries/PresentationLibrary.h"

#include "datalibraries/IndexFile.h"
#include "datalibraries/NarrationTree.h"
#include "datalibraries/PresentationLibraryPath.h"
#include "datalibraries/PresentationThumbnail.h"
#include "datalibraries/VolumeLibrary.h"
#include "misc/CommentedJson.h"
#include "presentations/PresentationFileName.h"
#include "presentations/PresentationFileWriter.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <boost/filesystem/operations.hpp>

#include <json/json.h>

#include <algorithm>
#include <exception>

// The index, the entries, and the operations that add and remove files.

namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;
using Path = fs::path;

constexpr const char* kPresentationIndexName = "presentationLibrary.json";
constexpr const char* kPresentationLabel = "presentation library";

constexpr const char* kAdded = "Presentation was successfully added.";
constexpr const char* kArchiveAdded = "Presentation successfully added.";
constexpr const char* kExists = "Presentation already exists.";
constexpr const char* kNotAPresentation = "File type is not a presentation";
constexpr const char* kNotAdded = "Presentation could not be added.";

// The text after the last "." of the whole path, compared as it stands: an import
// goes by "zvp", "zvz" or "zip" in lower case.
std::string ImportExtension(const Path& path)
{
    const std::string text = path.string();
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? std::string() : text.substr(dot + 1);
}

bool SameSize(const Path& a, const Path& b)
{
    boost::system::error_code error;
    const auto sizeA = fs::file_size(a, error);
    if (error)
        return false;
    const auto sizeB = fs::file_size(b, error);
    return !error && sizeA == sizeB;
}
} // namespace

void PresentationLibrary::ReloadLibrary()
{
    {
        std::lock_guard<std::mutex> lock(m_entriesMutex);
        m_entries.clear();
    }
    try
    {
        if (!FileSystem::IsFile(kPresentationIndexName, Location::ProgramData))
            RebuildIndex();
        ReadIndex();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The presentation library could not be loaded: %s", error.what());
        ZVLOG_LOCATION();
    }
}

void PresentationLibrary::RebuildIndex()
{
    Json::Value root(Json::objectValue);
    root["Presentations"] = Json::Value(Json::nullValue);
    root["Version"] = "1.0";
    const Path folder = FileSystem::GetAbsolutePath(kPresentationFolder, Location::ProgramData);
    for (const std::string& name : NarrationTree::ListFolder(folder))
    {
        Json::Value entry(Json::objectValue);
        entry["FileName"] = name;
        const std::string thumbnail = PresentationThumbnail::Encode(GetThumbnailImage(PresentationLibraryPathOf(name)));
        if (!thumbnail.empty())
            entry["Thumbnail"] = thumbnail;
        root["Presentations"].append(entry);
    }
    WriteIndex(StyledJson(root));
}

void PresentationLibrary::ReadIndex()
{
    const TQ::FileHandle file =
        FileSystem::OpenFile(kPresentationIndexName, TQ::IFile::FILE_READ, Location::ProgramData);
    Json::Value root;
    std::string errors = "the index cannot be opened";
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    bool parsed = file.Valid() && TQ::ParseJson(builder, file.ReadAll(), root, errors);
    if (parsed && !root.isObject())
    {
        parsed = false;
        errors = "the index is no JSON object";
    }
    if (!parsed)
    {
        // The library stays empty; the next save keeps the unreadable file aside.
        LogMessage(LogWarning, "Failed to parse presentation library: %s", errors.c_str());
        ZVLOG_LOCATION();
        m_loadFailed = true;
        return;
    }
    m_loadFailed = false;
    const Json::Value& presentations = root["Presentations"];
    if (!presentations.isArray())
        return;
    for (const Json::Value& element : presentations)
    {
        if (!element.isObject() || !element["FileName"].isString())
            continue;
        PresentationEntry entry;
        entry.fileName = element["FileName"].asString();
        const Json::Value& thumbnail = element["Thumbnail"];
        if (thumbnail.isString())
            entry.thumbnailString = thumbnail.asString();
        std::lock_guard<std::mutex> lock(m_entriesMutex);
        m_entries.push_back(std::move(entry));
    }
}

void PresentationLibrary::SaveLibrary()
{
    Json::Value root(Json::objectValue);
    // Null when nothing is listed.
    root["Presentations"] = Json::Value(Json::nullValue);
    root["Version"] = "1.0";
    for (const PresentationEntry& entry : m_entries)
    {
        Json::Value element(Json::objectValue);
        element["FileName"] = entry.fileName;
        element["Thumbnail"] = entry.thumbnailString;
        root["Presentations"].append(element);
    }
    WriteIndex(StyledJson(root));
}

void PresentationLibrary::WriteIndex(const std::string& text)
{
    try
    {
        if (DataLibraries::ReplaceIndexFile(kPresentationIndexName, text, m_loadFailed, kPresentationLabel))
            m_loadFailed = false;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The presentation library could not be saved: %s", error.what());
        ZVLOG_LOCATION();
    }
}

std::vector<PresentationLibrary::PresentationEntry> PresentationLibrary::GetEntries() const
{
    std::lock_guard<std::mutex> lock(m_entriesMutex);
    return m_entries;
}

bool PresentationLibrary::HasFile(const std::string& fileName) const
{
    std::lock_guard<std::mutex> lock(m_entriesMutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const PresentationEntry& entry) { return entry.fileName == fileName; });
}

Path PresentationLibrary::CreatePresentationFile(const std::string& title, const std::string& author,
                                                 const std::string& description, int minBuildNumber,
                                                 const std::vector<PresentationFile::NarrationProject>& projects,
                                                 const std::vector<PresentationFile::SupplementaryFile>& files,
                                                 const std::vector<PresentationFile::PresentationItemType>& order,
                                                 const std::vector<PresentationFile::Narration>& narrations,
                                                 LearningModuleList learningModules)
{
    if (minBuildNumber < 0)
    {
        LogMessage(LogWarning, "The presentation %s asks for build %d; any build may play it", title.c_str(),
                   minBuildNumber);
        minBuildNumber = 0;
    }
    // A write failure throws and lists nothing.
    PresentationFileWriter().WriteFile(title, author, description, static_cast<uint32_t>(minBuildNumber), projects,
                                       files, order, narrations, std::move(learningModules));
    const std::string fileName = PresentationFileName(title);
    // A title written again replaces its file: the entry stays once, without the
    // thumbnail of the file it had.
    {
        std::lock_guard<std::mutex> lock(m_entriesMutex);
        const auto listed = std::find_if(m_entries.begin(), m_entries.end(),
                                         [&](const PresentationEntry& entry) { return entry.fileName == fileName; });
        if (listed != m_entries.end())
            listed->thumbnailString.clear();
        else
            m_entries.push_back(PresentationEntry{fileName, std::string()});
    }
    SaveLibrary();
    return PresentationLibraryPathOf(fileName);
}

bool PresentationLibrary::CopyIntoLibrary(const Path& source)
{
    const std::string fileName = source.filename().string();
    if (!IsPresentationFileName(fileName))
    {
        LogMessage(LogWarning, "The presentation library refused to import \"%s\": it names no file",
                   source.string().c_str());
        return false;
    }
    if (!FileSystem::IsFile(source, Location::WorkingDir))
    {
        LogMessage(LogWarning, "The presentation library cannot import %s: it is not a file", source.string().c_str());
        return false;
    }
    const Path libraryPath = PresentationLibraryPathOf(fileName);
    FileSystem::Copy(source, Location::WorkingDir, libraryPath, Location::ProgramData);
    if (!SameSize(source, FileSystem::GetAbsolutePath(libraryPath, Location::ProgramData)))
    {
        LogMessage(LogWarning, "The presentation %s could not be copied into the library", source.string().c_str());
        return false;
    }
    const std::string thumbnail = PresentationThumbnail::Encode(GetThumbnailImage(libraryPath));
    if (!HasFile(fileName))
    {
        std::lock_guard<std::mutex> lock(m_entriesMutex);
        m_entries.push_back(PresentationEntry{fileName, thumbnail});
    }
    SaveLibrary();
    return true;
}

void PresentationLibrary::ImportFile(Path source)
{
    CopyIntoLibrary(source);
}

bool PresentationLibrary::ImportPresentationIfNotImported(Path source)
{
    if (HasFile(source.filename().string()))
        return false;
    return CopyIntoLibrary(source);
}

std::string PresentationLibrary::ImportPresentation(const std::string& source)
{
    return ImportPresentation(Path(source));
}

std::string PresentationLibrary::ImportPresentation(Path source)
{
    const std::string extension = ImportExtension(source);
    if (extension == "zvp")
    {
        if (HasFile(source.filename().string()))
            return kExists;
        return ImportPresentationIfNotImported(source) ? kAdded : kNotAdded;
    }
    if (extension != "zvz" && extension != "zip")
        return kNotAPresentation;
    if (!FileSystem::IsFile(source, Location::WorkingDir))
        return kNotAPresentation;
    const TQ::FileHandle file = FileSystem::OpenFile(source, TQ::IFile::FILE_READ, Location::WorkingDir);
    if (!file.Valid())
        return kNotAPresentation;
    const TQ::ZipReader archive(file, "");
    if (!archive.IsValid())
        return kNotAPresentation;

    // The members stay in the folder beside the archive: the projects are listed
    // where they lie.
    const Path folder = source.parent_path() / source.stem();
    archive.UnzipTo(folder);
    if (!FileSystem::IsDirectory(folder, Location::WorkingDir))
        return kNotAdded;
    VolumeLibrary projects;
    projects.ReloadLibrary();
    bool refused = false;
    bool failed = false;
    for (const std::string& name : NarrationTree::ListFolder(folder))
    {
        const Path member = folder / name;
        const std::string memberExtension = ImportExtension(member);
        if (memberExtension == "zvp")
        {
            if (HasFile(name))
                refused = true;
            else if (!ImportPresentationIfNotImported(member))
                failed = true;
        }
        else if (memberExtension == "zvg")
        {
            projects.ImportProject(member);
        }
    }
    if (failed)
        return kNotAdded;
    return refused ? kExists : kArchiveAdded;
}

void PresentationLibrary::ExportPresentation(const Path& libraryPath, const Path& destination)
{
    if (!IsPresentationLibraryPath(libraryPath))
    {
        LogMessage(LogWarning, "PresentationLibrary::ExportPresentation refused \"%s\": not a file of the library",
                   libraryPath.string().c_str());
        return;
    }
    FileSystem::Copy(libraryPath, Location::ProgramData, destination, Location::WorkingDir);
}

void PresentationLibrary::RemoveFile(const Path& libraryPath)
{
    if (!IsPresentationLibraryPath(libraryPath))
    {
        LogMessage(LogWarning, "PresentationLibrary::RemoveFile refused \"%s\": not a file of the library",
                   libraryPath.string().c_str());
        return;
    }
    const Path fileName = libraryPath.filename();
    {
        std::lock_guard<std::mutex> lock(m_entriesMutex);
        const auto listed = std::find_if(m_entries.begin(), m_entries.end(), [&](const PresentationEntry& entry) {
            return Path(entry.fileName) == fileName;
        });
        if (listed != m_entries.end())
            m_entries.erase(listed);
    }
    try
    {
        FileSystem::Delete(libraryPath, Location::ProgramData);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "PresentationLibrary::RemoveFile: %s", error.what());
    }
    SaveLibrary();
}
