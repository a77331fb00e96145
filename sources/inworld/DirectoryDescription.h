#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Which files of a folder make one dataset with a reference file the user picked,
// and in which order: a numbered series of TIFF, PNG or JPEG slices (told apart by
// the digit runs of their names), a DICOM series (grouped and ordered by the
// numbers in their headers), or a format that holds a whole dataset in one file.
// The host drives it through the exported class; the project-creation paths call
// the path overload and the list-filling GetFileList. An object is used from one
// thread at a time.
class DirectoryDescription
{
public:
    enum FileType : int32_t
    {
        None = 0,
        Imaris = 1,
        Dicom = 2,
        Tiff = 3,
        Png = 4,
        Jpeg = 5,
        Vsi = 7,
        Oir = 8,
        Nd2 = 9,
        Czi = 10,
        Lif = 11,
        SlideBook = 12,
        Zarr = 13,
        NotInspected = 14,
    };

    // One file of a numbered series.
    struct FileKeyCombo
    {
        // The name without folder.
        std::string filename;
        // Its digit runs, left to right, as written (leading zeros kept).
        std::vector<std::string> keyValues;
        // The key positions in the order the last GetFileList compared them. Kept for
        // the host to read; the sort itself takes its order as an argument.
        static std::vector<int32_t> keyPosOrder;
    };

    DirectoryDescription();
    DirectoryDescription(const DirectoryDescription&) = default;
    DirectoryDescription(DirectoryDescription&&) = default;
    DirectoryDescription& operator=(const DirectoryDescription&) = default;
    DirectoryDescription& operator=(DirectoryDescription&&) = default;

    // Finds the dataset of the reference file in its folder. With anyExtension a
    // file of any extension is tried as DICOM and the whole folder is listed.
    void InspectByReferenceFile(const std::string& referenceFile, bool anyExtension);
    void InspectByReferenceFile(const std::string& referenceFile);
    // The project-creation paths' form of the same call.
    void InspectByReferenceFile(const boost::filesystem::path& referenceFile, int anyExtension);

    // The DICOM series of the reference's study in its folder: series number to
    // series description. Empty (type None) when the reference is no DICOM image
    // with an instance number.
    std::map<uint32_t, std::string> InspectForDicomSeriesByReferenceFile(const std::string& referenceFile);
    // Makes the files of one series of the last series inspection the dataset; a
    // series that was not found leaves no files and type None.
    void SelectDicomFilesBySeries(uint32_t series);

    // The dataset's files as full paths, in order; for a one-file format the
    // reference's name without folder and extension.
    std::vector<std::string> GetFileList();
    void GetFileList(std::vector<std::string>& files);

    FileType GetFileType() const { return m_fileType; }
    int32_t GetKeyPosCount() const { return m_keyPosCount; }
    // The key position compared first; negative values are ignored, larger ones
    // wrap around the key count.
    void SetKeyPos(int32_t pos);
    int32_t GetNumberOfKeyPositionsWithUniqueValues() const { return m_uniqueKeyPosCount; }
    std::string GetTemplateString() const { return m_templateString; }
    // The reference's name without its folder.
    std::string GetOnlyReferenceFile() const;

private:
    // Fills m_fileKeyCombos, the template and the key counts from the listing.
    void MatchNumberedSeries();
    // Keeps the listed files of the reference's series, ordered by instance number.
    void OrderDicomSeries(int32_t series);
    // Replaces m_files with the folder's names that end in the mask.
    void ListFolder(const std::string& mask);

    boost::filesystem::path m_referenceFile;
    FileType m_fileType = NotInspected;
    std::vector<std::string> m_files;
    boost::filesystem::path m_folder;
    std::string m_extension;
    std::string m_templateString;
    int32_t m_keyPosCount = 0;
    int32_t m_keyPos = 0;
    int32_t m_uniqueKeyPosCount = 0;
    std::vector<FileKeyCombo> m_fileKeyCombos;
    std::map<uint32_t, std::vector<std::string>> m_seriesFiles;
};
