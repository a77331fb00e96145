#pragma once

#include "hostcallback/HostCallback.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The machine-wide catalogue of the user's projects, kept in one JSON index in the
// program-data folder: entries by name, the library's folder trees and a table
// from project content hashes to project names.
class VolumeLibrary
{
public:
    struct LibraryEntry
    {
        enum Type
        {
            DENSE = 0,
            SPARSE = 1,
        };
        enum Signed
        {
            NOT_SIGNED = 0,
            SIGNED = 1,
            UNKNOWN = 2,
        };

        Type type = DENSE;
        std::string path;
        std::string displayPath;
        std::string notes;
        std::string name;
        std::string voxelSize;
        std::string thumbnail;
        std::string creationDate;
        std::string dataType;
        Signed isSigned = UNKNOWN;
        int32_t grade = 0;
        bool mandatory = false;
        bool local = true;

        std::string GetTypeString() const;
    };

    static constexpr const char* kIndexName = "ZovistaProjectsLibrary.json";

    VolumeLibrary() = default;
    VolumeLibrary(const VolumeLibrary&) = delete;
    VolumeLibrary& operator=(const VolumeLibrary&) = delete;

    void ReloadLibrary();
    // Reads the index again when another process (a conversion, a second engine)
    // has written it since this library last read or wrote it; true when it did.
    bool ReloadIfChangedOnDisk();
    void SaveLibrary();
    std::string GetFilePath();

    LibraryEntry GetEntry(const std::string& name) const;
    bool HasEntry(const std::string& name) const;
    LibraryEntry GetEntryFromPath(const std::string& path) const;
    bool HasProjectFile(const std::string& path) const;
    std::vector<LibraryEntry> GetLibraryEntries() const;
    void PutEntry(const LibraryEntry& entry, const std::string& hash = "", bool save = true);
    void DeleteEntry(const std::string& name);
    std::string GetHashByProject(const std::string& name) const;
    LibraryEntry GetProjectByHash(const std::string& hash) const;

    void SetRemoteProjectOpenedCallback(IHostCallback* callback) { m_remoteProjectOpened = callback; }
    void TriggerRemoteProjectOpenedCallback(const std::string& name);

    void AddFolder(const std::string& folder, bool synced = false, bool save = true);
    void DeleteFolder(const std::string& folder, bool removeEntries = true, bool synced = false, bool save = true);
    void UpdateFolder(const std::string& oldFolder, const std::string& newFolder, bool synced = false);
    std::vector<std::string> GetFolders(bool synced = false) const;
    LibraryEntry CreateEntryFromPath(std::string path, std::string name, std::string folder = "", bool synced = false);
    bool ImportProject(const boost::filesystem::path& path);
    bool ImportProject(const std::string& path);
    std::string RenameEntry(const std::string& newName, const std::string& projectPath);

private:
    void InitLibrary();
    void AddMandatoryProjects();
    std::vector<std::string>& SelectFolders(bool synced) { return synced ? m_syncedFolders : m_folders; }

    std::map<std::string, LibraryEntry> m_entries;
    std::map<std::string, std::string> m_hashes; // hash -> project name
    std::vector<std::string> m_folders;
    std::vector<std::string> m_syncedFolders;
    HostCallbackRef m_remoteProjectOpened;
    bool m_legacy = false;
    bool m_loadFailed = false; // the last reload found no readable index
    // The index file as this library last read or wrote it: its time and size.
    void NoteIndexOnDisk();
    std::pair<int64_t, int64_t> IndexOnDisk() const;
    std::pair<int64_t, int64_t> m_indexOnDisk{-1, -1};
    // The index's text as this library last read or wrote it, by its hash; nothing
    // before the first reload.
    std::optional<size_t> m_indexSeen;
    bool IndexChangedSinceSeen() const;
    // Changes made since the last save without saving: entries (with their hashes) and
    // folders. A save that first takes in another program's changes puts the entries in
    // again; unsaved folder changes are saved as they are, without taking any in.
    std::map<std::string, std::pair<LibraryEntry, std::string>> m_unsavedEntries;
    bool m_unsavedFolders = false;
    std::mutex m_mutex;
};
