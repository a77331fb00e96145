#include "foundation/voxels/TiffWriter.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/IOctreeCache.h"
#include "foundation/voxels/conversion/LiveProjectBuilder.h"
#include "LiveProjectFixture.h"
#include "platform/filereadiness/FileReadiness.h"
#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"
#include "support/LogCapture.h"
#include "support/PatternReader.h"
#include "support/ScriptedMessageBoxes.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace
{
using ZvTest::PatternReader;
namespace fs = boost::filesystem;

using ZvTest::CountingCache;
using ZvTest::LiveProjectBuilderTest;
using ZvTest::ScriptedReadiness;

// 13 files at 2 per image over a project of 3 time points: groups 3 and 4 become
// copies of their predecessors, group 5 (files 10 and 11) is converted, file 12
// waits for its partner. Only TIFF names count, in any letter case.
TEST_F(LiveProjectBuilderTest, CatchesUpOnTheNewestCompleteGroup)
{
    ProjectIO::Project project = MakeProject("live", 3, ProjectIO::UINT8, ProjectIO::TwoChannels);
    const fs::path folder = m_dir / "acquisition";
    fs::create_directories(folder / "sub.tif");
    for (int i = 0; i < 13; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), i == 11 ? "img_%02d.TIF" : "img_%02d.tif", i);
        WritePlane(folder / name, static_cast<uint8_t>(10 + i));
    }
    std::ofstream(folder / "img_99.tif.part") << "x";
    std::ofstream(folder / "aa.jpg") << "x";
    SetLiveMetadata(project, folder.string(), 2);

    LiveProjectBuilder builder(project, nullptr);
    auto readiness = std::make_shared<ScriptedReadiness>();
    builder.SetFileReadiness(readiness);
    EXPECT_EQ(builder.GetLastFrameSeconds(), -1.0f);
    const Raster frame2 = Block(project, 2, 0);

    builder.Update();
    ASSERT_TRUE(WaitIdle(builder));
    EXPECT_EQ(builder.GetDroppedFramesCount(), 2);
    EXPECT_EQ(readiness->asked, (std::vector<std::string>{"img_10.tif", "img_11.TIF"}));
    ASSERT_EQ(project.GetFrameCount(), 6);
    EXPECT_GE(builder.GetLastFrameSeconds(), 0.0f);
    for (int frame : {3, 4})
    {
        const Raster copy = Block(project, frame, 0);
        ASSERT_TRUE(copy.Valid());
        EXPECT_EQ(std::memcmp(copy.GetData(), frame2.GetData(), copy.GetDataSize()), 0) << "time point " << frame;
    }
    const Raster converted = Block(project, 5, 0);
    ASSERT_TRUE(converted.Valid());
    EXPECT_EQ(converted.GetScanLinePtr(0, 0, true)[0], 20);
    EXPECT_EQ(converted.GetScanLinePtr(0, 0, true)[1], 21);
    EXPECT_EQ(converted.GetScanLinePtr(11, 0, true)[2 * 15 + 1], 21);

    // File 12 alone is no group: nothing happens until its partner arrives.
    readiness->asked.clear();
    builder.Update();
    EXPECT_FALSE(builder.IsBusy());
    EXPECT_TRUE(readiness->asked.empty());
    EXPECT_EQ(project.GetFrameCount(), 6);

    // A group whose files are still being written waits; once complete it is converted.
    WritePlane(folder / "img_13.tif", 23);
    readiness->complete = false;
    builder.Update();
    EXPECT_FALSE(builder.IsBusy());
    EXPECT_EQ(project.GetFrameCount(), 6);
    readiness->complete = true;
    builder.Update();
    ASSERT_TRUE(WaitIdle(builder));
    EXPECT_EQ(project.GetFrameCount(), 7);
    EXPECT_EQ(builder.GetDroppedFramesCount(), 2);

    // The copies and the conversions survive closing.
    project.Close();
    ProjectIO::Project reopened = ProjectIO::OpenProject(m_dir / "live");
    ASSERT_EQ(reopened.GetStatus(), ProjectIO::PS_VALID);
    EXPECT_EQ(reopened.GetFrameCount(), 7);
    EXPECT_EQ(Block(reopened, 4, 0).GetScanLinePtr(0, 0, true)[0], frame2.GetScanLinePtr(0, 0, true)[0]);
    EXPECT_EQ(Block(reopened, 6, 0).GetScanLinePtr(0, 0, true)[1], 23);
}

// A project without a brick layout takes it, with the channel layout and data
// type, from its first group.
TEST_F(LiveProjectBuilderTest, NewLiveProjectTakesItsLayoutFromTheFirstGroup)
{
    ProjectIO::Project project = MakeProject("fresh", 1, ProjectIO::UINT16, ProjectIO::ThreeChannels);
    auto standard = std::dynamic_pointer_cast<ProjectIO::ProjectImplStandard>(project.GetImplementation());
    ASSERT_TRUE(standard);
    ProjectIO::MainHeader empty = standard->GetMainHeader();
    empty.blockSize = glm::ivec3(0);
    standard->OverwriteMainHeader(empty);

    const fs::path folder = m_dir / "first";
    fs::create_directories(folder);
    WritePlane(folder / "a.tif", 77);
    SetLiveMetadata(project, folder.string(), 1);

    LiveProjectBuilder builder(project, nullptr);
    EXPECT_EQ(project.GetFrameCount(), 0);
    builder.SetFileReadiness(std::make_shared<ScriptedReadiness>());
    builder.Update();
    ASSERT_TRUE(WaitIdle(builder));

    EXPECT_EQ(project.GetFrameCount(), 1);
    EXPECT_EQ(project.GetBlockSize(), glm::ivec3(16, 12, 4));
    EXPECT_EQ(project.GetPyramidHeight(), 0);
    EXPECT_EQ(project.GetChannelCount(), ProjectIO::SingleChannel);
    EXPECT_EQ(project.GetDataType(), ProjectIO::UINT8);
    const Raster block = Block(project, 0, 0);
    ASSERT_TRUE(block.Valid());
    EXPECT_EQ(block.GetScanLinePtr(5, 0, true)[7], 77);
    EXPECT_EQ(block.GetScanLinePtr(5, 1, true)[7], 0);
}

// A project just made by CreateProject has an empty block file: its first group
// becomes time point 0 of a whole block file, later groups follow it, and the
// project opens with every time point.
TEST_F(LiveProjectBuilderTest, NewProjectTakesItsFirstGroupAsAWholeBlockFile)
{
    const fs::path folder = m_dir / "acquisition";
    fs::create_directories(folder);
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "created");
        SetLiveMetadata(project, folder.string(), 1);
        LiveProjectBuilder builder(project, nullptr);
        builder.SetFileReadiness(std::make_shared<ScriptedReadiness>());
        builder.Update();
        EXPECT_FALSE(builder.IsBusy());
        EXPECT_EQ(fs::file_size(project.GetPathToZvgFile()), 0u);

        WritePlane(folder / "t0.tif", 31);
        builder.Update();
        ASSERT_TRUE(WaitIdle(builder));
        EXPECT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
        ASSERT_EQ(project.GetFrameCount(), 1);
        EXPECT_GE(builder.GetLastFrameSeconds(), 0.0f);
        EXPECT_EQ(project.GetBlockSize(), glm::ivec3(16, 12, 4));
        EXPECT_EQ(project.GetChannelCount(), ProjectIO::SingleChannel);
        EXPECT_EQ(project.GetDataType(), ProjectIO::UINT8);
        EXPECT_EQ(Block(project, 0, 0).GetScanLinePtr(5, 0, true)[7], 31);

        WritePlane(folder / "t1.tif", 32);
        builder.Update();
        ASSERT_TRUE(WaitIdle(builder));
        ASSERT_EQ(project.GetFrameCount(), 2);
        EXPECT_EQ(Block(project, 1, 0).GetScanLinePtr(5, 0, true)[7], 32);
        project.Close();
    }
    ProjectIO::Project reopened = ProjectIO::OpenProject(m_dir / "created");
    ASSERT_EQ(reopened.GetStatus(), ProjectIO::PS_VALID);
    ASSERT_EQ(reopened.GetFrameCount(), 2);
    for (int frame : {0, 1})
    {
        const Raster block = Block(reopened, frame, 0);
        ASSERT_TRUE(block.Valid()) << "time point " << frame;
        EXPECT_EQ(block.GetScanLinePtr(5, 0, true)[7], 31 + frame);
        EXPECT_EQ(block.GetScanLinePtr(5, 1, true)[7], 0);
    }
}

// Metadata that does not describe a followable folder converts nothing.
TEST_F(LiveProjectBuilderTest, NoFolderOrNoGroupSizeIsNotLive)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ProjectIO::Project project = MakeProject("notlive", 1, ProjectIO::UINT8, ProjectIO::SingleChannel);
    const fs::path folder = m_dir / "frames";
    fs::create_directories(folder);
    WritePlane(folder / "a.tif", 1);
    WritePlane(folder / "b.tif", 2);
    std::ofstream(m_dir / "plainfile") << "x";
    struct Case
    {
        const char* name;
        std::string folder;
        int32_t filesPerImage;
        const char* logged;
    };
    const Case cases[] = {
        {"no files per image", folder.string(), 0, "is not followed"},
        {"negative files per image", folder.string(), -2, "is not followed"},
        {"missing folder", (m_dir / "nothere").string(), 1, nullptr},
        {"a file, not a folder", (m_dir / "plainfile").string(), 1, nullptr},
        {"a pattern, not a folder", (folder / "*").string(), 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetLiveMetadata(project, c.folder, c.filesPerImage);
        ZvTest::LogCapture log;
        LiveProjectBuilder builder(project, nullptr);
        builder.SetFileReadiness(std::make_shared<ScriptedReadiness>());
        builder.Update();
        builder.Update();
        EXPECT_FALSE(builder.IsBusy());
        EXPECT_EQ(project.GetFrameCount(), 1);
        if (c.logged)
        {
            const std::string text = log.Text();
            const size_t first = text.find(c.logged);
            EXPECT_NE(first, std::string::npos);
            EXPECT_EQ(text.find(c.logged, first + 1), std::string::npos) << "logged once";
        }
    }
}

class DataFrameTest : public LiveProjectBuilderTest
{
protected:
    static uint16_t Sample(const Raster& r, int x, int y, int z, int channel)
    {
        uint16_t v = 0;
        std::memcpy(&v, r.GetScanLinePtr(y, z, true) + 4 * x + 2 * channel, 2);
        return v;
    }
};

// A frame with every channel is copied as it stands; one with fewer channels is
// scattered into its project channels, the others zero. The octree driver's cache
// is cleared on the frame thread afterwards.
TEST_F(DataFrameTest, PushedFramesArePastedIntoTheirTimePoint)
{
    ProjectIO::Project project = MakeProject("push", 2, ProjectIO::UINT16, ProjectIO::TwoChannels);
    CountingCache cache;
    LiveProjectBuilder builder(project, &cache);
    const glm::ivec3 size(4, 3, 1);

    // Both channels, in the raster's own layout (16-byte rows, already 4-aligned).
    std::vector<uint16_t> full(static_cast<size_t>(size.x * size.y * 2));
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<uint16_t>(100 + i);
    LiveProjectBuilder::DataFrame frame;
    frame.data = reinterpret_cast<uint8_t*>(full.data());
    frame.dataByteSize = full.size() * 2;
    frame.dataSize = size;
    frame.timepointIndex = 1;
    frame.channels = {0, 1};
    frame.transformation = glm::mat4(1.0f);
    bool copied = true;
    builder.AddDataFrame(frame, &copied);
    ASSERT_TRUE(WaitIdle(builder));
    EXPECT_TRUE(copied);
    EXPECT_EQ(cache.clears, 0);
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(cache.clears, 1);
    Raster block = Block(project, 1, 0);
    EXPECT_EQ(Sample(block, 0, 0, 0, 0), 100);
    EXPECT_EQ(Sample(block, 3, 2, 0, 1), 100 + 23);

    // One 16-bit channel into channel 1, placed at (5, 4, 2).
    std::vector<uint16_t> single(static_cast<size_t>(size.x * size.y));
    for (size_t i = 0; i < single.size(); ++i)
        single[i] = static_cast<uint16_t>(7000 + i);
    frame.data = reinterpret_cast<uint8_t*>(single.data());
    frame.dataByteSize = single.size() * 2;
    frame.channels = {1};
    frame.transformation[3] = glm::vec4(5, 4, 2, 1);
    builder.AddDataFrame(frame, &copied);
    ASSERT_TRUE(WaitIdle(builder));
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(cache.clears, 2);
    block = Block(project, 1, 0);
    EXPECT_EQ(Sample(block, 5, 4, 2, 1), 7000);
    EXPECT_EQ(Sample(block, 8, 6, 2, 1), 7011);
    EXPECT_EQ(Sample(block, 5, 4, 2, 0), 0);
    EXPECT_EQ(Sample(block, 0, 0, 0, 0), 100);
    EXPECT_EQ(project.GetFrameCount(), 2);
}

TEST_F(DataFrameTest, FramesThatCannotBeCopiedSafelyAreRefused)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ProjectIO::Project project = MakeProject("refused", 1, ProjectIO::UINT16, ProjectIO::TwoChannels);
    const Raster before = Block(project, 0, 0);
    LiveProjectBuilder builder(project, nullptr);
    std::vector<uint16_t> bytes(64, 9);
    struct Case
    {
        const char* name;
        uint8_t* data;
        uint64_t byteSize;
        glm::ivec3 size;
        std::vector<int> channels;
        int timepoint;
    };
    uint8_t* data = reinterpret_cast<uint8_t*>(bytes.data());
    const Case cases[] = {
        {"too short", data, 4 * 3 * 2 * 2 - 1, {4, 3, 2}, {0, 1}, 0},
        {"too short for one channel", data, 4 * 3 * 2 - 1, {4, 3, 1}, {1}, 0},
        {"no data", nullptr, 128, {4, 3, 1}, {0, 1}, 0},
        {"empty size", data, 128, {4, 0, 1}, {0, 1}, 0},
        {"channel outside", data, 128, {4, 3, 1}, {2}, 0},
        {"negative channel", data, 128, {4, 3, 1}, {-1}, 0},
        {"no channels", data, 128, {4, 3, 1}, {}, 0},
        {"time point beyond", data, 128, {4, 3, 1}, {0, 1}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::LogCapture log;
        LiveProjectBuilder::DataFrame frame;
        frame.data = c.data;
        frame.dataByteSize = c.byteSize;
        frame.dataSize = c.size;
        frame.channels = c.channels;
        frame.timepointIndex = c.timepoint;
        bool copied = false;
        builder.AddDataFrame(frame, &copied);
        ASSERT_TRUE(WaitIdle(builder));
        EXPECT_TRUE(copied);
        EXPECT_TRUE(log.Text().find("refused") != std::string::npos);
    }
    const Raster after = Block(project, 0, 0);
    EXPECT_EQ(std::memcmp(after.GetData(), before.GetData(), after.GetDataSize()), 0);
}

// The owner may go while a frame is still being pasted: the task finishes on its own
// and never reaches the gone octree driver.
TEST_F(DataFrameTest, DestroyingTheBuilderWhileItWorksIsSafe)
{
    ProjectIO::Project project = MakeProject("gone", 1, ProjectIO::UINT16, ProjectIO::TwoChannels);
    auto cache = std::make_unique<CountingCache>();
    std::vector<uint16_t> samples(16 * 12 * 2, 5);
    bool copied = false;
    {
        LiveProjectBuilder builder(project, cache.get());
        LiveProjectBuilder::DataFrame frame;
        frame.data = reinterpret_cast<uint8_t*>(samples.data());
        frame.dataByteSize = samples.size() * 2;
        frame.dataSize = glm::ivec3(16, 12, 1);
        frame.channels = {0, 1};
        builder.AddDataFrame(frame, &copied);
    }
    cache.reset();
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(copied);
    const Raster block = Block(project, 0, 0);
    EXPECT_EQ(block.GetScanLinePtr(0, 0, true)[0], 5);
}
} // namespace
