#include "ZovistaProcess.h"

#include "foundation/voxels/DICOMTestWriter.h"
#include "foundation/voxels/FormatTestWriters.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/ProjectOpening.h"
#include "support/FileText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

using ZvTest::RunPython;

// An Imaris file of 6 x 5 x 3 voxels as h5py writes it: the layout's groups, and
// every description attribute as an array of one-byte strings.
const char* kImarisScript = R"(import sys
import h5py
import numpy as np

def text(value):
    return np.frombuffer(value.encode(), dtype="S1")

with h5py.File(sys.argv[1], "w") as f:
    channel = f.create_group("DataSet/ResolutionLevel 0/TimePoint 0/Channel 0")
    channel.create_dataset("Data", data=(np.arange(3 * 5 * 6) % 251).astype(np.uint8).reshape(3, 5, 6))
    image = f.create_group("DataSetInfo/Image")
    for name, value in {"X": "6", "Y": "5", "Z": "3", "ExtMin0": "0", "ExtMin1": "0", "ExtMin2": "0",
                        "ExtMax0": "6", "ExtMax1": "5", "ExtMax2": "6", "Unit": "um"}.items():
        image.attrs.create(name, text(value))
    f.create_group("DataSetInfo/TimeInfo").attrs.create("FileTimePoints", text("1"))
    f.create_group("DataSetInfo/Channel 0").attrs.create("Name", text("nuclei"))
)";

const char* kPlainHdf5Script = R"(import sys
import h5py
import numpy as np

with h5py.File(sys.argv[1], "w") as f:
    f.create_dataset("volume", data=np.zeros((3, 5, 6), dtype=np.uint16))
)";

// An OME-Zarr store of 6 x 5 x 3 voxels in nested chunks.
const char* kZarrScript = R"(import sys
import numpy as np
import zarr
group = zarr.open_group(zarr.NestedDirectoryStore(sys.argv[1]), mode="w")
group.create_dataset("0", data=np.arange(3 * 5 * 6, dtype="<u2").reshape(3, 5, 6), chunks=(2, 5, 6))
group.attrs["multiscales"] = [{"version": "0.4", "axes": [
    {"name": "z", "type": "space"}, {"name": "y", "type": "space"}, {"name": "x", "type": "space"}],
    "datasets": [{"path": "0"}]}]
)";

// A Leica series of 6 x 5 x 3 voxels and the given time stamps (one memory block each).
std::string LifXml(const std::string& timeStamps = "")
{
    return "<LMSDataContainerHeader Version=\"2\"><Element Name=\"series\"><Data><Image><ImageDescription>"
           "<Channels><ChannelDescription Resolution=\"8\"/></Channels><Dimensions>"
           "<DimensionDescription DimID=\"1\" NumberOfElements=\"6\" Length=\"6e-6\"/>"
           "<DimensionDescription DimID=\"2\" NumberOfElements=\"5\" Length=\"5e-6\"/>"
           "<DimensionDescription DimID=\"3\" NumberOfElements=\"3\" Length=\"3e-6\"/>"
           "</Dimensions></ImageDescription><TimeStampList>" +
           timeStamps + "</TimeStampList></Image></Data></Element></LMSDataContainerHeader>";
}

// A slice of a series as a scanner writes it: a DICOM file with a file meta header, of
// 16-bit samples at its position along z.
std::vector<uint8_t> DicomSlice(int z)
{
    ZvTest::DICOMImageSpec spec;
    spec.columns = 6;
    spec.rows = 5;
    spec.instance = z + 1;
    spec.position = "0\\0\\" + std::to_string(z);
    return ZvTest::MakeDICOM(ZvTest::DICOMTestWriter::ExplicitLittle, spec,
                             std::vector<uint8_t>(6 * 5 * 2, static_cast<uint8_t>(10 + z)));
}

class ConvertCommandTest : public ::testing::Test
{
protected:
    int Convert(const fs::path& input, const std::string& name)
    {
        return ZvTest::RunZovista(m_dir.Path(), "convert '" + input.string() + "' --out '" +
                                                    (m_dir / "projects").string() + "' --name " + name);
    }

    std::string Log() const { return ZvTest::ReadFile(m_dir / "log.txt"); }

    // The log has a line that begins with the text: a failure is never appended to
    // another line, nor preceded by an empty one.
    bool HasLineStarting(const std::string& text) const
    {
        const std::string log = Log();
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            if (at == 0 || (at >= 2 && log[at - 1] == '\n' && log[at - 2] != '\n'))
                return true;
        return false;
    }

    ZvTest::TempDir m_dir;
};

// Every kind the engine has a reader for converts through the command, told by the
// files' content whatever their names are.
TEST_F(ConvertCommandTest, EveryReadableKindConverts)
{
    const fs::path dir = m_dir.Path();
    const struct
    {
        const char* name;
        std::function<fs::path()> make;
        const char* size;
        const char* kind;
    } cases[] = {
        {"dicomSeries",
         [&]
         {
             // Slices named by number, beside the medium's directory and a note.
             const fs::path folder = dir / "CD" / "SERIES1";
             fs::create_directories(folder);
             for (int z = 0; z < 3; ++z)
                 ZvTest::SaveBytes(folder / ("IM" + std::to_string(z + 1)), DicomSlice(z));
             ZvTest::SaveBytes(folder / "DICOMDIR", DicomSlice(9));
             ZvTest::WriteFile(folder / "notes.txt", "Patient CD");
             return folder;
         },
         "6 x 5 x 3", "DICOM"},
        {"pngStack",
         [&]
         {
             fs::create_directories(dir / "png");
             for (int z = 0; z < 3; ++z)
                 ZvTest::WritePNG(dir / "png" / ("slice" + std::to_string(z)), 6, 5, 0, 8,
                                  std::vector<ZvTest::Bytes>(5, ZvTest::Bytes(6, static_cast<uint8_t>(z))));
             return dir / "png";
         },
         "6 x 5 x 3", "PNG"},
        {"jpegStack",
         [&]
         {
             fs::create_directories(dir / "jpeg");
             for (int z = 0; z < 4; ++z)
                 ZvTest::WriteJPEG(dir / "jpeg" / ("slice" + std::to_string(z) + ".jpg"), 8, 8, 1,
                                   ZvTest::Bytes(64, static_cast<uint8_t>(40 * z)));
             return dir / "jpeg";
         },
         "8 x 8 x 4", "JPEG"},
        {"imaris",
         [&]
         {
             EXPECT_TRUE(RunPython(dir, kImarisScript, dir / "cells.h5"));
             return dir / "cells.h5";
         },
         "6 x 5 x 3", "Imaris"},
        {"czi",
         [&]
         {
             ZvTest::CziFile spec;
             spec.xml = "<?xml version=\"1.0\"?><ImageDocument><Metadata><Information><Image><SizeX>4</SizeX>"
                        "<SizeY>2</SizeY><PixelType>Gray8</PixelType></Image></Information></Metadata>"
                        "</ImageDocument>";
             ZvTest::CziSubBlock tile;
             tile.dims = {{'X', 0, 4}, {'Y', 0, 2}, {'Z', 0, 1}, {'T', 0, 1}, {'C', 0, 1}};
             tile.pixels = ZvTest::Bytes(8, 1);
             spec.subBlocks = {tile};
             ZvTest::WriteBytes(dir / "scan.czi", ZvTest::MakeCZI(spec));
             return dir / "scan.czi";
         },
         "4 x 2 x 1", "CZI"},
        {"lif",
         [&]
         {
             ZvTest::LifFile spec;
             spec.xml = LifXml();
             spec.blocks = {ZvTest::Bytes(6 * 5 * 3, 9)};
             ZvTest::WriteBytes(dir / "leica", ZvTest::MakeLIF(spec));
             return dir / "leica";
         },
         "6 x 5 x 3", "LIF"},
        {"zarr",
         [&]
         {
             EXPECT_TRUE(RunPython(dir, kZarrScript, dir / "image.zarr"));
             return dir / "image.zarr";
         },
         "6 x 5 x 3", "OME-Zarr"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path input = c.make();
        ASSERT_EQ(Convert(input, c.name), 0) << Log();
        const std::string log = Log();
        EXPECT_NE(log.find(std::string("Size         ") + c.size + " voxels"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string(" of ") + c.kind + " into "), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(m_dir / "projects" / c.name / (std::string(c.name) + ".zvg")));
    }
}

// One slice of a numbered series, as Python's tifffile writes them, converts the
// whole series in the order of its numbers: img8, img9, img10.
// A converted project is listed in the engine's library of projects under its
// name, by its absolute path, as the host's conversions are: the main menu's
// Projects show it. Converted again elsewhere under the same name, the entry
// follows the newer project.
TEST_F(ConvertCommandTest, AConvertedProjectIsListedInTheLibrary)
{
    const char* script = R"(import sys, numpy, tifffile
tifffile.imwrite(sys.argv[1], numpy.full((6, 16, 16), 9, dtype=numpy.uint8))
)";
    ASSERT_TRUE(RunPython(m_dir.Path(), script, m_dir / "stack.tif"));
    const fs::path index = m_dir / "home" / ".local" / "state" / "Zovista" / "ZovistaProjectsLibrary.json";
    ASSERT_EQ(Convert(m_dir / "stack.tif", "Listed"), 0) << Log();
    EXPECT_NE(ZvTest::ReadFile(index).find("\"path\" : \"" + (m_dir / "projects" / "Listed").string() + "\""),
              std::string::npos)
        << ZvTest::ReadFile(index);
    ASSERT_EQ(ZvTest::RunZovista(m_dir.Path(), "convert '" + (m_dir / "stack.tif").string() + "' --out '" +
                                                   (m_dir / "elsewhere").string() + "' --name Listed"),
              0)
        << Log();
    const std::string listed = ZvTest::ReadFile(index);
    EXPECT_NE(listed.find("\"path\" : \"" + (m_dir / "elsewhere" / "Listed").string() + "\""), std::string::npos)
        << listed;
    EXPECT_EQ(listed.find((m_dir / "projects" / "Listed").string()), std::string::npos) << listed;
}

// Conversions that run side by side for one user each add their project to the one
// library: none writes the index over another's entry.
TEST_F(ConvertCommandTest, FourConversionsSharingOneHomeAreAllListedInTheLibrary)
{
    const char* script = R"(import sys, numpy, tifffile
tifffile.imwrite(sys.argv[1], numpy.full((4, 16, 16), 9, dtype=numpy.uint8))
)";
    ASSERT_TRUE(RunPython(m_dir.Path(), script, m_dir / "stack.tif"));
    std::vector<int> results(4, -1);
    std::vector<std::thread> conversions;
    for (size_t i = 0; i < results.size(); ++i)
        conversions.emplace_back([this, i, &results] {
            results[i] = ZvTest::RunZovista(m_dir.Path(),
                                            "convert '" + (m_dir / "stack.tif").string() + "' --out '" +
                                                (m_dir / "projects").string() + "' --name Side" + std::to_string(i),
                                            false, "log" + std::to_string(i) + ".txt");
        });
    for (std::thread& conversion : conversions)
        conversion.join();
    const std::string index =
        ZvTest::ReadFile(m_dir / "home" / ".local" / "state" / "Zovista" / "ZovistaProjectsLibrary.json");
    for (size_t i = 0; i < results.size(); ++i)
    {
        const std::string name = "Side" + std::to_string(i);
        EXPECT_EQ(results[i], 0) << ZvTest::ReadFile(m_dir / ("log" + std::to_string(i) + ".txt"));
        EXPECT_NE(index.find("\"path\" : \"" + (m_dir / "projects" / name).string() + "\""), std::string::npos)
            << name << " is missing from\n"
            << index;
    }
}

TEST_F(ConvertCommandTest, OneSliceOfANumberedSeriesConvertsTheSeriesInNumberOrder)
{
    const fs::path folder = m_dir / "series";
    fs::create_directories(folder);
    const char* script = R"(import sys, numpy, tifffile
for n in (10, 8, 9):
    tifffile.imwrite(sys.argv[1] + '/img%d.tif' % n, numpy.full((5, 6), n, dtype=numpy.uint8))
)";
    ASSERT_TRUE(RunPython(m_dir.Path(), script, folder));
    ZvTest::WriteFile(folder / "img8.txt", "a note");
    ASSERT_EQ(Convert(folder / "img9.tif", "Series"), 0) << Log();
    EXPECT_NE(Log().find("Size         6 x 5 x 3 voxels"), std::string::npos) << Log();

    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (m_dir / "data").string());
    ProjectIO::Project project = ProjectIO::OpenProject(m_dir / "projects" / "Series");
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    const Raster full =
        GetCustomBlock(project, 0, project.GetPyramidHeight(), glm::vec3(0), glm::vec3(6, 5, 3), true);
    ASSERT_TRUE(full.Valid());
    for (int z = 0; z < 3; ++z)
        EXPECT_EQ(full.GetScanLinePtr(2, z, true)[3], 8 + z) << "slice " << z;
    project.Close();
}

// Two separate stacks that tifffile wrote side by side, "u" and a number each: the
// 16-bit one named converts alone and exactly, and the 8-bit one is one line, found
// before the conversion starts.
TEST_F(ConvertCommandTest, AStackBesideAStackOfAnotherTypeConvertsAlone)
{
    const fs::path folder = m_dir / "stacks";
    fs::create_directories(folder);
    const char* script = R"(import sys, numpy, tifffile
z, y, x = numpy.indices((6, 5, 7))
tifffile.imwrite(sys.argv[1] + '/u16.tif', (z * 10000 + y * 300 + x * 7 + 1).astype(numpy.uint16))
tifffile.imwrite(sys.argv[1] + '/u8.tif', numpy.full((6, 5, 7), 200, dtype=numpy.uint8))
)";
    ASSERT_TRUE(RunPython(m_dir.Path(), script, folder));
    ASSERT_EQ(Convert(folder / "u16.tif", "Stack"), 0) << Log();
    const std::string log = Log();
    const std::string skip = "zovista convert: skipping u8.tif: 8-bit unsigned samples, not 16-bit unsigned like "
                             "u16.tif\n";
    ASSERT_NE(log.find(skip), std::string::npos) << log;
    EXPECT_EQ(log.find("skipping", log.find(skip) + skip.size()), std::string::npos) << log;
    EXPECT_NE(log.find("Converting 7 x 5 x 6 voxels, 1 time point(s), of TIFF"), std::string::npos) << log;
    EXPECT_NE(log.find("Type         16-bit unsigned, 1 channel(s)"), std::string::npos) << log;
    EXPECT_EQ(log.find("inconsistent"), std::string::npos) << log;

    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (m_dir / "data").string());
    ProjectIO::Project project = ProjectIO::OpenProject(m_dir / "projects" / "Stack");
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    ASSERT_EQ(project.GetFrameCount(), 1);
    const Raster full =
        GetCustomBlock(project, 0, project.GetPyramidHeight(), glm::vec3(0), glm::vec3(7, 5, 6), true);
    ASSERT_TRUE(full.Valid());
    int wrong = 0;
    for (int z = 0; z < 6; ++z)
        for (int y = 0; y < 5; ++y)
        {
            const auto* row = reinterpret_cast<const uint16_t*>(full.GetScanLinePtr(y, z, true));
            for (int x = 0; x < 7; ++x)
                wrong += row[x] != z * 10000 + y * 300 + x * 7 + 1;
        }
    EXPECT_EQ(wrong, 0);
    project.Close();
}

// Files of another kind in a series' folder are named one line each; what cannot
// be opened or read ends the command with one line and no project.
TEST_F(ConvertCommandTest, SkippedFilesAndRefusalsAreOneLineEach)
{
    const fs::path folder = m_dir / "SERIES";
    fs::create_directories(folder);
    for (int z = 0; z < 2; ++z)
        ZvTest::SaveBytes(folder / ("0000" + std::to_string(z)), DicomSlice(z));
    ZvTest::SaveBytes(folder / "DICOMDIR", DicomSlice(5));
    ZvTest::WriteFile(folder / "notes.txt", "Patient CD");
    ASSERT_EQ(Convert(folder, "Series"), 0) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("zovista convert: skipping DICOMDIR: a DICOM directory (DICOMDIR), not an image\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("zovista convert: skipping notes.txt: not a file of a kind zovista convert reads\n"),
              std::string::npos)
        << log;

    ASSERT_TRUE(RunPython(m_dir.Path(), kPlainHdf5Script, m_dir / "plain.h5"));
    EXPECT_EQ(Convert(m_dir / "plain.h5", "Plain"), 1);
    EXPECT_TRUE(HasLineStarting("zovista convert: " + (m_dir / "plain.h5").string() +
                                " is an HDF5 file without the Imaris layout"))
        << Log();
    EXPECT_FALSE(fs::exists(m_dir / "projects" / "Plain"));

    EXPECT_EQ(Convert(folder / "notes.txt", "Notes"), 1);
    EXPECT_NE(Log().find("cannot read " + (folder / "notes.txt").string() + ": not a file of a kind"),
              std::string::npos)
        << Log();

    // A time-lapse cut short: the file opens with two time points and the second one
    // cannot be read.
    ZvTest::LifFile lapse;
    lapse.xml = LifXml("<TimeStamp/><TimeStamp/>");
    lapse.blocks = {ZvTest::Bytes(6 * 5 * 3, 9), ZvTest::Bytes(6 * 5 * 3, 10)};
    ZvTest::Bytes cut = ZvTest::MakeLIF(lapse);
    cut.resize(cut.size() - 40);
    ZvTest::WriteBytes(m_dir / "lapse.lif", cut);
    EXPECT_EQ(Convert(m_dir / "lapse.lif", "Damaged"), 1);
    EXPECT_NE(Log().find("6 x 5 x 3 voxels, 2 time point(s)"), std::string::npos) << Log();
    EXPECT_TRUE(HasLineStarting("zovista convert: the conversion failed: ")) << Log();
    EXPECT_NE(Log().find("no project was left behind"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(m_dir / "projects" / "Damaged"));

    EXPECT_EQ(ZvTest::RunZovista(m_dir.Path(), "convert --help"), 0);
    EXPECT_NE(Log().find("Kinds read"), std::string::npos) << Log();
    EXPECT_NE(Log().find("\"nd2ReadLibrary\""), std::string::npos) << Log();
}
// Stacks of three 64 x 64 slices whose middle one was cut short: libpng stops with
// an error, libjpeg goes on with grey rows and a warning, libtiff misses a strip.
// None of them converts, the message names the slice, and the output folder holds
// what it held before.
TEST_F(ConvertCommandTest, AStackWithASliceCutShortFailsAndLeavesTheOutputAsItWas)
{
    ZvTest::Bytes noise(64 * 64);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    std::vector<ZvTest::Bytes> rows;
    for (int y = 0; y < 64; ++y)
        rows.emplace_back(noise.begin() + y * 64, noise.begin() + (y + 1) * 64);
    const char* tiffScript = R"(import sys, numpy, tifffile
for i in range(3):
    slice = numpy.random.default_rng(i).integers(0, 255, (64, 64), dtype=numpy.uint8)
    tifffile.imwrite(sys.argv[1] + '/slice%d.tif' % i, slice)
)";
    const struct
    {
        const char* extension;
        std::function<void(const fs::path& folder)> write;
        // What the middle slice keeps of its bytes.
        std::function<uintmax_t(uintmax_t)> kept;
    } cases[] = {
        {".png",
         [&](const fs::path& folder)
         {
             for (int i = 0; i < 3; ++i)
                 ZvTest::WritePNG(folder / ("slice" + std::to_string(i) + ".png"), 64, 64, /* grey */ 0, 8, rows);
         },
         [](uintmax_t size) { return size - 30; }},
        {".jpg",
         [&](const fs::path& folder)
         {
             for (int i = 0; i < 3; ++i)
                 ZvTest::WriteJPEG(folder / ("slice" + std::to_string(i) + ".jpg"), 64, 64, 1, noise);
         },
         [](uintmax_t size) { return size / 2; }},
        {".tif", [&](const fs::path& folder) { ASSERT_TRUE(RunPython(m_dir.Path(), tiffScript, folder)); },
         [](uintmax_t size) { return size - 30; }},
    };
    const fs::path out = m_dir / "projects";
    fs::create_directories(out);
    ZvTest::WriteFile(out / "notes.txt", "kept");
    for (const auto& c : cases)
    {
        const fs::path folder = m_dir / (std::string("stack") + c.extension);
        fs::create_directories(folder);
        c.write(folder);
        const fs::path middle = folder / (std::string("slice1") + c.extension);
        fs::resize_file(middle, c.kept(fs::file_size(middle)));
        EXPECT_EQ(Convert(folder, "Damaged"), 1) << c.extension << "\n" << Log();
        EXPECT_NE(Log().find(middle.string()), std::string::npos) << c.extension << "\n" << Log();
        EXPECT_TRUE(HasLineStarting("zovista convert: the conversion failed: ")) << c.extension << "\n" << Log();
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(out))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"notes.txt"}) << c.extension;
    }
}
} // namespace
