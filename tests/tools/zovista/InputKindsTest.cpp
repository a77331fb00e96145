#include "InputKinds.h"
#include "InputSelection.h"
#include "ZovistaProcess.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/DICOMTestWriter.h"
#include "foundation/voxels/FormatTestWriters.h"
#include "support/FileText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ZvTest::TempDir;
namespace fs = boost::filesystem;

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (int b : bytes)
        text.push_back(static_cast<char>(b));
    return text;
}

// A file of the given first bytes, padded with zeros to the given size.
void Write(const fs::path& path, const std::string& start, size_t size = 0)
{
    std::string bytes = start;
    if (bytes.size() < size)
        bytes.resize(size, '\0');
    ZvTest::WriteFile(path, bytes);
}

// The smallest whole TIFF file: one page of one 8-bit voxel.
std::string TinyTiff()
{
    std::string bytes("II*\0\x08\0\0\0", 8);
    const auto put16 = [&](uint16_t v) { bytes += char(v & 0xFF), bytes += char(v >> 8); };
    const auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xFFFF)), put16(uint16_t(v >> 16)); };
    const uint16_t entries[][2] = {{256, 1}, {257, 1}, {258, 8}, {259, 1}, {262, 1}, {273, 110}, {278, 1}, {279, 1}};
    put16(8);
    for (const auto& entry : entries)
    {
        put16(entry[0]);
        put16(3); // SHORT
        put32(1);
        put32(entry[1]);
    }
    put32(0); // no further page
    bytes += char(42);
    return bytes;
}

// A DICOM file of the kind that comes off a scanner: one with a file meta header, or a
// bare implicit-VR data set when the transfer syntax is empty.
std::string Dicom(const std::string& transferSyntax)
{
    ZvTest::DICOMImageSpec spec;
    const std::vector<uint8_t> bytes =
        ZvTest::MakeDICOM(transferSyntax, spec, std::vector<uint8_t>(spec.columns * spec.rows * 2, 7));
    return std::string(bytes.begin(), bytes.end());
}

// A medium's directory: a DICOM file whose Media Storage SOP Class is the directory
// storage class, holding no image.
std::string DicomDirectory()
{
    std::string meta = std::string(128, '\0') + "DICM";
    const std::string uid = "1.2.840.10008.1.3.10";
    // (0002,0002) UI with its 16-bit length, as the meta group is explicit VR little endian.
    meta += Bytes({0x02, 0x00, 0x02, 0x00, 'U', 'I', static_cast<int>(uid.size()), 0x00}) + uid;
    meta += Bytes({0x04, 0x00, 0x30, 0x12, 'C', 'S', 0x02, 0x00}) + "ID";
    return meta;
}

const std::string kHdf5 = "\x89HDF\r\n\x1a\n";

TEST(InputKinds, FilesAreToldByTheirContentAndVendorFilesByTheirExtension)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t size;
        const char* kind; // null: of no kind
    };
    const Case cases[] = {
        {"IM000001", Dicom(ZvTest::DICOMTestWriter::ExplicitLittle), 0, "DICOM"},
        {"1.2.392.200036.9116.2", Dicom(""), 0, "DICOM"},
        {"slice.dcm", Dicom(""), 0, "DICOM"},
        {"little", "II*\0", 64, "TIFF"},
        {"big-endian", std::string("MM\0*", 4), 64, "TIFF"},
        {"bigtiff", "II+\0", 64, "TIFF"},
        {"bigtiff-be", std::string("MM\0+", 4), 64, "TIFF"},
        {"picture", "\x89PNG\r\n\x1a\n", 64, "PNG"},
        {"photo.tif", Bytes({0xFF, 0xD8, 0xFF, 0xE0}), 64, "JPEG"},
        {"volume.h5", kHdf5, 64, "Imaris"},
        {"userblock.ims", std::string(512, 'u') + kHdf5, 600, "Imaris"},
        {"userblock2k", std::string(2048, 'u') + kHdf5, 3000, "Imaris"},
        {"scan", std::string("ZISRAWFILE\0", 11), 64, "CZI"},
        {"leica", Bytes({0x70, 0, 0, 0, 0x10, 0, 0, 0, 0x2A}), 64, "LIF"},
        {"image.nd2", "anything", 0, "ND2"},
        {"IMAGE.ND2", "anything", 0, "ND2"},
        {"overview.vsi", "II*\0", 64, "Olympus"},
        {"capture.oir", "x", 0, "Olympus"},
        {"capture.sld", "x", 0, "SlideBook"},
        {"notes.txt", "a note about the scan", 0, nullptr},
        {"empty", "", 0, nullptr},
        {"short", "II", 0, nullptr},
        {"stack.tif", "not a TIFF at all", 0, nullptr},
        // Group 0008 with an odd length, or one past the end of the file, is not DICOM.
        {"odd", Bytes({0x08, 0x00, 0x05, 0x00, 0x07, 0x00, 0x00, 0x00}), 32, nullptr},
        {"long", Bytes({0x08, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00}), 32, nullptr},
        {"group10", Bytes({0x10, 0x00, 0x10, 0x00, 0x04, 0x00, 0x00, 0x00}), 32, nullptr},
        {"hdf5-late", std::string(700, 'u') + kHdf5, 800, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        Write(path, c.bytes, c.size);
        const InputKind* kind = InputKinds::OfFile(path.string());
        if (c.kind)
        {
            ASSERT_NE(kind, nullptr);
            EXPECT_STREQ(kind->name, c.kind);
        }
        else
            EXPECT_EQ(kind, nullptr) << kind->name;
    }
}

// A folder off a CD or a PACS export: slices named by number, the medium's
// directory and a note beside them. The slices are the series; every other file is
// one line of its own.
TEST(InputSelection, AFolderIsTheSeriesOfItsFilesOfOneKind)
{
    TempDir dir;
    const fs::path folder = dir / "EXPORT";
    fs::create_directories(folder / "SUBFOLDER");
    for (const char* name : {"00000003", "00000001", "00000002"})
        Write(folder / name, Dicom(ZvTest::DICOMTestWriter::ExplicitLittle));
    Write(folder / "DICOMDIR", Dicom(ZvTest::DICOMTestWriter::ExplicitLittle));
    Write(folder / "index", DicomDirectory());
    Write(folder / "readme.txt", "Patient CD");
    Write(folder / "scout.png", "\x89PNG\r\n\x1a\n", 64);
    Write(folder / "volume.czi", std::string("ZISRAWFILE\0", 11), 64);

    const InputSelection selection = SelectInput({folder.string()});
    ASSERT_NE(selection.kind, nullptr) << selection.error;
    EXPECT_STREQ(selection.kind->name, "DICOM");
    EXPECT_EQ(selection.files, (std::vector<std::string>{(folder / "00000001").string(), (folder / "00000002").string(),
                                                          (folder / "00000003").string()}));
    EXPECT_EQ(selection.skipped, (std::vector<std::string>{
                                     "DICOMDIR: a DICOM directory (DICOMDIR), not an image",
                                     "index: a DICOM directory (DICOMDIR), not an image",
                                     "readme.txt: not a file of a kind zovista convert reads",
                                     "scout.png: its header cannot be read as PNG",
                                     "volume.czi: CZI files convert one at a time",
                                 }));
    EXPECT_EQ(selection.error, "");
}

// Slices numbered without leading zeros: a folder and one picked slice both give
// them in the order of their numbers, not of their names as text.
TEST(InputSelection, NumberedSlicesComeInTheOrderOfTheirNumbers)
{
    TempDir dir;
    const fs::path folder = dir / "slices";
    fs::create_directories(folder);
    for (const char* name : {"img10.tif", "img8.tif", "img9.tif", "img100.tif"})
        Write(folder / name, TinyTiff());
    Write(folder / "img11.tif", "not a TIFF");
    Write(folder / "notes8.tif", TinyTiff());
    const auto at = [&](const char* name) { return (folder / name).string(); };

    const InputSelection whole = SelectInput({folder.string()});
    ASSERT_NE(whole.kind, nullptr) << whole.error;
    EXPECT_EQ(whole.files, (std::vector<std::string>{at("img8.tif"), at("notes8.tif"), at("img9.tif"),
                                                      at("img10.tif"), at("img100.tif")}));

    const InputSelection picked = SelectInput({at("img9.tif")});
    ASSERT_NE(picked.kind, nullptr) << picked.error;
    EXPECT_STREQ(picked.kind->name, "TIFF");
    EXPECT_EQ(picked.files,
              (std::vector<std::string>{at("img8.tif"), at("img9.tif"), at("img10.tif"), at("img100.tif")}));
    EXPECT_EQ(picked.skipped, std::vector<std::string>{"img11.tif: not a file of a kind zovista convert reads"});

    // A file that is not numbered, or is of a kind that converts alone, stays alone.
    const InputSelection alone = SelectInput({at("notes8.tif")});
    EXPECT_EQ(alone.files, std::vector<std::string>{at("notes8.tif")});
    Write(dir / "stack.tif", "II*\0", 64);
    EXPECT_EQ(SelectInput({(dir / "stack.tif").string()}).files, std::vector<std::string>{(dir / "stack.tif").string()});
    // Several files name their own order.
    EXPECT_EQ(SelectInput({at("img10.tif"), at("img8.tif")}).files,
              (std::vector<std::string>{at("img10.tif"), at("img8.tif")}));
}

TEST(InputSelection, WhatCannotBeReadIsRefusedInOneLine)
{
    TempDir dir;
    Write(dir / "a.tif", "II*\0", 64);
    Write(dir / "b.png", "\x89PNG\r\n\x1a\n", 64);
    Write(dir / "x.czi", std::string("ZISRAWFILE\0", 11), 64);
    Write(dir / "y.czi", std::string("ZISRAWFILE\0", 11), 64);
    Write(dir / "DICOMDIR", DicomDirectory());
    Write(dir / "notes.txt", "text");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "texts");
    Write(dir / "texts" / "one.txt", "text");
    const auto at = [&](const char* name) { return (dir / name).string(); };
    const struct
    {
        std::vector<std::string> inputs;
        std::string error;
    } cases[] = {
        {{at("missing.tif")}, "cannot read " + at("missing.tif") + ": no such file"},
        {{at("a.tif"), at("b.png")},
         "the inputs are not of one kind: " + at("a.tif") + " is TIFF, " + at("b.png") + " is PNG"},
        {{at("x.czi"), at("y.czi")}, "CZI files convert one at a time"},
        {{at("DICOMDIR")}, at("DICOMDIR") + " is a DICOM directory (DICOMDIR), not an image: give the folder of the "
                                            "series' files"},
        {{at("notes.txt")},
         "cannot read " + at("notes.txt") + ": not a file of a kind zovista convert reads (zovista convert --help "
                                            "lists them)"},
        {{at("empty")}, "no DICOM, TIFF, PNG or JPEG files in " + at("empty")},
        {{at("texts")}, "no DICOM, TIFF, PNG or JPEG files in " + at("texts")},
        {{at("a.tif"), at("empty")}, at("empty") + " is a folder: give one folder on its own, or files"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.inputs.front());
        const InputSelection selection = SelectInput(c.inputs);
        EXPECT_EQ(selection.kind, nullptr);
        EXPECT_TRUE(selection.files.empty());
        EXPECT_EQ(selection.error, c.error);
        std::string error;
        EXPECT_FALSE(OpenInput(selection, error).Valid());
        EXPECT_EQ(error, c.error);
    }
}

// Folders as Python's tifffile writes them with its default settings: stacks of
// another sample type or plane size beside the named one, a numbered series of
// single pages with one stray slice of another size, and a time series of equal
// stacks with one of fewer pages. A file joins a series only when its header shows
// the plane size, sample type and page count of the named file (of the folder's
// first file when a folder is named); every other one is one line saying why.
TEST(InputSelection, AFileOfAnotherSizeTypeOrPageCountIsNotPartOfTheSeries)
{
    TempDir dir;
    const char* script = R"(import os, sys, numpy, tifffile
def write(folder, name, shape, dtype):
    os.makedirs(os.path.join(sys.argv[1], folder), exist_ok=True)
    tifffile.imwrite(os.path.join(sys.argv[1], folder, name), numpy.ones(shape, dtype=dtype))
write('types', 'u16.tif', (6, 5, 7), numpy.uint16)
write('types', 'u8.tif', (6, 5, 7), numpy.uint8)
write('sizes', 'scan1.tif', (6, 5, 7), numpy.uint16)
write('sizes', 'scan2.tif', (6, 9, 8), numpy.uint16)
for n in (1, 2, 3, 4):
    write('slices', 'img%d.tif' % n, (5, 7), numpy.uint8)
write('slices', 'img9.tif', (9, 9), numpy.uint8)
for n in (1, 2, 3):
    write('times', 't%d.tif' % n, (6, 5, 7), numpy.uint16)
write('times', 't4.tif', (5, 5, 7), numpy.uint16)
for name, dtype in (('i8', numpy.int8), ('i16', numpy.int16), ('i32', numpy.int32)):
    write('signed', name + '.tif', (6, 5, 7), dtype)
)";
    ASSERT_TRUE(ZvTest::RunPython(dir.Path(), script, dir.Path()));
    using Names = std::vector<std::string>;
    const struct
    {
        const char* folder;
        // Empty for the folder itself.
        const char* named;
        // The volume the selection opens as.
        glm::ivec3 size;
        int frames;
        Names files;
        Names skipped;
    } cases[] = {
        {"types", "u16.tif", {7, 5, 6}, 1, {"u16.tif"},
         {"u8.tif: 8-bit unsigned samples, not 16-bit unsigned like u16.tif"}},
        {"types", "u8.tif", {7, 5, 6}, 1, {"u8.tif"},
         {"u16.tif: 16-bit unsigned samples, not 8-bit unsigned like u8.tif"}},
        // Numbers order a folder: u8 before u16.
        {"types", "", {7, 5, 6}, 1, {"u8.tif"}, {"u16.tif: 16-bit unsigned samples, not 8-bit unsigned like u8.tif"}},
        {"sizes", "scan1.tif", {7, 5, 6}, 1, {"scan1.tif"}, {"scan2.tif: planes of 8 x 9, not 7 x 5 like scan1.tif"}},
        {"sizes", "scan2.tif", {8, 9, 6}, 1, {"scan2.tif"}, {"scan1.tif: planes of 7 x 5, not 8 x 9 like scan2.tif"}},
        {"sizes", "", {7, 5, 6}, 1, {"scan1.tif"}, {"scan2.tif: planes of 8 x 9, not 7 x 5 like scan1.tif"}},
        {"slices",
         "img3.tif", {7, 5, 4}, 1,
         {"img1.tif", "img2.tif", "img3.tif", "img4.tif"},
         {"img9.tif: planes of 9 x 9, not 7 x 5 like img3.tif"}},
        {"slices",
         "", {7, 5, 4}, 1,
         {"img1.tif", "img2.tif", "img3.tif", "img4.tif"},
         {"img9.tif: planes of 9 x 9, not 7 x 5 like img1.tif"}},
        // The stray slice named on its own converts alone.
        {"slices",
         "img9.tif", {9, 9, 1}, 1,
         {"img9.tif"},
         {"img1.tif: planes of 7 x 5, not 9 x 9 like img9.tif", "img2.tif: planes of 7 x 5, not 9 x 9 like img9.tif",
          "img3.tif: planes of 7 x 5, not 9 x 9 like img9.tif", "img4.tif: planes of 7 x 5, not 9 x 9 like img9.tif"}},
        {"times", "t2.tif", {7, 5, 6}, 3, {"t1.tif", "t2.tif", "t3.tif"}, {"t4.tif: 5 pages, not 6 like t2.tif"}},
        {"times", "", {7, 5, 6}, 3, {"t1.tif", "t2.tif", "t3.tif"}, {"t4.tif: 5 pages, not 6 like t1.tif"}},
        {"times", "t4.tif", {7, 5, 5}, 1, {"t4.tif"},
         {"t1.tif: 6 pages, not 5 like t4.tif", "t2.tif: 6 pages, not 5 like t4.tif",
          "t3.tif: 6 pages, not 5 like t4.tif"}},
        // Signed 8- and 16-bit samples are both read as floats: the line names what
        // each file stores. The reader takes no signed 32-bit samples.
        {"signed", "i16.tif", {7, 5, 6}, 1, {"i16.tif"},
         {"i8.tif: 8-bit signed samples, not 16-bit signed like i16.tif",
          "i32.tif: a TIFF file the reader does not take (Does not support signed 32-bit samples: no sample type of "
          "a project holds them exactly)"}},
    };
    for (const auto& c : cases)
    {
        const fs::path folder = dir / c.folder;
        SCOPED_TRACE(std::string(c.folder) + "/" + c.named);
        const InputSelection selection = SelectInput({*c.named ? (folder / c.named).string() : folder.string()});
        ASSERT_NE(selection.kind, nullptr) << selection.error;
        EXPECT_STREQ(selection.kind->name, "TIFF");
        Names files;
        for (const std::string& name : c.files)
            files.push_back((folder / name).string());
        EXPECT_EQ(selection.files, files);
        EXPECT_EQ(selection.skipped, c.skipped);

        // What is selected opens as one volume: the stacks of a time series as its
        // time points, the single pages as the slices of one.
        std::string error;
        DataProvider input = OpenInput(selection, error);
        ASSERT_TRUE(input.Valid()) << error;
        EXPECT_EQ(input.GetSize(), c.size);
        EXPECT_EQ(input.GetFrameCount(), c.frames);
    }

    // A named file the reader does not take is opened alone and says why, as it does
    // when it is the only file of its folder: the files beside it are not read instead.
    fs::create_directories(dir / "alone");
    fs::copy_file(dir / "signed" / "i32.tif", dir / "alone" / "i32.tif");
    for (const fs::path& named : {dir / "signed" / "i32.tif", dir / "alone" / "i32.tif"})
    {
        SCOPED_TRACE(named.string());
        const InputSelection selection = SelectInput({named.string()});
        EXPECT_EQ(selection.files, Names{named.string()});
        EXPECT_TRUE(selection.skipped.empty());
        std::string error;
        EXPECT_FALSE(OpenInput(selection, error).Valid());
        EXPECT_EQ(error, "cannot read " + named.string() +
                             " as TIFF: Does not support signed 32-bit samples: no sample type of a project holds "
                             "them exactly");
    }
}

// PNG and JPEG slices are held against the named one's header too: another size or
// another number of colour channels is a line of its own.
TEST(InputSelection, PngAndJpegSlicesOfAnotherLayoutAreSkipped)
{
    TempDir dir;
    const auto grey = [](uint32_t width, uint32_t height)
    { return std::vector<ZvTest::Bytes>(height, ZvTest::Bytes(width, 9)); };
    for (const char* name : {"s1.png", "s2.png", "s3.png"})
        ZvTest::WritePNG(dir / name, 6, 5, 0, 8, grey(6, 5));
    ZvTest::WritePNG(dir / "s4.png", 6, 5, 2, 8, grey(18, 5));
    ZvTest::WritePNG(dir / "s5.png", 6, 5, 0, 16, grey(12, 5));
    ZvTest::WritePNG(dir / "s6.png", 7, 5, 0, 8, grey(7, 5));
    for (const char* name : {"j1.jpg", "j2.jpg"})
        ZvTest::WriteJPEG(dir / name, 8, 8, 1, ZvTest::Bytes(64, 40));
    ZvTest::WriteJPEG(dir / "j3.jpg", 8, 8, 3, ZvTest::Bytes(192, 40));
    ZvTest::WriteJPEG(dir / "j4.jpg", 16, 8, 1, ZvTest::Bytes(128, 40));
    const auto at = [&](const char* name) { return (dir / name).string(); };

    const InputSelection png = SelectInput({at("s2.png")});
    EXPECT_EQ(png.files, (std::vector<std::string>{at("s1.png"), at("s2.png"), at("s3.png")}));
    EXPECT_EQ(png.skipped, (std::vector<std::string>{"s4.png: 3 channels, not 1 like s2.png",
                                                     "s5.png: 16-bit unsigned samples, not 8-bit unsigned like s2.png",
                                                     "s6.png: planes of 7 x 5, not 6 x 5 like s2.png"}));
    const InputSelection jpeg = SelectInput({at("j1.jpg")});
    EXPECT_EQ(jpeg.files, (std::vector<std::string>{at("j1.jpg"), at("j2.jpg")}));
    EXPECT_EQ(jpeg.skipped, (std::vector<std::string>{"j3.jpg: 3 channels, not 1 like j1.jpg",
                                                      "j4.jpg: planes of 16 x 8, not 8 x 8 like j1.jpg"}));
}

// A folder that is a Zarr store is one input; only a version 2 store's group opens.
TEST(InputSelection, AZarrFolderIsOneInput)
{
    TempDir dir;
    fs::create_directories(dir / "v2.zarr" / "0");
    ZvTest::WriteFile(dir / "v2.zarr" / ".zattrs", "{}");
    fs::create_directories(dir / "v3.zarr");
    ZvTest::WriteFile(dir / "v3.zarr" / "zarr.json", "{}");
    ZvTest::WriteFile(dir / "v2.zarr" / "0" / ".zarray", "{}");
    ZvTest::WriteFile(dir / "v2.zarr" / "0" / "0.0.0", "");
    const struct
    {
        fs::path folder;
        std::string openError;
    } cases[] = {
        {dir / "v2.zarr", ""},
        {dir / "v3.zarr", (dir / "v3.zarr").string() + " is a Zarr version 3 store: only version 2 stores are read"},
        {dir / "v2.zarr" / "0", (dir / "v2.zarr" / "0").string() +
                                    " is one array of a Zarr store: give the store's folder, the one holding .zattrs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder.string());
        const InputSelection selection = SelectInput({c.folder.string()});
        ASSERT_NE(selection.kind, nullptr) << selection.error;
        EXPECT_STREQ(selection.kind->name, "OME-Zarr");
        EXPECT_EQ(selection.files, std::vector<std::string>{c.folder.string()});
        std::string error;
        const DataProvider input = OpenInput(selection, error);
        EXPECT_EQ(error, c.openError);
        // The store's metadata is empty: its reader opens and finds nothing.
        EXPECT_EQ(input.Valid(), c.openError.empty());
    }
}

// Without its vendor's library a vendor file names the setting to set, and the
// user's settings file is where that setting is read from.
TEST(InputKinds, VendorFilesNameTheSettingOfTheirLibrary)
{
    TempDir dir;
    ZvTest::ScopedEnvironmentVariable home("HOME", dir.Path().string());
    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (dir / "data").string());
    ZvTest::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", (dir / "config").string());
    const fs::path settings = TQ::FileSystem::GetAbsolutePath(ConfigManager::kConfigFile, TQ::Location::LocalAppData);
    fs::create_directories(settings.parent_path());
    const std::string missingLibrary = (dir / "vendor" / "libnd2.so").string();
    ZvTest::WriteFile(settings, "<?xml version=\"1.0\"?>\n<config>\n\t<string name=\"nd2ReadLibrary\" value=\"" +
                                    missingLibrary + "\" />\n</config>\n");
    const std::string before = ZvTest::ReadFile(settings);

    const struct
    {
        const char* file;
        const char* setting;
        std::string reason;
    } cases[] = {
        {"a.nd2", "nd2ReadLibrary", missingLibrary},
        {"b.oir", "olympusImageLibrary", "no library is set in \"olympusImageLibrary\""},
        {"c.sld", "slideBookReadLibrary", "no library is set in \"slideBookReadLibrary\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        Write(dir / c.file, "vendor bytes");
        const InputSelection selection = SelectInput({(dir / c.file).string()});
        ASSERT_NE(selection.kind, nullptr) << selection.error;
        EXPECT_STREQ(selection.kind->librarySetting, c.setting);
        std::string error;
        EXPECT_FALSE(OpenInput(selection, error).Valid());
        EXPECT_NE(error.find(std::string("the setting \"") + c.setting + "\" names in " + settings.string()),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // Reading the settings wrote nothing back.
    EXPECT_EQ(ZvTest::ReadFile(settings), before);
}
} // namespace
