#pragma once

#include "hostcallback/HostCallback.h"
#include "foundation/voxels/raster/Raster.h"
#include "narration/NarrationFile.h"

#include <boost/filesystem/path.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The installation's narration recordings: the ".zvn" files of the "narration"
// tree in the program-data folder, and the index "narrationLibrary.json" beside it
// that gives every file and sub-folder its display position within its own folder.
//
// Library paths are relative to the program-data folder and begin with
// "narration" (narration/Anatomy/Heart.zvn). A library path from the host that is
// absolute, holds "." or "..", or lies outside that folder is refused with a log
// line. Outside paths (import sources, export targets) are used as they are.
//
// The lists and the index are not guarded: one operation runs at a time, on the
// frame thread or the host's. The mutex only serialises reading and writing the
// index file.
class NarrationLibrary
{
public:
    static constexpr const char* kIndexName = "narrationLibrary.json";

    NarrationLibrary() = default;
    NarrationLibrary(const NarrationLibrary&) = delete;
    NarrationLibrary& operator=(const NarrationLibrary&) = delete;

    // Creates the index on first run (indexing the tree as the disk lists it), then
    // reads it. An index that cannot be read is logged and changes nothing; no
    // exception leaves.
    void ReloadLibrary();

    // Makes the folder (absolute, inside the narration tree) with any missing parents
    // and puts it last in its folder.
    void CreateFolder(const boost::filesystem::path& folder);
    // Saves a new recording under a free name (name, name2, name3, ...) at the top of
    // the narration folder, first in its order, tells the string callback and returns
    // its library path. A write failure throws and changes nothing.
    boost::filesystem::path CreateNarrationFile(int minBuildNumber, const std::string& name,
                                                TQ::FileHandle recording, int durationSeconds,
                                                const std::vector<std::string>& projectNames,
                                                const std::vector<std::string>& supplementaryFilePaths,
                                                TQ::FileHandle preview);
    // Rewrites narration/<name>.zvn with the record (after trimming or re-dubbing);
    // the recording keeps its place in the order.
    void UpdateNarrationFile(NarrationFile file, const std::string& name);
    // Copies an outside file to "narration/" + prefix + its file name, replacing a file
    // of that name, and puts it last in its folder.
    void ImportFile(const boost::filesystem::path& source, const std::string& folderPrefix);
    void ExportNarration(const boost::filesystem::path& libraryPath, const boost::filesystem::path& destination);
    // Moves a file or folder (with everything in it) and carries the indices along.
    // When the move on disk fails, nothing changes.
    void RenameFile(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath);
    // After RenameFile: closes the gap in the old folder and puts the item at
    // newIndex in the new one.
    void MoveFilePath(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int newIndex);
    // Deletes a file or a folder with everything in it. False when the path has no
    // index entry; then nothing is deleted.
    bool RemoveFile(const boost::filesystem::path& libraryPath);
    // Moves the item from oldIndex to newIndex within its folder.
    void UpdateIndex(int newIndex, int oldIndex, const boost::filesystem::path& libraryPath);

    std::vector<boost::filesystem::path> GetFiles() const { return m_files; }
    std::vector<boost::filesystem::path> GetFolders() const { return m_folders; }
    // The files' names without their extensions, in list order.
    std::vector<std::string> GetFileNames() const;
    // A path without an entry gets one with index 0, written by the next save.
    int GetIndexByPath(const boost::filesystem::path& libraryPath);
    // The first file of that name (with extension) in any folder; empty if none.
    boost::filesystem::path GetPathFromFilename(const std::string& fileName) const;
    bool HasFile(const std::string& fileName) const;
    // True when some file in any folder has exactly that name.
    bool HasCollision(const std::string& fileName) const;

    // The recording's preview; empty when the file is missing, damaged or has none.
    Raster GetThumbnailImage(const boost::filesystem::path& libraryPath);
    // Replaces the recording's preview; a missing or damaged file is left as it is.
    void SetThumbnailImage(const boost::filesystem::path& libraryPath, const Raster& image);

    // The callbacks are not owned; null clears one.
    void SetNarrationSavedCallback(IHostCallback* callback) { m_narrationSavedCallback = callback; }
    void SetNarrationStrSavedCallback(IHostCallback* callback) { m_narrationStrSavedCallback = callback; }
    void SetNarrationVRDeleteCallback(IHostCallback* callback) { m_narrationVRDeleteCallback = callback; }
    // The narrator tool calls this after it deleted a recording.
    void NarrationDeletedFromVR();

private:
    using Path = boost::filesystem::path;

    void InitLibrary();
    void ScanFolder(const Path& folder);
    void CollectFolderContents(const Path& folder, std::vector<Path>& folders, std::vector<Path>& files) const;
    void SaveIndex();
    bool Accept(const Path& libraryPath, const char* operation) const;
    bool ReadIndexFile();

    std::vector<Path> m_files;
    std::vector<Path> m_folders;
    std::map<Path, int> m_indices;
    HostCallbackRef m_narrationSavedCallback; // kept for the host; nothing calls it
    HostCallbackRef m_narrationStrSavedCallback;
    HostCallbackRef m_narrationVRDeleteCallback;
    bool m_loadFailed = false; // the index on disk could not be read: the next save keeps it aside
    std::mutex m_mutex;
};
