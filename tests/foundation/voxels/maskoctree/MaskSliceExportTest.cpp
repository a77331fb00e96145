#include "MaskProjectFixture.h"
#include "hostcallback/HostCallback.h"
#include "foundation/voxels/maskoctree/MaskOctreeRasterExtractor.h"
#include "room/RoomManager.h"
#include "support/GeometryOnlyProject.h"
#include "support/LogCapture.h"
#include "support/MaskFileBytes.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <chrono>
#include <set>
#include <thread>

namespace
{
namespace fs = boost::filesystem;
using ZvTest::MaskFileBytes;

class RecordingBar final : public IHostCallback
{
public:
    void PerformVoidCallback() override { calls.push_back("close"); }
    void PerformVoidCallbackStringArg(const char* text) override { calls.push_back(std::string("open ") + text); }
    void PerformVoidCallbackFloatArg(float value) override { values.push_back(value / 100.0f); calls.push_back("value"); }
    std::vector<std::string> calls;
    std::vector<float> values;
};

// One TIFF slice as read back: its geometry and its samples, rows unpadded.
struct Slice
{
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, bits = 0;
    std::vector<uint8_t> bytes;
};

Slice ReadTiff(const fs::path& path)
{
    Slice slice;
    TIFF* tiff = TIFFOpen(path.string().c_str(), "r");
    if (!tiff)
        return slice;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &slice.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &slice.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &slice.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &slice.bits);
    const tmsize_t row = TIFFScanlineSize(tiff);
    slice.bytes.resize(static_cast<size_t>(row) * slice.height);
    for (uint32_t y = 0; y < slice.height; ++y)
        TIFFReadScanline(tiff, slice.bytes.data() + static_cast<size_t>(row) * y, y, 0);
    TIFFClose(tiff);
    return slice;
}

std::set<std::string> FilesUnder(const fs::path& folder)
{
    std::set<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
        if (fs::is_regular_file(it->path()))
            files.insert(fs::relative(it->path(), folder).generic_string());
    return files;
}

class MaskSliceExportTest : public ZvTest::MaskProjectTest
{
protected:
    void SetUp() override
    {
        MaskProjectTest::SetUp();
        m_room.SetProgressBarCallback(&m_bar);
        m_room.SetUpdateProgressBarCallback(&m_bar);
        m_room.SetCloseProgressBarCallback(&m_bar);
    }

    // Waits for the export task and runs the progress jobs it queued.
    void Finish()
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    std::string Prefix() const { return (m_dir / "out" / "series").string() + "/"; }

    RecordingBar m_bar;
    RoomManager m_room;
};

// Image voxels and mask labels of the 5 x 4 x 3 two-channel project.
uint8_t ImageValue(int c, glm::ivec3 p)
{
    return static_cast<uint8_t>(c * 100 + p.x + 5 * p.y + 20 * p.z);
}
uint16_t MaskValue(glm::ivec3 p)
{
    return static_cast<uint16_t>(1 + p.x + 10 * p.y + 100 * p.z);
}

TEST_F(MaskSliceExportTest, BothSeriesAreWrittenSliceBySliceWithProgress)
{
    ProjectIO::Project project = MakeProject("cells", ProjectIO::UINT8, ProjectIO::TwoChannels, glm::ivec3(5, 4, 3), 0,
                                             [](int c, glm::ivec3 p) { return ImageValue(c, p); });
    WriteMasks(project, MaskValue);
    {
        MaskOctreeRasterExtractor extractor(&m_room);
        std::string prefix = Prefix();
        extractor.ExportTiffFile(project, prefix, {0, 1});
        Finish();
    }
    const fs::path out = m_dir / "out" / "series";
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"Image/cells_C-1_Z-00000.tiff", "Image/cells_C-1_Z-00001.tiff",
                                                       "Image/cells_C-1_Z-00002.tiff", "Mask/cells_C-0_Z-00000.tiff",
                                                       "Mask/cells_C-0_Z-00001.tiff", "Mask/cells_C-0_Z-00002.tiff"}));
    for (int z = 0; z < 3; ++z)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "cells_C-%d_Z-%05d.tiff", 0, z);
        const Slice mask = ReadTiff(out / "Mask" / name);
        ASSERT_EQ(mask.width, 5u);
        ASSERT_EQ(mask.height, 4u);
        ASSERT_EQ(mask.samples, 1);
        ASSERT_EQ(mask.bits, 16);
        std::snprintf(name, sizeof(name), "cells_C-%d_Z-%05d.tiff", 1, z);
        const Slice image = ReadTiff(out / "Image" / name);
        ASSERT_EQ(image.samples, 2);
        ASSERT_EQ(image.bits, 8);
        ASSERT_EQ(image.bytes.size(), 5u * 4u * 2u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
            {
                uint16_t label;
                std::memcpy(&label, &mask.bytes[(y * 5 + x) * 2], 2);
                EXPECT_EQ(label, MaskValue({x, y, z})) << x << " " << y << " " << z;
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ(image.bytes[(y * 5 + x) * 2 + c], ImageValue(c, {x, y, z}));
            }
    }
    // Mask progress below one half, image progress from one half to below 1, then closed.
    ASSERT_EQ(m_bar.calls.front(), "open Exporting Image and Mask Data");
    EXPECT_EQ(m_bar.calls.back(), "close");
    ASSERT_EQ(m_bar.values.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(m_bar.values[i], i < 3 ? i / 6.0f : 0.5f + (i - 3) / 6.0f, 1e-5f);
        EXPECT_LT(m_bar.values[i], i < 3 ? 0.5f : 1.0f);
    }
}

TEST_F(MaskSliceExportTest, AChannelSubsetOfABoxWritesOnlyThoseChannels)
{
    ProjectIO::Project project = MakeProject("cells", ProjectIO::UINT8, ProjectIO::TwoChannels, glm::ivec3(5, 4, 3), 0,
                                             [](int c, glm::ivec3 p) { return ImageValue(c, p); });
    MaskOctreeRasterExtractor extractor(&m_room);
    std::string prefix = Prefix();
    extractor.ExportTiffFile(project, prefix, {1}, false, glm::ivec3(1, 2, 1), glm::ivec3(3, 2, 2));
    Finish();
    const fs::path out = m_dir / "out" / "series";
    EXPECT_EQ(FilesUnder(out),
              (std::set<std::string>{"Image/cells_C-1_Z-00000.tiff", "Image/cells_C-1_Z-00001.tiff"}));
    EXPECT_FALSE(fs::exists(out / "Mask"));
    const Slice image = ReadTiff(out / "Image" / "cells_C-1_Z-00001.tiff");
    ASSERT_EQ(image.samples, 1);
    ASSERT_EQ(image.bytes.size(), 6u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.bytes[y * 3 + x], ImageValue(1, {1 + x, 2 + y, 2}));
    ASSERT_EQ(m_bar.calls.front(), "open Exporting Image Data");
    EXPECT_EQ(m_bar.values, (std::vector<float>{0.0f, 0.5f}));
}

TEST_F(MaskSliceExportTest, ACancelDuringTheMaskSeriesWritesNoImageSlice)
{
    // Many small slices, so that the cancel arrives while masks are written.
    ProjectIO::Project project = MakeProject("long", ProjectIO::UINT8, ProjectIO::SingleChannel, glm::ivec3(8, 8, 512),
                                             0, [](int, glm::ivec3 p) { return p.z; });
    MaskOctreeRasterExtractor extractor(&m_room);
    std::string prefix = Prefix();
    extractor.ExportTiffFile(project, prefix, {0});
    const fs::path masks = m_dir / "out" / "series" / "Mask";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FilesUnder(masks).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    extractor.SetShouldCancel(true);
    Finish();
    const size_t written = FilesUnder(masks).size();
    EXPECT_GE(written, 1u);
    EXPECT_LT(written, 512u);
    EXPECT_TRUE(FilesUnder(m_dir / "out" / "series" / "Image").empty());
    EXPECT_EQ(m_bar.calls.back(), "close");
}

TEST_F(MaskSliceExportTest, TheProjectNameCannotLeadOutOfTheDestination)
{
    MaskFileBytes file;
    file.AddRecord(1, file.Payload(1));
    ZvTest::WriteFileBytes((m_dir / "p.zvk").string(), file.Bytes());
    ProjectIO::Project project(
        std::make_shared<ZvTest::GeometryOnlyProject>(8, 1, glm::ivec3(4), m_dir / "p.zvg", "../x"));
    MaskOctreeRasterExtractor extractor(&m_room);
    std::string prefix = Prefix();
    extractor.ExportTiffFile(project, prefix, {}, true, glm::ivec3(0), glm::ivec3(4, 4, 2));
    Finish();
    const std::set<std::string> files = FilesUnder(m_dir / "out");
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& name : files)
        EXPECT_EQ(name.rfind("series/Mask/", 0), 0u) << name;
    // Only masks: the progress is not halved, and the text names both.
    EXPECT_EQ(m_bar.calls.front(), "open Exporting Image and Mask Data");
    EXPECT_EQ(m_bar.values, (std::vector<float>{0.0f, 0.5f}));
}
TEST_F(MaskSliceExportTest, AnUnwritableDestinationIsLoggedAndTheBarStillCloses)
{
    ProjectIO::Project project = MakeProject("cells", ProjectIO::UINT8, ProjectIO::TwoChannels, glm::ivec3(5, 4, 3), 0,
                                             [](int c, glm::ivec3 p) { return ImageValue(c, p); });
    // A folder cannot be made below a file.
    WriteBytes(m_dir / "file", "x");
    ZvTest::LogCapture log;
    MaskOctreeRasterExtractor extractor(&m_room);
    std::string prefix = (m_dir / "file").string() + "/";
    extractor.ExportTiffFile(project, prefix, {0, 1});
    Finish();
    EXPECT_TRUE(log.Contains("cannot be created")) << log.Text();
    EXPECT_TRUE(log.Contains("ended with 6 slices not written")) << log.Text();
    EXPECT_EQ(m_bar.calls.back(), "close");
}
} // namespace
