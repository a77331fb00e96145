#pragma once

#include "presentations/PresentationFile.h"

#include <boost/filesystem/path.hpp>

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

    void ReloadLibrary();
    void SaveLibrary();
    std::vector<PresentationEntry> GetEntries() const { return m_entries; }
    bool HasFile(const std::string& fileName) const;

    // Returns the new file's library path, "presentation/<title>.zvp".
    boost::filesystem::path CreatePresentationFile(const std::string& title, const std::string& author,
                                                   const std::string& description, int minBuildNumber,
                                                   const std::vector<PresentationFile::NarrationProject>& projects,
                                                   const std::vector<PresentationFile::SupplementaryFile>& files,
                                                   const std::vector<PresentationFile::PresentationItemType>& order,
                                                   const std::vector<PresentationFile::Narration>& narrations,
                                                   LearningModuleList learningModules);
    void ImportFile(boost::filesystem::path source);
    bool ImportPresentationIfNotImported(boost::filesystem::path source);
    // Returns the message for the user.
    std::string ImportPresentation(boost::filesystem::path source);
    std::string ImportPresentation(const std::string& source);
    void ExportPresentation(const boost::filesystem::path& libraryPath, const boost::filesystem::path& destination);
    void RemoveFile(const boost::filesystem::path& libraryPath);
    // Empty when it cannot be read.
    PresentationFile GetPresentationFile(const std::string& fileName);
    Raster GetThumbnailImage(const boost::filesystem::path& libraryPath);
    void SetThumbnailImage(const boost::filesystem::path& libraryPath, Raster raster);
    static PresentationFile::SupplementaryFileFormat GetFileFormat(boost::filesystem::path path);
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

    std::vector<PresentationEntry> m_entries;
    std::string m_encryptionKey;
    // The index on disk could not be read: the next save keeps it aside.
    bool m_loadFailed = false;
};
