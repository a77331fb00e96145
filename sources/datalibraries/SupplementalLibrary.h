#pragma once

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The presenter's slides: PNG pictures and ".zvc" card files in the folder
// "supplemental" of the program-data folder and in its sub-folders. Every file and
// sub-folder has an index, its slide position among the entries of its folder, kept
// in the JSON index "supplementalLibrary.json" beside that folder. One folder is
// active: its files in slide order, sub-folders spliced in at their places, are the
// slide sequence that the room's TV, the podium and the multiplayer tool step through.
//
// Library paths are relative to the program-data folder and begin with
// "supplemental"; the operations refuse paths that would lead outside that folder.
// The host calls the editing operations on its own thread; the frame thread reads the
// active list, the file map and the changed flag. Only the index file is guarded.
class SupplementalLibrary
{
public:
    // Decided by the extension alone.
    enum SupplementalFileFormat
    {
        Unknown = 0,
        PNG = 1,
        ZVC = 2,
        // No extension: taken to be a folder.
        Folder = 3,
    };

    // A plain record for the host; no operation takes or returns it.
    struct SupplementalFileEntry
    {
        boost::filesystem::path path;
        int32_t index = 0;
    };

    static constexpr const char* kIndexName = "supplementalLibrary.json";
    static constexpr const char* kFolderName = "supplemental";
    static constexpr const char* kActiveFolderSetting = "activeSupplementalDirectory";
    // Pictures are stored at no more than this many pixels on their longer side.
    static constexpr int32_t kMaxPictureSide = 1080;

    SupplementalLibrary() = default;
    SupplementalLibrary(const SupplementalLibrary&) = delete;
    SupplementalLibrary& operator=(const SupplementalLibrary&) = delete;

    // Rebuilds the maps from the index file (created from a scan of the folder when
    // missing) and the active list from the configured active folder.
    void ReloadLibrary();
    static SupplementalFileFormat GetFileFormat(const boost::filesystem::path& path);

    // Copies source (absolute or relative to the working folder) into "supplemental"
    // under prefix followed by the source's file name; the prefix may name a
    // sub-folder. Pictures are scaled down to kMaxPictureSide.
    void AddFile(const boost::filesystem::path& source, const std::string& prefix);
    // Creates an absolute folder inside "supplemental" and indexes it.
    void AddFolder(const boost::filesystem::path& folder);
    // Indexes a file already placed in "supplemental" as the last entry.
    void AddPath(const boost::filesystem::path& path);
    // Deletes a file or a folder with its contents and closes the gap it leaves.
    void RemoveFile(const boost::filesystem::path& path);
    void RenameFile(const boost::filesystem::path& from, const boost::filesystem::path& to);
    // Renumbers only: closes the gap at from's folder and opens one at newIndex in
    // to's folder. The caller has renamed the entry to `to` already.
    void MoveFilePath(const boost::filesystem::path& from, const boost::filesystem::path& to, int32_t newIndex);
    // Moves an entry from oldIndex to newIndex within its folder.
    void UpdateIndex(int32_t newIndex, int32_t oldIndex, const boost::filesystem::path& path);

    // The folder is relative to "supplemental"; it is remembered in the configuration.
    void SetActiveFilesList(const boost::filesystem::path& folder);
    std::vector<boost::filesystem::path> GetActiveFilesList() const { return m_activeFiles; }
    boost::filesystem::path GetActivePath() const { return m_activePath; }
    std::vector<boost::filesystem::path> GetFolders() const { return m_folders; }
    std::map<SupplementalFileFormat, std::vector<boost::filesystem::path>> GetFiles() const { return m_files; }
    std::map<boost::filesystem::path, int32_t> GetIndexMap() const { return m_indexMap; }
    // 0 for a path without an entry, which then gets one (written with the next save).
    int32_t GetIndexByPath(const boost::filesystem::path& path);
    // The library path of the file of that name in any folder, or "".
    std::string GetPath(const std::string& name) const;
    // Whether a file of the name's kind has the name's stem, in any folder.
    bool HasFile(const std::string& name) const;
    bool GetIsActiveDirectoryDirty() const { return m_isActiveDirectoryDirty; }
    void SetIsActiveDirectoryDirty(bool dirty) { m_isActiveDirectoryDirty = dirty; }

    // Writes a library folder with its slide order as the ZIP archive destination
    // followed by ".zvSlides"; a library file is copied to destination as it is.
    void ExportSlideShow(const boost::filesystem::path& folder, const boost::filesystem::path& destination);
    // Unpacks an archive into "supplemental" under the archive's stem and indexes
    // it: the new folder first, then the entries of its slide order. Empty when
    // nothing was imported.
    std::vector<boost::filesystem::path> ImportSlideShow(const boost::filesystem::path& archive);

private:
    // True when the index file was created.
    bool EnsureIndexFile();
    void SaveIndex();
    void ScanFolder(const boost::filesystem::path& folder, int depth);
    void CollectActiveFiles(const boost::filesystem::path& folder, int depth);
    // Depth first, library paths.
    void CollectFolderTree(const boost::filesystem::path& folder, std::vector<boost::filesystem::path>& folders,
                           std::vector<boost::filesystem::path>& files, int depth = 0) const;
    // The entry names of a library folder, in the file system's listing order.
    static std::vector<std::string> ListEntries(const boost::filesystem::path& folder);
    static boost::filesystem::path Absolute(const boost::filesystem::path& path);
    static bool IsDirectory(const boost::filesystem::path& path);
    int32_t& LookUpIndex(const boost::filesystem::path& path);
    void MoveIndexEntry(const boost::filesystem::path& from, const boost::filesystem::path& to);
    // Refuses, with a log line, a path that is absolute, climbs with "..", or does not
    // begin with "supplemental" (or is that folder itself, unless allowRoot).
    static bool IsLibraryPath(const boost::filesystem::path& path, const char* operation, bool allowRoot);
    bool StorePicture(const boost::filesystem::path& source, const boost::filesystem::path& destination);
    void AddToFiles(const boost::filesystem::path& path);
    void RemoveFromFiles(const boost::filesystem::path& path, SupplementalFileFormat kind);

    std::map<SupplementalFileFormat, std::vector<boost::filesystem::path>> m_files;
    std::map<boost::filesystem::path, int32_t> m_indexMap;
    std::vector<boost::filesystem::path> m_activeFiles;
    std::vector<boost::filesystem::path> m_folders;
    boost::filesystem::path m_activePath;
    // Guards the index file only.
    std::mutex m_mutex;
    std::atomic<bool> m_isActiveDirectoryDirty{false};
    // The index on disk could not be parsed; it is kept aside before the first save
    // overwrites it.
    bool m_indexUnreadable = false;
};
