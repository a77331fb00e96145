#include "InputKinds.h"

#include "FileProbe.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/CZIReader.h"
#include "foundation/voxels/HDF5Reader.h"
#include "foundation/voxels/IIIReader.h"
#include "foundation/voxels/JPEGReader.h"
#include "foundation/voxels/LIFReader.h"
#include "foundation/voxels/Nd2Reader.h"
#include "foundation/voxels/OlympusReader.h"
#include "foundation/voxels/OpenDICOMs.h"
#include "foundation/voxels/PNGReader.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/VendorLibraries.h"
#include "foundation/voxels/ZarrReader.h"
#include "platform/nd2sdk/Nd2ReadSdk.h"
#include "platform/olympussdk/OlympusSdk.h"
#include "platform/slidebooksdk/SlideBookSdk.h"
#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <hdf5.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <span>

namespace fs = boost::filesystem;

namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Starts(const FileProbe& file, const char* bytes, size_t count)
{
    return file.Has(0, bytes, count);
}

// A DICOM file with a file meta header: a 128-byte preamble, then "DICM". Older files start
// straight with their data set, as a rule with group 0008 in implicit VR: a tag, then a
// 32-bit even length that fits the file (explicit VR files give two capital letters there).
bool IsDicom(const FileProbe& file)
{
    if (file.Has(128, "DICM", 4))
        return true;
    TQ::ByteReader start(file.Head());
    const uint16_t group = start.U16();
    start.Skip(2);
    // The VR and two reserved bytes, or a 32-bit length.
    const std::span<const uint8_t> field = start.Bytes(4);
    if (!start.Ok() || group != 0x0008)
        return false;
    if (std::isupper(field[0]) && std::isupper(field[1]))
        return true;
    const uint32_t length = TQ::ByteReader(field).U32();
    return length % 2 == 0 && length <= file.Size() - 8;
}

bool IsTiff(const FileProbe& file)
{
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    return Starts(file, "II*\0", 4) || Starts(file, "MM\0*", 4) || Starts(file, "II+\0", 4) || Starts(file, "MM\0+", 4);
}

bool IsPng(const FileProbe& file)
{
    return Starts(file, "\x89PNG\r\n\x1a\n", 8);
}

bool IsJpeg(const FileProbe& file)
{
    return Starts(file, "\xff\xd8\xff", 3);
}

// HDF5 puts its signature at 0 or, after a user block, at 512, 1024, 2048, ...
bool IsHdf5(const FileProbe& file)
{
    constexpr char kSignature[] = "\x89HDF\r\n\x1a\n";
    if (Starts(file, kSignature, 8))
        return true;
    for (uint64_t offset = 512; offset < file.Size(); offset *= 2)
        if (file.Has(offset, kSignature, 8))
            return true;
    return false;
}

bool IsCzi(const FileProbe& file)
{
    // The id of the file header segment, padded to 16 bytes with zeros.
    return Starts(file, "ZISRAWFILE\0", 11);
}

bool IsLif(const FileProbe& file)
{
    // The test code 0x70, the XML's length, then the marker byte 0x2A.
    TQ::ByteReader start(file.Head());
    const uint32_t testCode = start.U32();
    start.U32();
    const uint8_t marker = start.U8();
    return start.Ok() && testCode == 0x70 && marker == 0x2A;
}

bool IsZarrFolder(const std::string& path)
{
    boost::system::error_code error;
    const fs::path folder(path);
    return fs::is_regular_file(folder / ".zattrs", error) || fs::is_regular_file(folder / ".zarray", error) ||
           fs::is_regular_file(folder / "zarr.json", error);
}

// Whether every group and data set the Imaris reader needs is there.
bool HasImarisLayout(const std::string& path)
{
    // Probing for what is missing is expected: HDF5's own error printing is off meanwhile.
    H5E_auto2_t printer = nullptr;
    void* printerData = nullptr;
    H5Eget_auto2(H5E_DEFAULT, &printer, &printerData);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    bool found = false;
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file >= 0)
    {
        found = true;
        for (const char* link : {"DataSet", "DataSet/ResolutionLevel 0", "DataSet/ResolutionLevel 0/TimePoint 0",
                                 "DataSet/ResolutionLevel 0/TimePoint 0/Channel 0",
                                 "DataSet/ResolutionLevel 0/TimePoint 0/Channel 0/Data", "DataSetInfo",
                                 "DataSetInfo/Image", "DataSetInfo/TimeInfo"})
            found = found && H5Lexists(file, link, H5P_DEFAULT) > 0;
        H5Fclose(file);
    }
    H5Eset_auto2(H5E_DEFAULT, printer, printerData);
    return found;
}

DataProvider OpenDicomFiles(const std::vector<std::string>& files, std::string&)
{
    return OpenDICOMs(files);
}

DataProvider OpenTiffFiles(const std::vector<std::string>& files, std::string&)
{
    return files.size() == 1 ? OpenTIFF(files[0]) : OpenTIFFs(files, false);
}

DataProvider OpenPngFiles(const std::vector<std::string>& files, std::string&)
{
    return OpenPNGs(files);
}

DataProvider OpenJpegFiles(const std::vector<std::string>& files, std::string&)
{
    return OpenJPEGs(files);
}

DataProvider OpenImarisFile(const std::vector<std::string>& files, std::string& error)
{
    if (!HasImarisLayout(files[0]))
    {
        error = files[0] + " is an HDF5 file without the Imaris layout (DataSet/ResolutionLevel 0/TimePoint 0/"
                           "Channel 0/Data and DataSetInfo/Image): only Imaris files are read";
        return DataProvider();
    }
    return OpenHDF5(files[0]);
}

DataProvider OpenCziFile(const std::vector<std::string>& files, std::string&)
{
    return OpenCZI(files[0]);
}

DataProvider OpenLifFile(const std::vector<std::string>& files, std::string&)
{
    return OpenLIF(files[0]);
}

DataProvider OpenZarrStore(const std::vector<std::string>& files, std::string& error)
{
    boost::system::error_code fsError;
    const fs::path store(files[0]);
    if (fs::is_regular_file(store / ".zattrs", fsError))
    {
        // The full-resolution array holds its chunks beside its description; without
        // any, nothing of what the description claims was ever written.
        bool chunks = false;
        for (fs::directory_iterator it(store / "0", fsError), end; !fsError && it != end && !chunks;
             it.increment(fsError))
        {
            const std::string name = it->path().filename().string();
            chunks = name != ".zarray" && name != ".zattrs";
        }
        if (fs::is_regular_file(store / "0" / ".zarray", fsError) && !chunks)
        {
            error = files[0] + " is not a readable store: its array 0 holds no chunks";
            return DataProvider();
        }
        return OpenZarr((store / ".zattrs").string());
    }
    if (fs::is_regular_file(store / "zarr.json", fsError))
        error = files[0] + " is a Zarr version 3 store: only version 2 stores are read";
    else
        error = files[0] + " is one array of a Zarr store: give the store's folder, the one holding .zattrs";
    return DataProvider();
}

// The user's settings, where the vendor libraries are named. Nothing is written:
// without a settings file the libraries are simply not set.
void LoadUserSettings()
{
    static std::once_flag s_loaded;
    std::call_once(s_loaded,
                   []
                   {
                       for (const char* setting : {VendorLibraries::kNd2LibrarySetting,
                                                   VendorLibraries::kSlideBookLibrarySetting,
                                                   VendorLibraries::kOlympusLibrarySetting})
                           ConfigManager::SetStringVariable(setting, "");
                       if (TQ::FileSystem::IsFile(ConfigManager::kConfigFile, TQ::Location::LocalAppData))
                           ConfigManager::LoadConfig();
                   });
}

bool LibraryReady(const VendorLibrary& library, const char* kind, const char* setting, std::string& error)
{
    if (library.IsAvailable())
        return true;
    const fs::path settings =
        TQ::FileSystem::GetAbsolutePath(ConfigManager::kConfigFile, TQ::Location::LocalAppData);
    error = std::string(kind) + " files are read through the vendor's reading library, which the setting \"" +
            setting + "\" names in " + settings.string() + " (" + library.WhyUnavailable() + ")";
    return false;
}

DataProvider OpenNd2File(const std::vector<std::string>& files, std::string& error)
{
    LoadUserSettings();
    if (!LibraryReady(*VendorLibraries::Nd2(), "ND2", VendorLibraries::kNd2LibrarySetting, error))
        return DataProvider();
    return OpenNd2(files[0]);
}

DataProvider OpenOlympusFile(const std::vector<std::string>& files, std::string& error)
{
    LoadUserSettings();
    if (!LibraryReady(*VendorLibraries::Olympus(), "Olympus", VendorLibraries::kOlympusLibrarySetting, error))
        return DataProvider();
    return OpenOlympus(files[0]);
}

DataProvider OpenSlideBookFile(const std::vector<std::string>& files, std::string& error)
{
    LoadUserSettings();
    if (!LibraryReady(*VendorLibraries::SlideBook(), "SlideBook", VendorLibraries::kSlideBookLibrarySetting, error))
        return DataProvider();
    return Open3i(files[0]);
}

// The vendor kinds come first and by extension: their containers may carry a
// generic signature (an Olympus .vsi file starts as a TIFF does) that a generic
// reader would take for the whole image.
const std::vector<InputKind> kKinds = {
    {"ND2", {".nd2"}, nullptr, nullptr, false, VendorLibraries::kNd2LibrarySetting, OpenNd2File, "Nikon files"},
    {"Olympus", {".oir", ".vsi"}, nullptr, nullptr, false, VendorLibraries::kOlympusLibrarySetting, OpenOlympusFile,
     "Olympus files"},
    {"SlideBook", {".sld"}, nullptr, nullptr, false, VendorLibraries::kSlideBookLibrarySetting, OpenSlideBookFile,
     "3i SlideBook files"},
    {"DICOM", {".dcm", ".dicom"}, IsDicom, nullptr, true, nullptr, OpenDicomFiles,
     "one file per slice or multi-frame files, named any way"},
    {"TIFF", {".tif", ".tiff"}, IsTiff, nullptr, true, nullptr, OpenTiffFiles,
     "one multi-page file or one file per slice, BigTIFF too"},
    {"PNG", {".png"}, IsPng, nullptr, true, nullptr, OpenPngFiles, "one file per slice"},
    {"JPEG", {".jpg", ".jpeg"}, IsJpeg, nullptr, true, nullptr, OpenJpegFiles, "one file per slice"},
    {"Imaris", {".ims"}, IsHdf5, nullptr, false, nullptr, OpenImarisFile, "HDF5 files in the Imaris layout"},
    {"CZI", {".czi"}, IsCzi, nullptr, false, nullptr, OpenCziFile, "Zeiss files"},
    {"LIF", {".lif"}, IsLif, nullptr, false, nullptr, OpenLifFile, "Leica files"},
    {"OME-Zarr", {}, nullptr, IsZarrFolder, false, nullptr, OpenZarrStore,
     "a folder holding .zattrs (Zarr version 2)"},
};
} // namespace

namespace InputKinds
{
const std::vector<InputKind>& All()
{
    return kKinds;
}

const InputKind* OfFile(const std::string& path)
{
    const std::string extension = Lower(fs::path(path).extension().string());
    for (const InputKind& kind : kKinds)
        if (!kind.signature && !kind.folder &&
            std::find(kind.extensions.begin(), kind.extensions.end(), extension) != kind.extensions.end())
            return &kind;
    const FileProbe probe(path);
    for (const InputKind& kind : kKinds)
        if (kind.signature && kind.signature(probe))
            return &kind;
    return nullptr;
}

const InputKind* OfFolder(const std::string& path)
{
    for (const InputKind& kind : kKinds)
        if (kind.folder && kind.folder(path))
            return &kind;
    return nullptr;
}

bool IsDicomDirectory(const std::string& path)
{
    if (Lower(fs::path(path).filename().string()) == "dicomdir")
        return true;
    // Otherwise by its Media Storage SOP Class (0002,0002) in the file meta group,
    // which is explicit VR little endian.
    const FileProbe probe(path);
    if (!probe.Has(128, "DICM", 4))
        return false;
    TQ::ByteReader meta(probe.Head());
    meta.Skip(132);
    while (meta.Ok())
    {
        const uint16_t group = meta.U16();
        const uint16_t element = meta.U16();
        const std::span<const uint8_t> vr = meta.Bytes(2);
        if (!meta.Ok() || group != 0x0002)
            return false;
        const std::string name(vr.begin(), vr.end());
        uint32_t length = 0;
        if (name == "OB" || name == "OW" || name == "OF" || name == "SQ" || name == "UT" || name == "UN")
        {
            meta.Skip(2);
            length = meta.U32();
        }
        else
            length = meta.U16();
        const std::span<const uint8_t> value = meta.Bytes(length);
        if (meta.Ok() && element == 0x0002)
        {
            std::string uid(value.begin(), value.end());
            while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' '))
                uid.pop_back();
            return uid == "1.2.840.10008.1.3.10";
        }
    }
    return false;
}

std::string Help()
{
    std::string text;
    for (const InputKind& kind : kKinds)
    {
        std::string line = std::string("  ") + kind.name;
        line.resize(14, ' ');
        line += kind.help;
        if (!kind.extensions.empty())
        {
            line += kind.signature ? " (" : " (by extension: ";
            for (size_t i = 0; i < kind.extensions.size(); ++i)
                line += (i > 0 ? " " : "") + std::string(kind.extensions[i]);
            line += ")";
        }
        if (kind.librarySetting)
            line += std::string("\n") + std::string(14, ' ') + "read through the vendor's library that the setting \"" +
                    kind.librarySetting + "\" names";
        text += line + "\n";
    }
    return text;
}
} // namespace InputKinds
