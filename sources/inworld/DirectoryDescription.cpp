#include "inworld/DirectoryDescription.h"

#include "inworld/FileKeyOrder.h"

#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMReader.h"
#include "foundation/voxels/Nd2Reader.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <exception>
#include <mutex>
#include <regex>

namespace fs = boost::filesystem;

std::vector<int32_t> DirectoryDescription::FileKeyCombo::keyPosOrder;

namespace
{
// Guards the writes of the shared key order, so that two lists may be made at once.
std::mutex s_keyPosOrderMutex;

// Native strings are the paths' own text on this platform.
fs::path ToPath(const std::string& text)
{
    return fs::path(text);
}

std::string ToString(const fs::path& path)
{
    return path.string();
}

// From the last dot of the name, as written; a name that starts with its only dot
// is all extension.
std::string ExtensionOf(const fs::path& path)
{
    const std::string name = path.filename().string();
    if (name == "." || name == "..")
        return {};
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The type a lower-case extension names on its own; None for the DICOM extension,
// the ND2 extension (the reader decides) and unknown ones.
DirectoryDescription::FileType TypeOfExtension(const std::string& extension)
{
    static const std::pair<const char*, DirectoryDescription::FileType> kTypes[] = {
        {".vsi", DirectoryDescription::Vsi},       {".oir", DirectoryDescription::Oir},
        {".czi", DirectoryDescription::Czi},       {".lif", DirectoryDescription::Lif},
        {".sld", DirectoryDescription::SlideBook}, {".sldy", DirectoryDescription::SlideBook},
        {".zattrs", DirectoryDescription::Zarr},
    };
    for (const auto& entry : kTypes)
        if (extension == entry.first)
            return entry.second;
    return DirectoryDescription::None;
}

bool Nd2Opens(const fs::path& file)
{
    try
    {
        Nd2Reader reader;
        reader.OpenFile(ToString(file));
        return reader.LastOpenFileSucceeded();
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

DirectoryDescription::DirectoryDescription() = default;

void DirectoryDescription::InspectByReferenceFile(const std::string& referenceFile)
{
    InspectByReferenceFile(referenceFile, false);
}

void DirectoryDescription::InspectByReferenceFile(const fs::path& referenceFile, int anyExtension)
{
    InspectByReferenceFile(ToString(referenceFile), anyExtension != 0);
}

void DirectoryDescription::InspectByReferenceFile(const std::string& referenceFile, bool anyExtension)
{
    m_referenceFile = ToPath(referenceFile);
    m_fileType = None;
    boost::system::error_code error;
    if (m_referenceFile.empty() || !fs::exists(m_referenceFile, error))
        return;

    m_extension = ExtensionOf(m_referenceFile);
    const std::string extension = AsciiLower(m_extension);
    bool probeDicom = false;
    if (extension == ".tif" || extension == ".tiff")
        m_fileType = Tiff;
    else if (extension == ".ims")
        m_fileType = Imaris;
    else if (extension == ".png")
        m_fileType = Png;
    else if (extension == ".jpg" || extension == ".jpeg")
        m_fileType = Jpeg;
    else if (extension == ".dcm" || extension.empty() || anyExtension)
        probeDicom = true;
    else if (extension == ".nd2")
    {
        if (!Nd2Opens(m_referenceFile))
            return;
        m_fileType = Nd2;
    }
    else
        m_fileType = TypeOfExtension(extension);

    DICOMFileInfo reference;
    if (probeDicom)
    {
        DICOMReader parser;
        if (!parser.GetDICOMFileInfo(ToString(m_referenceFile), reference))
            return;
        m_fileType = Dicom;
    }

    m_folder = m_referenceFile.parent_path();
    m_fileKeyCombos.clear();
    m_templateString.clear();
    m_keyPosCount = 0;
    m_uniqueKeyPosCount = 0;
    ListFolder(anyExtension ? std::string() : m_extension);

    if (m_fileType == Dicom && reference.m_hasImageIndex)
    {
        OrderDicomSeries(reference.m_iSeries);
        return;
    }
    MatchNumberedSeries();
}

void DirectoryDescription::ListFolder(const std::string& mask)
{
    m_files.clear();
    // A reference named without a folder lies in the working folder; an empty
    // folder would send the listing to the search folders instead.
    const fs::path folder = m_folder.empty() ? fs::path(".") : m_folder;
    TQ::FileSystem::GetFileList(ToString(folder / ("*" + mask)), m_files);
}

void DirectoryDescription::OrderDicomSeries(int32_t series)
{
    // A later file with the same instance number replaces an earlier one.
    std::map<int32_t, std::string> byInstance;
    DICOMReader parser;
    for (const std::string& name : m_files)
    {
        DICOMFileInfo info;
        if (!parser.GetDICOMFileInfo(ToString(m_folder / name), info))
            continue;
        // Files without an instance number would all fall on one key and replace
        // each other; they are left out.
        if (info.m_iSeries != series || !info.m_hasImageIndex)
            continue;
        byInstance[static_cast<int32_t>(info.m_iImageIndex)] = name;
    }
    m_files.clear();
    for (const auto& entry : byInstance)
        m_files.push_back(entry.second);
    m_templateString = "<0>";
    m_keyPosCount = 1;
    if (m_files.empty())
        m_fileType = None;
}

void DirectoryDescription::MatchNumberedSeries()
{
    // The reference's name with each digit run made a key: "[0-9]+" in the pattern,
    // "<k>" in the template; everything else stands for itself.
    const std::string name = m_referenceFile.filename().string();
    std::string pattern;
    for (size_t i = 0; i < name.size();)
    {
        if (IsDigit(name[i]))
        {
            while (i < name.size() && IsDigit(name[i]))
                ++i;
            pattern += "[0-9]+";
            m_templateString += "<" + std::to_string(m_keyPosCount) + ">";
            ++m_keyPosCount;
            continue;
        }
        static const std::string kSpecial = "$()*+.?[\\]^{|}";
        if (kSpecial.find(name[i]) != std::string::npos)
            pattern += '\\';
        pattern += name[i];
        m_templateString += name[i];
        ++i;
    }

    try
    {
        const std::regex expression(pattern, std::regex::ECMAScript);
        for (const std::string& file : m_files)
            if (std::regex_match(file, expression))
                m_fileKeyCombos.push_back({file, FileKeyOrder::DigitRuns(file)});
    }
    catch (const std::exception&)
    {
        // A pattern the library cannot handle matches nothing.
        m_fileKeyCombos.clear();
        return;
    }

    // The positions whose values differ between the files, up to two; the last one
    // found leads the sort.
    const size_t positions = m_fileKeyCombos.empty() ? 0 : m_fileKeyCombos.back().keyValues.size();
    for (size_t i = 0; i < positions && m_uniqueKeyPosCount <= 1; ++i)
    {
        const std::string& first = m_fileKeyCombos.front().keyValues[i];
        for (const FileKeyCombo& combo : m_fileKeyCombos)
            if (i < combo.keyValues.size() && combo.keyValues[i] != first)
            {
                ++m_uniqueKeyPosCount;
                m_keyPos = static_cast<int32_t>(i);
                break;
            }
    }
}

std::map<uint32_t, std::string> DirectoryDescription::InspectForDicomSeriesByReferenceFile(
    const std::string& referenceFile)
{
    m_referenceFile = ToPath(referenceFile);
    m_folder = m_referenceFile.parent_path();
    m_extension = ExtensionOf(m_referenceFile);
    m_fileType = None;
    m_templateString = "<0>";
    m_keyPosCount = 1;
    m_seriesFiles.clear();
    std::map<uint32_t, std::string> result;

    DICOMReader parser;
    DICOMFileInfo reference;
    if (m_referenceFile.empty() || !parser.GetDICOMFileInfo(ToString(m_referenceFile), reference) ||
        !reference.m_hasImageIndex)
        return result;

    m_fileType = Dicom;
    ListFolder(m_extension);
    for (const std::string& name : m_files)
    {
        DICOMFileInfo info;
        if (!parser.GetDICOMFileInfo(ToString(m_folder / name), info) || info.m_strStudyID != reference.m_strStudyID)
            continue;
        const uint32_t series = static_cast<uint32_t>(info.m_iSeries);
        result[series] = info.m_strSeriesDesc;
        m_seriesFiles[series].push_back(name);
    }
    return result;
}

void DirectoryDescription::SelectDicomFilesBySeries(uint32_t series)
{
    const auto found = m_seriesFiles.find(series);
    m_files = found != m_seriesFiles.end() ? found->second : std::vector<std::string>();
    if (m_files.empty())
        m_fileType = None;
}

std::vector<std::string> DirectoryDescription::GetFileList()
{
    std::vector<std::string> files;
    switch (m_fileType)
    {
    case None:
        return files;
    case Imaris:
    case Vsi:
    case Oir:
    case Nd2:
    case Czi:
    case Lif:
    case SlideBook:
    {
        const std::string name = m_referenceFile.filename().string();
        files.push_back(name.substr(0, name.size() - std::min(name.size(), m_extension.size())));
        return files;
    }
    case Dicom:
        for (const std::string& name : m_files)
            files.push_back(ToString(m_folder / name));
        return files;
    default:
        break;
    }

    std::vector<int32_t> order;
    for (int64_t i = 0; i < m_keyPosCount; ++i)
        order.push_back(static_cast<int32_t>((i + m_keyPos) % m_keyPosCount));
    {
        std::lock_guard<std::mutex> lock(s_keyPosOrderMutex);
        FileKeyCombo::keyPosOrder = order;
    }
    std::sort(m_fileKeyCombos.begin(), m_fileKeyCombos.end(),
              [&order](const FileKeyCombo& a, const FileKeyCombo& b)
              { return FileKeyOrder::Before(a.keyValues, a.filename, b.keyValues, b.filename, order); });
    for (const FileKeyCombo& combo : m_fileKeyCombos)
        files.push_back(ToString(m_folder / combo.filename));
    return files;
}

void DirectoryDescription::GetFileList(std::vector<std::string>& files)
{
    files = GetFileList();
}

void DirectoryDescription::SetKeyPos(int32_t pos)
{
    if (pos >= 0)
        m_keyPos = pos;
}

std::string DirectoryDescription::GetOnlyReferenceFile() const
{
    return m_referenceFile.filename().string();
}
