#include "ConversionReference.h"

#include "foundation/voxels/EmptyReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/OctreeLayout.h"
#include "foundation/voxels/raster/RasterSampleRanges.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"
#include "support/LogCapture.h"
#include "support/PatternReader.h"
#include "support/ScriptedMessageBoxes.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ZvTest::ConversionReference;
using ZvTest::PatternReader;

class ConversionDriverTest : public ZvTest::StandardProjectTest
{
protected:
    struct Source
    {
        std::shared_ptr<PatternReader> reader;
        DataProvider provider;
    };

    static Source MakeSource(glm::ivec3 size, ProjectIO::DataType type, ProjectIO::Channels channels, bool arbitrary,
                             PatternReader::Pattern pattern = PatternReader::DefaultPattern, int frames = 1)
    {
        auto reader = std::make_shared<PatternReader>(size, type, channels, frames, std::move(pattern));
        reader->SetArbitraryReads(arbitrary);
        return {reader, DataProvider(reader)};
    }

    // Converts into a new project, closes it and opens it again for reading.
    ProjectIO::Project Convert(const std::string& name, DataProvider input, uint64_t ceiling, bool labelMode,
                               const std::function<void(ConversionDriver&)>& configure = {})
    {
        {
            ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
            ConversionDriver driver(labelMode);
            driver.SetInput(input);
            driver.SetOutput(project);
            driver.SetBrickVoxelCeiling(ceiling);
            if (configure)
                configure(driver);
            driver.Start();
            EXPECT_EQ(driver.GetPercentage(), 100.0f);
            EXPECT_FALSE(driver.HasFailed()) << driver.GetFailureReason();
            EXPECT_EQ(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
            project.Close();
        }
        ProjectIO::Project reopened = ProjectIO::OpenProject(m_dir / name);
        EXPECT_EQ(reopened.GetStatus(), ProjectIO::PS_VALID);
        return reopened;
    }

    static Raster Block(ProjectIO::Project& project, int frame, int path)
    {
        return project.GetBlockSynchronous(frame, path, project.GetReserver().Reserve(64 << 20), false);
    }

    static bool SameBytes(const Raster& a, const Raster& b)
    {
        return a.Valid() && b.Valid() && a.GetDataSize() == b.GetDataSize() && a.GetDataType() == b.GetDataType() &&
               std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()) == 0;
    }

    // Every stored node against the independent model of the conversion.
    void ExpectMatchesReference(ProjectIO::Project& project, const PatternReader& source, glm::ivec3 image,
                                int channels, bool labelMode, int frame = 0)
    {
        const glm::ivec3 blockSize = project.GetBlockSize();
        ConversionReference reference(source, image, blockSize, project.GetPyramidHeight(), channels, labelMode, frame);
        for (int path = 0; path < reference.NodeCount(); ++path)
            EXPECT_TRUE(reference.Matches(Block(project, frame, path), path)) << "node " << path << " frame " << frame;
    }
};

struct RoundTripCase
{
    const char* name;
    glm::ivec3 size;
    ProjectIO::DataType type;
    ProjectIO::Channels channels;
    uint64_t ceiling;
    bool labelMode;
    int height;
};

// Both leaf strategies store every leaf as the source padded with zeros and every
// inner node as the model's down-sample, and they store the same bytes.
TEST_F(ConversionDriverTest, BothLeafPathsStoreTheModelsBricks)
{
    const RoundTripCase cases[] = {
        {"odd16", {37, 29, 21}, ProjectIO::UINT16, ProjectIO::SingleChannel, 1000, false, 2},
        {"rgb8", {20, 18, 9}, ProjectIO::UINT8, ProjectIO::ThreeChannels, 500, false, 1},
        {"labels", {33, 17, 19}, ProjectIO::UINT16, ProjectIO::SingleChannel, 2000, true, 1},
        {"single", {10, 7, 5}, ProjectIO::UINT8, ProjectIO::SingleChannel, 67108864, false, 0},
    };
    const auto labels = [](int x, int y, int z, int, int) { return static_cast<double>((x / 3 + 2 * (y / 2) + z) % 5); };
    for (const RoundTripCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto pattern = c.labelMode ? PatternReader::Pattern(labels) : PatternReader::DefaultPattern;
        Source arbitrary = MakeSource(c.size, c.type, c.channels, true, pattern);
        Source planes = MakeSource(c.size, c.type, c.channels, false, pattern);
        ProjectIO::Project a = Convert(std::string(c.name) + "A", arbitrary.provider, c.ceiling, c.labelMode);
        ProjectIO::Project b = Convert(std::string(c.name) + "B", planes.provider, c.ceiling, c.labelMode);
        ASSERT_EQ(a.GetPyramidHeight(), c.height);
        ExpectMatchesReference(a, *arbitrary.reader, c.size, static_cast<int>(c.channels), c.labelMode);
        const int nodes = static_cast<int>(((int64_t(1) << (3 * (c.height + 1))) - 1) / 7);
        for (int path = 0; path < nodes; ++path)
            EXPECT_TRUE(SameBytes(Block(a, 0, path), Block(b, 0, path))) << "node " << path;
        // Whole-plane reads only on the plane path.
        EXPECT_EQ(planes.reader->ReadCount(), c.size.z);
    }
}

TEST_F(ConversionDriverTest, InnerNodesTakeTheMeanOrTheFirstMostFrequentLabel)
{
    // Every 2 x 2 x 2 cube holds 5, 5, 5, 2, 2, 2, 2, 7 in octant order.
    const auto cube = [](int x, int y, int z, int, int)
    {
        static const double values[8] = {5, 5, 5, 2, 2, 2, 2, 7};
        return values[(x & 1) + 2 * (y & 1) + 4 * (z & 1)];
    };
    for (const bool labelMode : {false, true})
    {
        Source source = MakeSource({16, 16, 16}, ProjectIO::UINT16, ProjectIO::SingleChannel, true, cube);
        ProjectIO::Project project = Convert(labelMode ? "label" : "mean", source.provider, 512, labelMode);
        ASSERT_EQ(project.GetPyramidHeight(), 1);
        const Raster root = Block(project, 0, 0);
        ASSERT_TRUE(root.Valid());
        uint16_t first = 0;
        std::memcpy(&first, root.GetData(), 2);
        EXPECT_EQ(first, labelMode ? 2 : 4);
        ExpectMatchesReference(project, *source.reader, {16, 16, 16}, 1, labelMode);
    }
}

// One level of a converted frame as one grid, its voxels x fastest: the blocks of
// the level's depth side by side (beyond the image too).
std::vector<uint32_t> LevelGrid(ProjectIO::Project& project, int depth, glm::ivec3& gridSize)
{
    const glm::ivec3 block = project.GetBlockSize();
    gridSize = block * (1 << depth);
    std::vector<uint32_t> grid(size_t(gridSize.x) * gridSize.y * gridSize.z, 0);
    const std::function<void(int, int, glm::ivec3)> place = [&](int path, int d, glm::ivec3 offset)
    {
        if (d < depth)
        {
            for (int i = 0; i < 8; ++i)
                place(8 * path + 1 + i, d + 1, 2 * offset + Raster::GetMask(i) * block);
            return;
        }
        const Raster raster =
            project.GetBlockSynchronous(0, path, project.GetReserver().Reserve(64 << 20), false);
        ASSERT_TRUE(raster.Valid()) << "node " << path;
        const int bytes = static_cast<int>(raster.GetBytesPerVoxel());
        for (int z = 0; z < block.z; ++z)
            for (int y = 0; y < block.y; ++y)
                for (int x = 0; x < block.x; ++x)
                {
                    uint32_t value = 0;
                    std::memcpy(&value, raster.GetScanLinePtr(y, z, true) + x * bytes, size_t(bytes));
                    const glm::ivec3 p = offset + glm::ivec3(x, y, z);
                    grid[(size_t(p.z) * gridSize.y + p.y) * gridSize.x + p.x] = value;
                }
    };
    place(0, 0, glm::ivec3(0));
    return grid;
}

// Images that leave their bricks partly empty at the far ends, by an odd or even
// number of voxels, by more than half a brick, and by whole leaves: every voxel of
// a coarser level that covers the image is the rounded mean of the finer level's
// voxels it covers that lie inside the image (a voxel of a level lies inside when
// any of the image's voxels does), never one of them alone nor a mean with the
// empty space beyond. Stripes one voxel wide on every axis make both faults show.
// Bricks and slabs, inner nodes from memory and read back.
TEST_F(ConversionDriverTest, EveryCoarserVoxelIsTheMeanOfTheFinerVoxelsInsideTheImage)
{
    struct Case
    {
        const char* name;
        glm::ivec3 size;
        ProjectIO::DataType type;
        uint64_t ceiling;
        int height;
        bool arbitrary;
        uint64_t freeRAM; // 0: the machine's
        bool readBack;
    };
    const Case cases[] = {
        {"odd and even overhangs, bricks", {41, 42, 40}, ProjectIO::UINT8, 11520, 1, true, 0, false},
        {"odd and even overhangs, slabs", {41, 42, 40}, ProjectIO::UINT8, 11520, 1, false, 0, false},
        {"leaves beyond the image in z", {61, 57, 50}, ProjectIO::UINT16, 512, 3, true, 300000, false},
        {"leaves beyond the image, read back", {61, 57, 50}, ProjectIO::UINT16, 512, 3, true, 108612, true},
        {"slabs read back", {61, 57, 50}, ProjectIO::UINT16, 512, 3, false, 74112, true},
        {"a flat image, overhang beyond a node", {40, 36, 5}, ProjectIO::UINT8, 200, 2, true, 0, false},
    };
    const auto stripes = [](int x, int y, int z, int, int)
    { return 80.0 * ((x & 1) == 0) + 80.0 * ((y & 1) == 0) + 80.0 * ((z & 1) == 0); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::LogCapture log;
        Source source = MakeSource(c.size, c.type, ProjectIO::SingleChannel, c.arbitrary, stripes);
        ProjectIO::Project project = Convert(c.name, source.provider, c.ceiling, false, [&](ConversionDriver& driver) {
            if (c.freeRAM != 0)
                driver.SetFreeRAMSource([free = c.freeRAM] { return free; });
        });
        ASSERT_EQ(project.GetPyramidHeight(), c.height);
        EXPECT_EQ(log.Contains("Passing level barrier"), c.readBack);
        glm::ivec3 fineSize;
        std::vector<uint32_t> fine = LevelGrid(project, c.height, fineSize);
        for (int depth = c.height - 1; depth >= 0; --depth)
        {
            SCOPED_TRACE("depth " + std::to_string(depth));
            glm::ivec3 coarseSize;
            const std::vector<uint32_t> coarse = LevelGrid(project, depth, coarseSize);
            // The finer level's voxels that hold any of the image.
            const int scale = 1 << (c.height - depth - 1);
            const glm::ivec3 inside = (c.size + scale - 1) / scale;
            int wrong = 0;
            for (int z = 0; 2 * z < inside.z; ++z)
                for (int y = 0; 2 * y < inside.y; ++y)
                    for (int x = 0; 2 * x < inside.x; ++x)
                    {
                        uint64_t sum = 0;
                        uint64_t count = 0;
                        for (int i = 0; i < 8; ++i)
                        {
                            const glm::ivec3 q = 2 * glm::ivec3(x, y, z) + Raster::GetMask(i);
                            if (glm::any(glm::greaterThanEqual(q, inside)))
                                continue;
                            sum += fine[(size_t(q.z) * fineSize.y + q.y) * fineSize.x + q.x];
                            ++count;
                        }
                        const uint64_t mean = (2 * sum + count) / (2 * count);
                        const uint32_t stored = coarse[(size_t(z) * coarseSize.y + y) * coarseSize.x + x];
                        if (stored != mean && wrong++ < 5)
                            ADD_FAILURE() << "voxel " << x << ", " << y << ", " << z << " holds " << stored
                                          << ", the mean of its " << count << " voxels inside is " << mean;
                    }
            EXPECT_EQ(wrong, 0);
            fine = coarse;
            fineSize = coarseSize;
        }
    }
}

// A conversion of 32-bit samples records each channel's smallest and largest
// sample, a lone peak that the coarser level averages away included; one of 8- or
// 16-bit samples records none.
TEST_F(ConversionDriverTest, ThirtyTwoBitConversionsRecordTheRangeOfTheirSamples)
{
    const auto peak = [](int x, int y, int z, int channel, int)
    {
        if (x == 13 && y == 5 && z == 9)
            return channel == 0 ? 60000.0 : -250.5;
        return 100.0 + (x + y + z) % 7 + 10.0 * channel;
    };
    struct Case
    {
        const char* name;
        ProjectIO::DataType type;
        ProjectIO::Channels channels;
        std::vector<glm::dvec2> expected;
    };
    const Case cases[] = {
        {"unsigned", ProjectIO::UINT32, ProjectIO::SingleChannel, {{100.0, 60000.0}}},
        {"floats", ProjectIO::FLOAT, ProjectIO::TwoChannels, {{100.0, 60000.0}, {-250.5, 116.0}}},
        {"sixteen", ProjectIO::UINT16, ProjectIO::SingleChannel, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two levels of bricks that the volume fills without padding.
        Source source = MakeSource({32, 16, 16}, c.type, c.channels, true, peak);
        ProjectIO::Project project = Convert(c.name, source.provider, 1024, false);
        ASSERT_EQ(project.GetPyramidHeight(), 1);
        EXPECT_EQ(project.GetSampleRanges(), c.expected);
        if (c.expected.empty())
            continue;
        const std::vector<glm::dvec2> root = ChannelSampleRanges(Block(project, 0, 0));
        ASSERT_FALSE(root.empty());
        EXPECT_LT(root[0].y, 10000.0);
    }
}

TEST_F(ConversionDriverTest, TimePointsAreConvertedOneAfterAnother)
{
    Source source = MakeSource({12, 10, 9}, ProjectIO::UINT8, ProjectIO::SingleChannel, false,
                               PatternReader::DefaultPattern, 3);
    ProjectIO::Project project = Convert("frames", source.provider, 300, false);
    ASSERT_EQ(project.GetFrameCount(), 3);
    for (int frame = 0; frame < 3; ++frame)
        ExpectMatchesReference(project, *source.reader, {12, 10, 9}, 1, false, frame);
}

// Sampling the budget while the run goes: the slab must be split so that it fits
// the budget beside the tasks that fill and cut it, or those tasks wait for ever.
// The budget set before the start also outlives the project's initialisation.
TEST_F(ConversionDriverTest, SlabsStayInsideASmallBudget)
{
    ZvTest::ScriptedMessageBoxes boxes;
    const glm::ivec3 size(64, 64, 64);
    Source source = MakeSource(size, ProjectIO::UINT16, ProjectIO::SingleChannel, false);
    const uint64_t limit = 50000;
    uint64_t peak = 0;
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "budget");
        ConversionDriver driver;
        driver.SetInput(source.provider);
        driver.SetOutput(project);
        driver.SetBrickVoxelCeiling(512);
        driver.SetRAMLimit(limit);
        EXPECT_EQ(driver.GetRAMLimit(), limit);
        driver.StartAsynchronous();
        while (driver.GetPercentage() == 0.0f)
            std::this_thread::yield();
        MemoryReserver reserver = project.GetReserver();
        while (driver.GetPercentage() < 100.0f)
            peak = std::max(peak, reserver.GetUsed());
        EXPECT_EQ(driver.GetRAMLimit(), limit);
        EXPECT_EQ(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
        project.Close();
    }
    EXPECT_GT(peak, 0u);
    EXPECT_LE(peak, limit);
    EXPECT_TRUE(boxes.Shown().empty());
    ProjectIO::Project project = ProjectIO::OpenProject(m_dir / "budget");
    ASSERT_EQ(project.GetPyramidHeight(), 3);
    ExpectMatchesReference(project, *source.reader, size, 1, false);
}

// Free memory below the minimal need leaves no room for a layer: the slabs become
// one brick high (reported once), and the bricks are still right.
TEST_F(ConversionDriverTest, FreeMemoryBelowTheMinimalNeedGivesOneBrickSlabs)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    const glm::ivec3 size(30, 30, 30);
    Source source = MakeSource(size, ProjectIO::UINT8, ProjectIO::SingleChannel, false);
    ProjectIO::Project project = Convert("tight", source.provider, 4000, false,
                                         [](ConversionDriver& driver)
                                         {
                                             driver.SetFreeRAMSource([] { return uint64_t(1000); });
                                             EXPECT_EQ(driver.GetFreeRAM(), 1000u);
                                         });
    EXPECT_TRUE(log.Contains("Layer must fit cache size"));
    // Each plane is read once per slab: two slabs of one brick row each.
    EXPECT_EQ(source.reader->ReadCount(), 2 * size.z);
    ExpectMatchesReference(project, *source.reader, size, 1, false);
}

// The inner nodes are built from the leaves still in memory when the memory bound
// holds them beside the leaves (on the plane path: the slab and the nodes open at
// once; reading brick by brick: every inner node), else read back after the
// leaves; either way, whole layers or slabs, the stored nodes are the model's. A
// 61 x 57 x 50 16-bit source in bricks of 8^3 has 512 leaves and 73 inner nodes of
// 2088 bytes, 21 of them open at once on the plane path, and layers of 65,536 bytes.
TEST_F(ConversionDriverTest, InnerNodesFromMemoryOrReadBackAreTheModels)
{
    struct Case
    {
        const char* name;
        bool arbitrary;
        uint64_t freeRAM; // bound = (free - 14,112 minimal) * 2 / 3
        int reads;
        bool readBack;
    };
    const Case cases[] = {
        {"whole layers in memory", false, 194112, 50, false},
        {"four slabs in memory", false, 108612, 4 * 50, false},
        {"four slabs read back", false, 74112, 4 * 50, true},
        {"bricks in memory", true, 300000, 512, false},
        {"bricks read back", true, 108612, 512, true},
    };
    const glm::ivec3 size(61, 57, 50);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::LogCapture log;
        Source source = MakeSource(size, ProjectIO::UINT16, ProjectIO::SingleChannel, c.arbitrary);
        ProjectIO::Project project =
            Convert(c.name, source.provider, 512, false, [&](ConversionDriver& driver)
                    { driver.SetFreeRAMSource([free = c.freeRAM] { return free; }); });
        ASSERT_EQ(project.GetPyramidHeight(), 3);
        EXPECT_EQ(source.reader->ReadCount(), c.reads);
        EXPECT_EQ(log.Contains("Passing level barrier"), c.readBack);
        ExpectMatchesReference(project, *source.reader, size, 1, false);
    }
}

// Progress counts a leaf as 1 and an inner node as 8 of 2N - N/8 per time point;
// the second time point's reads see the first one's share, and a run ends at 100.
TEST_F(ConversionDriverTest, ProgressAndTimeEstimates)
{
    std::vector<float> seen;
    std::mutex mutex;
    ConversionDriver* observed = nullptr;
    const auto pattern = [&](int x, int y, int z, int, int frame)
    {
        // The first sample of the second time point: no task of it has finished yet.
        std::lock_guard<std::mutex> lock(mutex);
        if (frame == 1 && seen.empty())
            seen.push_back(observed->GetPercentage());
        return static_cast<double>(x + y + z);
    };
    const struct
    {
        uint64_t ceiling;
        float expected;
    } cases[] = {{67108864, 1.0f * 98.0f / 4.0f}, {128, 16.0f * 98.0f / 34.0f}};
    for (const auto& c : cases)
    {
        seen.clear();
        Source source = MakeSource({8, 8, 8}, ProjectIO::UINT8, ProjectIO::SingleChannel, true, pattern, 2);
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "progress");
        ConversionDriver driver;
        observed = &driver;
        // A fresh driver measures from the clock's origin; at 0 % the estimate is
        // the elapsed time times 999,999 instead of a division by zero.
        EXPECT_NEAR(driver.GetRemainingTime() / driver.GetElapsedTime(), 999999.0f, 2.0f);
        driver.SetInput(source.provider);
        driver.SetOutput(project);
        driver.SetBrickVoxelCeiling(c.ceiling);
        driver.Start();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FLOAT_EQ(seen[0], c.expected);
        EXPECT_EQ(driver.GetPercentage(), 100.0f);
        EXPECT_EQ(driver.GetRemainingTime(), 0.0f);
        // The synchronous run measured from its own start.
        EXPECT_LT(driver.GetElapsedTime(), 60.0f);
        project.Close();
    }
}

TEST_F(ConversionDriverTest, CopiesShareOneRun)
{
    Source source = MakeSource({24, 24, 24}, ProjectIO::UINT16, ProjectIO::SingleChannel, true);
    ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "shared");
    {
        ConversionDriver labelled(true);
        // The copy's default flag turns label mode off for both.
        ConversionDriver driver(labelled);
        driver.SetInput(source.provider);
        driver.SetOutput(project);
        driver.SetBrickVoxelCeiling(2000);
        driver.StartAsynchronous();
        ConversionDriver poller = driver;
        while (poller.GetPercentage() < 100.0f)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(labelled.GetPercentage(), 100.0f);
        project.Close();
    }
    ProjectIO::Project reopened = ProjectIO::OpenProject(m_dir / "shared");
    ASSERT_EQ(reopened.GetStatus(), ProjectIO::PS_VALID);
    ExpectMatchesReference(reopened, *source.reader, {24, 24, 24}, 1, false);
}

// A refused run ends like any other, at 100, and says that and why it failed.
TEST_F(ConversionDriverTest, StartWithoutInputOrOutputIsRefused)
{
    ZvTest::LogCapture log;
    ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "refused");
    const auto expectRefused = [&](ConversionDriver& driver, const char* reason)
    {
        driver.Start();
        EXPECT_TRUE(log.Contains(reason));
        EXPECT_EQ(driver.GetPercentage(), 100.0f);
        EXPECT_TRUE(driver.HasFailed());
        EXPECT_NE(driver.GetFailureReason().find(reason), std::string::npos) << driver.GetFailureReason();
    };
    {
        ConversionDriver driver;
        driver.SetOutput(project);
        driver.SetRAMLimit(1000);
        EXPECT_EQ(driver.GetRAMLimit(), 0u);
        expectRefused(driver, "no input is set");
    }
    {
        ConversionDriver driver;
        driver.SetInput(PatternReader::Open({8, 8, 8}, ProjectIO::UINT8, ProjectIO::SingleChannel));
        expectRefused(driver, "no output project is set");
    }
    {
        // A source without voxels has no octree.
        ConversionDriver driver;
        driver.SetInput(PatternReader::Open({0, 8, 8}, ProjectIO::UINT8, ProjectIO::SingleChannel));
        driver.SetOutput(project);
        expectRefused(driver, "has no octree");
    }
    EXPECT_NE(project.GetStatus(), ProjectIO::PS_CONVERTING);
    project.Close();
}

// A host that polls the percentage of an asynchronous run sees a refused one end
// and fail; the next run of the same driver starts clean.
TEST_F(ConversionDriverTest, PollingSeesARefusedRunEndAndTheNextOneSucceed)
{
    ZvTest::LogCapture log;
    ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "polled");
    Source source = MakeSource({16, 16, 8}, ProjectIO::UINT8, ProjectIO::SingleChannel, true);
    ConversionDriver driver;
    driver.SetOutput(project);
    const auto poll = [&]
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (driver.GetPercentage() < 100.0f && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return driver.GetPercentage();
    };

    driver.SetInput(OpenEmptyReader());
    driver.StartAsynchronous();
    ASSERT_EQ(poll(), 100.0f);
    EXPECT_TRUE(driver.HasFailed());
    EXPECT_NE(driver.GetFailureReason().find("has no octree"), std::string::npos) << driver.GetFailureReason();

    driver.SetInput(source.provider);
    driver.StartAsynchronous();
    ASSERT_EQ(poll(), 100.0f);
    EXPECT_FALSE(driver.HasFailed()) << driver.GetFailureReason();
    EXPECT_EQ(driver.GetFailureReason(), "");
    EXPECT_EQ(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
    project.Close();
}

// A source whose reads of one plane fail, by an empty block or by throwing.
class BrokenReader : public PatternReader
{
public:
    BrokenReader(bool throws) : PatternReader({16, 16, 8}, ProjectIO::UINT8, ProjectIO::SingleChannel), m_throws(throws)
    {
    }

    using PatternReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override
    {
        if (offset.z <= kBrokenPlane && kBrokenPlane < offset.z + size.z)
        {
            if (m_throws)
                throw std::runtime_error("the strip is damaged");
            return Raster();
        }
        return PatternReader::ReadBlock(offset, size, frame);
    }

private:
    static constexpr int kBrokenPlane = 3;
    bool m_throws;
};

// A read that fails, however it fails, fails the run: the project keeps no index
// and never opens as a finished volume with a hole in it.
TEST_F(ConversionDriverTest, AReaderErrorFailsTheRunAndLeavesNoFinishedProject)
{
    ZvTest::LogCapture log;
    ZvTest::ScriptedMessageBoxes boxes;
    const struct
    {
        const char* name;
        bool arbitrary;
        bool throws;
    } cases[] = {
        {"bricksEmpty", true, false},
        {"bricksThrow", true, true},
        {"planesEmpty", false, false},
        {"planesThrow", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        auto reader = std::make_shared<BrokenReader>(c.throws);
        reader->SetArbitraryReads(c.arbitrary);
        {
            ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), c.name);
            ConversionDriver driver;
            driver.SetInput(DataProvider(reader));
            driver.SetOutput(project);
            driver.SetBrickVoxelCeiling(512);
            driver.Start();
            EXPECT_EQ(driver.GetPercentage(), 100.0f);
            EXPECT_TRUE(driver.HasFailed());
            EXPECT_FALSE(driver.GetFailureReason().empty());
            EXPECT_NE(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
            project.Close();
        }
        EXPECT_EQ(log.Contains("the strip is damaged"), c.throws);
        ProjectIO::Project reopened = ProjectIO::OpenProject(m_dir / c.name);
        EXPECT_NE(reopened.GetStatus(), ProjectIO::PS_VALID);
        reopened.Close();
    }
}
} // namespace
