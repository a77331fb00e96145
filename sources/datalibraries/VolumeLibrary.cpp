#include "datalibraries/VolumeLibrary.h"
#include "datalibraries/IndexFile.h"
#include "datalibraries/IndexTurn.h"
#include "datalibraries/ProjectSignature.h"

#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectSigning.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

namespace
{
using TQ::FileSystem;
using TQ::Location;

const char* const kOlderIndexName = "ZovistaLibrary.json";
const char* const kLegacyIndexName = "ProjectLibrary.json";
const char* const kLabel = "volume library";

std::string Companion(const char* suffix)
{
    return std::string(VolumeLibrary::kIndexName) + suffix;
}

bool ParseIndex(const std::string& text, Json::Value& root, std::string& errors)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    return TQ::ParseJson(builder, text, root, errors) && root.isObject();
}

// The index's text; nothing when there is no index file to read.
std::optional<std::string> ReadIndexText(const std::string& name)
{
    if (!FileSystem::IsFile(name, Location::ProgramData))
        return std::nullopt;
    TQ::FileHandle file = FileSystem::OpenFile(name, TQ::IFile::FILE_READ, Location::ProgramData);
    if (!file.Valid())
        return std::nullopt;
    return file.ReadAll();
}

bool ReadIndex(const std::string& name, Json::Value& root, std::string& errors, std::string* text = nullptr)
{
    std::optional<std::string> read = ReadIndexText(name);
    if (!read)
        return false;
    if (text)
        *text = *read;
    return ParseIndex(*read, root, errors);
}

// "Library\Lab" was the root folder's old spelling.
std::string StripLibraryPrefix(std::string text)
{
    if (text.rfind("Library", 0) == 0)
        text.erase(0, 7);
    if (!text.empty() && text[0] == '\\')
        text.erase(0, 1);
    return text;
}

std::string Text(const Json::Value& object, const char* member)
{
    const Json::Value& value = object[member];
    return value.isNull() ? std::string() : value.asString();
}

void MoveCitation(const Json::Value& object, const std::string& path)
{
    const Json::Value& citation = object["citation"];
    if (citation.isNull() || citation.asString().empty())
        return;
    if (!ProjectIO::IsAProjectFile(path))
        return;
    ProjectIO::Project project = ProjectIO::OpenProject(path);
    ProjectIO::DBAccessor database = project.GetDBAccessor();
    database.WriteString("citation", citation.asString());
    project.Close();
}

VolumeLibrary::LibraryEntry ReadEntry(Json::Value object, bool strip)
{
    VolumeLibrary::LibraryEntry entry;
    entry.name = Text(object, "name");
    entry.path = Text(object, "path");
    entry.voxelSize = Text(object, "voxelSize");
    entry.displayPath = Text(object, "displayPath");
    entry.notes = Text(object, "notes");
    MoveCitation(object, entry.path);
    entry.grade = object["grade"].isNull() ? 0 : object["grade"].asInt();
    entry.thumbnail = Text(object, "thumbnail");
    if (strip)
        entry.displayPath = StripLibraryPrefix(entry.displayPath);
    if (object.isMember("signed"))
    {
        if (object["signed"].isInt() && object["signed"].asInt() == 2 && ProjectIO::IsAProjectFile(entry.path))
            object["signed"] = static_cast<int>(DataLibraries::SignatureOf(entry.path));
        const int state = object["signed"].asInt();
        entry.isSigned = (state >= 0 && state <= 2) ? static_cast<VolumeLibrary::LibraryEntry::Signed>(state)
                                                     : VolumeLibrary::LibraryEntry::UNKNOWN;
    }
    entry.local = object["local"].isNull() ? true : object["local"].asBool();
    entry.mandatory = object["mandatory"].isNull() ? false : object["mandatory"].asBool();
    entry.type = (object.isMember("type") && Text(object, "type") == "sparse") ? VolumeLibrary::LibraryEntry::SPARSE
                                                                             : VolumeLibrary::LibraryEntry::DENSE;
    entry.creationDate = Text(object, "creationDate");
    entry.dataType = Text(object, "dataType");
    return entry;
}
} // namespace

std::string VolumeLibrary::LibraryEntry::GetTypeString() const
{
    switch (type)
    {
    case DENSE:
        return "dense";
    case SPARSE:
        return "sparse";
    }
    return std::string();
}

void VolumeLibrary::InitLibrary()
{
    const DataLibraries::IndexTurn turn(kIndexName, kLabel);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_legacy = false;
    if (FileSystem::IsFile(kIndexName, Location::ProgramData) ||
        DataLibraries::RestoreIndexFromBackup(kIndexName, kLabel))
        return;
    if (FileSystem::IsFile(kOlderIndexName, Location::ProgramData))
    {
        FileSystem::Copy(kOlderIndexName, Location::ProgramData, FileSystem::GetAbsolutePath(kIndexName, Location::ProgramData));
        return;
    }
    if (FileSystem::IsFile(kLegacyIndexName, Location::ProgramData))
    {
        FileSystem::Copy(kLegacyIndexName, Location::ProgramData,
                         FileSystem::GetAbsolutePath(kIndexName, Location::ProgramData));
        m_legacy = true;
        return;
    }
    TQ::FileHandle file = FileSystem::OpenFile(kIndexName, TQ::IFile::FILE_WRITE, Location::ProgramData);
    if (!file.Valid())
        return;
    file.Write("{}", 2);
    file.Close();
    FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(kIndexName, Location::ProgramData));
}

void VolumeLibrary::ReloadLibrary()
{
    // From the read to the save that ends it: a program that saves meanwhile would
    // have its change written over.
    const DataLibraries::IndexTurn turn(kIndexName, kLabel);
    InitLibrary();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Json::Value root;
        std::string errors;
        std::string text;
        bool parsed = ReadIndex(kIndexName, root, errors, &text);
        m_indexSeen = std::hash<std::string>()(text);
        m_unsavedEntries.clear();
        m_unsavedFolders = false;
        m_entries.clear();
        m_hashes.clear();
        m_folders.clear();
        m_syncedFolders.clear();
        if (!parsed)
        {
            // An interrupted save leaves the previous index as the ".bak" companion.
            std::string backupErrors;
            root = Json::Value();
            if (!ReadIndex(Companion(".bak"), root, backupErrors))
            {
                LogMessage(LogError, "Failed to parse volume library: %s", errors.c_str());
                ZVLOG_LOCATION();
                m_loadFailed = true;
                return;
            }
            LogMessage(LogWarning, "Volume library damaged, loaded its backup: %s", errors.c_str());
        }
        m_loadFailed = false;

        const bool strip = root.get("Version", "1.0").asString() == "1.1" || m_legacy;
        if (m_legacy)
        {
            Json::Value current(Json::objectValue);
            current["Projects"] = Json::Value(Json::objectValue);
            for (const std::string& member : root.getMemberNames())
                current["Projects"][member] = root[member];
            current["Folders"] = Json::Value(Json::arrayValue);
            current["Version"] = "1.0";
            root = current;
        }

        for (const std::string& member : root.getMemberNames())
        {
            const Json::Value& value = root[member];
            try
            {
                if (member == "Projects" && value.isObject())
                {
                    for (const std::string& key : value.getMemberNames())
                    {
                        try
                        {
                            if (!value[key].isObject())
                                throw Json::LogicError("not an object");
                            LibraryEntry entry = ReadEntry(value[key], strip);
                            m_entries[entry.name] = entry;
                        }
                        catch (const std::exception& error)
                        {
                            LogMessage(LogWarning, "Skipped volume library entry \"%s\": %s", key.c_str(),
                                           error.what());
                        }
                    }
                }
                else if (member == "Folders" && value.isArray())
                {
                    for (const Json::Value& folder : value)
                    {
                        std::string name = folder.asString();
                        if (strip)
                        {
                            if (name == "Library")
                                continue;
                            if (name.rfind("Library\\", 0) == 0)
                                name.erase(0, 8);
                        }
                        m_folders.push_back(name);
                    }
                }
                else if (member == "SyncedFolders" && value.isArray())
                {
                    for (const Json::Value& folder : value)
                        m_syncedFolders.push_back(folder.asString());
                }
                else if (member == "Hashes" && value.isObject())
                {
                    for (const std::string& hash : value.getMemberNames())
                        m_hashes[hash] = value[hash].asString();
                }
            }
            catch (const std::exception& error)
            {
                LogMessage(LogWarning, "Skipped part of the volume library \"%s\": %s", member.c_str(),
                               error.what());
            }
        }
    }
    AddMandatoryProjects();
    SaveLibrary();
}

std::pair<int64_t, int64_t> VolumeLibrary::IndexOnDisk() const
{
    // The clock's full resolution: two writes within a second are told apart.
    std::error_code error;
    const std::filesystem::path path = FileSystem::GetAbsolutePath(kIndexName, Location::ProgramData).string();
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return {-1, -1};
    const auto size = std::filesystem::file_size(path, error);
    return {int64_t(time.time_since_epoch().count()), error ? -1 : int64_t(size)};
}

void VolumeLibrary::NoteIndexOnDisk()
{
    m_indexOnDisk = IndexOnDisk();
}

bool VolumeLibrary::ReloadIfChangedOnDisk()
{
    if (IndexOnDisk() == m_indexOnDisk)
        return false;
    ReloadLibrary();
    return true;
}

bool VolumeLibrary::IndexChangedSinceSeen() const
{
    const std::optional<std::string> text = ReadIndexText(kIndexName);
    return !m_indexSeen || !text || std::hash<std::string>()(*text) != *m_indexSeen;
}

void VolumeLibrary::SaveLibrary()
{
    const DataLibraries::IndexTurn turn(kIndexName, kLabel);
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value root(Json::objectValue);
    root["Projects"] = Json::Value();
    root["Version"] = "1.2";
    for (const auto& [hash, name] : m_hashes)
        root["Hashes"][hash] = name;
    root["Folders"] = Json::Value(Json::arrayValue);
    for (const std::string& folder : m_folders)
        root["Folders"].append(folder);
    root["SyncedFolders"] = Json::Value(Json::arrayValue);
    for (const std::string& folder : m_syncedFolders)
        root["SyncedFolders"].append(folder);
    for (const auto& [name, entry] : m_entries)
    {
        Json::Value& object = root["Projects"][name];
        object["name"] = name;
        object["path"] = entry.path;
        object["displayPath"] = entry.displayPath;
        object["type"] = entry.GetTypeString();
        object["voxelSize"] = entry.voxelSize;
        object["grade"] = entry.grade;
        object["thumbnail"] = entry.thumbnail;
        object["notes"] = entry.notes;
        object["signed"] = static_cast<int>(entry.isSigned);
        object["mandatory"] = entry.mandatory;
        object["local"] = entry.local;
        object["creationDate"] = entry.creationDate;
        object["dataType"] = entry.dataType;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The classic styled form: three-space indentation, short arrays on one line.
    const std::string text = Json::StyledWriter().write(root);
#pragma GCC diagnostic pop

    // An index that failed to load stays beside the new one as the backup.
    if (DataLibraries::ReplaceIndexFile(kIndexName, text, m_loadFailed, kLabel))
    {
        m_loadFailed = false;
        m_indexSeen = std::hash<std::string>()(text);
        m_unsavedEntries.clear();
        m_unsavedFolders = false;
    }
    NoteIndexOnDisk();
}

std::string VolumeLibrary::GetFilePath()
{
    InitLibrary();
    return FileSystem::GetAbsolutePath(kIndexName, Location::ProgramData).string();
}

VolumeLibrary::LibraryEntry VolumeLibrary::GetEntry(const std::string& name) const
{
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? LibraryEntry() : found->second;
}

bool VolumeLibrary::HasEntry(const std::string& name) const
{
    return m_entries.count(name) != 0;
}

VolumeLibrary::LibraryEntry VolumeLibrary::GetEntryFromPath(const std::string& path) const
{
    for (const auto& [name, entry] : m_entries)
        if (entry.path == path)
            return entry;
    return LibraryEntry();
}

bool VolumeLibrary::HasProjectFile(const std::string& path) const
{
    for (const auto& [name, entry] : m_entries)
        if (entry.path == path)
            return true;
    return false;
}

std::vector<VolumeLibrary::LibraryEntry> VolumeLibrary::GetLibraryEntries() const
{
    std::vector<LibraryEntry> entries;
    entries.reserve(m_entries.size());
    for (const auto& [name, entry] : m_entries)
        entries.push_back(entry);
    return entries;
}

void VolumeLibrary::PutEntry(const LibraryEntry& entry, const std::string& hash, bool save)
{
    if (entry.name.empty())
        return;
    if (!save)
    {
        m_unsavedEntries[entry.name] = {entry, hash};
        m_entries[entry.name] = entry;
        if (!hash.empty())
            m_hashes[hash] = entry.name;
        return;
    }
    const DataLibraries::IndexTurn turn(kIndexName, kLabel);
    // Another program may have written the index since this library read it (a
    // conversion registering its project): its entries are taken in first, so that
    // this save does not drop them, and the entries put here unsaved go in again.
    if (!m_unsavedFolders && IndexChangedSinceSeen())
    {
        const auto unsaved = m_unsavedEntries;
        ReloadLibrary();
        for (const auto& [name, put] : unsaved)
        {
            m_entries[name] = put.first;
            if (!put.second.empty())
                m_hashes[put.second] = name;
        }
    }
    m_entries[entry.name] = entry;
    if (!hash.empty())
        m_hashes[hash] = entry.name;
    SaveLibrary();
}

void VolumeLibrary::DeleteEntry(const std::string& name)
{
    ZVASSERT(HasEntry(name), "No such entry in the volume library: %s", name.c_str());
    m_entries.erase(name);
    for (auto hash = m_hashes.begin(); hash != m_hashes.end(); ++hash)
    {
        if (hash->second == name)
        {
            m_hashes.erase(hash);
            break;
        }
    }
    SaveLibrary();
    ReloadLibrary();
}

std::string VolumeLibrary::GetHashByProject(const std::string& name) const
{
    for (const auto& [hash, project] : m_hashes)
        if (project == name)
            return hash;
    return std::string();
}

VolumeLibrary::LibraryEntry VolumeLibrary::GetProjectByHash(const std::string& hash) const
{
    const auto found = m_hashes.find(hash);
    return found == m_hashes.end() ? LibraryEntry() : GetEntry(found->second);
}

void VolumeLibrary::TriggerRemoteProjectOpenedCallback(const std::string& name)
{
    if (m_remoteProjectOpened)
        m_remoteProjectOpened->PerformVoidCallbackStringArg(name.c_str());
}
