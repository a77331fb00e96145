#pragma once

#include "presentations/PresentationFile.h"

#include <boost/filesystem/path.hpp>

#include <mutex>
#include <string>
#include <vector>

class Raster;

// The presentations of the installation: ".zvp" files in the folder "presentation"
// of the program-data location, listed once each with a cached thumbnail in
// "presentationLibrary.json". Encrypted presentations open only with the key that
// the host sets; the key is kept in memory alone.
//
// A library path names a file directly inside that folder (presentation/Anatomy.zvp);
// one that is absolute or leads elsewhere is refused with a log line. Outside paths
// (import sources, export targets) are used as they are.
class PresentationLibrary
{
public:
    struct PresentationEntry
    {
        // The file's name inside "presentation", with extension.
        std::string fileName;
        // Base64 of a PNG; empty when there is none.
        std::string thumbnailString;
    };

    // Rebuilds a missing index from the folder, then reads it. An index that does not
    // parse leaves the library empty, with a warning; no exception leaves.
    void ReloadLibrary();
    // Replaces the index whole; an index that failed to load is kept beside it.
    void SaveLibrary();
    std::vector<PresentationEntry> GetEntries() const;
    bool HasFile(const std::string& fileName) const;

    // Returns the new file's library path, "presentation/<title>.zvp" (the title as
    // one file name). A title written again replaces its file and stays listed once.
    // A write failure throws and lists nothing.
    boost::filesystem::path CreatePresentationFile(const std::string& title, const std::string& author,
                                                   const std::string& description, int minBuildNumber,
                                                   const std::vector<PresentationFile::NarrationProject>& projects,
                                                   const std::vector<PresentationFile::SupplementaryFile>& files,
                                                   const std::vector<PresentationFile::PresentationItemType>& order,
                                                   const std::vector<PresentationFile::Narration>& narrations,
                                                   LearningModuleList learningModules);
    // Copies an outside file into the folder, replacing one of that name, and lists
    // it unless it is listed already.
    void ImportFile(boost::filesystem::path source);
    // False when a file of that name is listed, or when the copy failed.
    bool ImportPresentationIfNotImported(boost::filesystem::path source);
    // A ".zvp" file, or a ".zvz" or ".zip" archive of presentations and projects that
    // is unpacked beside itself. Returns the message for the user, also
    // "Presentation could not be added." when a copy failed.
    std::string ImportPresentation(boost::filesystem::path source);
    std::string ImportPresentation(const std::string& source);
    void ExportPresentation(const boost::filesystem::path& libraryPath, const boost::filesystem::path& destination);
    void RemoveFile(const boost::filesystem::path& libraryPath);
    // Empty when it cannot be read.
    PresentationFile GetPresentationFile(const std::string& fileName);
    // The cached thumbnail (RGB8, bottom row first), else the file's preview; empty
    // when there is none. A cached thumbnail that is no picture gives an empty raster
    // and a warning.
    Raster GetThumbnailImage(const boost::filesystem::path& libraryPath);
    // Rewrites a plain file with a new preview; the cached thumbnail stays.
    void SetThumbnailImage(const boost::filesystem::path& libraryPath, Raster raster);
    static PresentationFile::SupplementaryFileFormat GetFileFormat(boost::filesystem::path path);
    // Scrambles the body of a listed plain presentation under the key, in place.
    bool EncryptPresentationFile(const std::string& fileName);
    bool EncryptPresentationFileByPath(const std::string& path);

    std::string GetEncryptionKey() const { return m_encryptionKey; }
    void SetEncryptionKey(const std::string& key) { m_encryptionKey = key; }

private:
    // Lists the folder into a new index with the thumbnails found in the files.
    void RebuildIndex();
    void ReadIndex();
    void WriteIndex(const std::string& text);
    // Copies an outside file into the folder and lists it; false when nothing was
    // copied.
    bool CopyIntoLibrary(const boost::filesystem::path& source);

    // The IPC listener asks HasFile from its own thread; the frame thread alone
    // changes the entries, under this lock.
    mutable std::mutex m_entriesMutex;
    std::vector<PresentationEntry> m_entries;
    std::string m_encryptionKey;
    // The index on disk could not be read: the next save keeps it aside.
    bool m_loadFailed = false;
};
