#include "ConversionReference.h"

#include "foundation/voxels/conversion/ConversionDriver.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"
#include "support/LogCapture.h"
#include "support/PatternReader.h"
#include "support/RecordsOnlyProject.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cstring>
#include <cstdlib>

namespace
{
using ZvTest::ConversionReference;
using ZvTest::PatternReader;

class PushModeTest : public ZvTest::StandardProjectTest
{
protected:
    // A converted project, reopened for reading and growing.
    ProjectIO::Project Convert(const std::string& name, glm::ivec3 size, ProjectIO::DataType type,
                               ProjectIO::Channels channels, uint64_t ceiling)
    {
        {
            ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
            ConversionDriver driver;
            driver.SetInput(PatternReader::Open(size, type, channels));
            driver.SetOutput(project);
            driver.SetBrickVoxelCeiling(ceiling);
            driver.Start();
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

    static uint8_t At(const Raster& r, int x, int y, int z) { return r.GetScanLinePtr(y, z, true)[x]; }

    static bool SameBytes(const Raster& a, const Raster& b)
    {
        return a.Valid() && b.Valid() && a.GetDataSize() == b.GetDataSize() &&
               std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()) == 0;
    }

    // The block ids whose index entries were set, in order, from the captured log.
    static std::vector<int> WrittenIds(const ZvTest::LogCapture& log)
    {
        std::vector<int> ids;
        const std::string marker = "Offset for block ";
        const std::string text = log.Text();
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            ids.push_back(std::atoi(text.c_str() + at + marker.size()));
        return ids;
    }
};

// The new time point is stored exactly as a conversion of the source would store
// it, on both leaf paths; the project counts it only once its root is on disk, and
// the earlier time point is untouched.
TEST_F(PushModeTest, AddTimepointAppendsTheNextTimePoint)
{
    for (const bool arbitrary : {true, false})
    {
        SCOPED_TRACE(arbitrary ? "arbitrary reads" : "whole planes");
        const std::string name = arbitrary ? "grow_a" : "grow_p";
        const glm::ivec3 size(19, 13, 11);
        ProjectIO::Project project = Convert(name, size, ProjectIO::UINT16, ProjectIO::SingleChannel, 400);
        ASSERT_EQ(project.GetPyramidHeight(), 2);
        const Raster rootBefore = Block(project, 0, 0);

        std::atomic<int> countSeenByReads{-1};
        const auto pattern = [&](int x, int y, int z, int, int frame)
        {
            countSeenByReads = project.GetFrameCount();
            return static_cast<double>(500 + 3 * x + 5 * y + 7 * z + 1000 * frame);
        };
        auto reader = std::make_shared<PatternReader>(size, ProjectIO::UINT16, ProjectIO::SingleChannel, 1, pattern);
        reader->SetArbitraryReads(arbitrary);
        ConversionDriver driver;
        driver.SetInput(DataProvider(reader));
        driver.SetOutput(project);
        driver.AddTimepoint();

        EXPECT_EQ(countSeenByReads.load(), 1);
        EXPECT_EQ(driver.GetPercentage(), 100.0f);
        EXPECT_EQ(project.GetFrameCount(), 2);
        ConversionReference reference(*reader, size, project.GetBlockSize(), 2, 1, false, 0);
        for (int path = 0; path < reference.NodeCount(); ++path)
            EXPECT_TRUE(reference.Matches(Block(project, 1, path), path)) << "node " << path;
        EXPECT_TRUE(SameBytes(Block(project, 0, 0), rootBefore));

        // The appended time point survives closing.
        project.Close();
        ProjectIO::Project reopened = ProjectIO::OpenProject(m_dir / name);
        ASSERT_EQ(reopened.GetStatus(), ProjectIO::PS_VALID);
        EXPECT_EQ(reopened.GetFrameCount(), 2);
        EXPECT_TRUE(reference.Matches(Block(reopened, 1, 0), 0));
    }
}

TEST_F(PushModeTest, AddTimepointRefusesASourceThatDoesNotMatch)
{
    ZvTest::ScriptedMessageBoxes boxes;
    const glm::ivec3 size(19, 13, 11);
    ProjectIO::Project project = Convert("refuse", size, ProjectIO::UINT16, ProjectIO::SingleChannel, 400);
    struct Case
    {
        const char* name;
        glm::ivec3 size;
        ProjectIO::DataType type;
        ProjectIO::Channels channels;
    };
    const Case cases[] = {
        {"type", size, ProjectIO::UINT8, ProjectIO::SingleChannel},
        {"channels", size, ProjectIO::UINT16, ProjectIO::TwoChannels},
        {"smaller", {18, 13, 11}, ProjectIO::UINT16, ProjectIO::SingleChannel},
        {"larger than the octree", {19, 13, 40}, ProjectIO::UINT16, ProjectIO::SingleChannel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::LogCapture log;
        ConversionDriver driver;
        driver.SetInput(PatternReader::Open(c.size, c.type, c.channels));
        driver.SetOutput(project);
        driver.AddTimepoint();
        EXPECT_EQ(project.GetFrameCount(), 1);
        EXPECT_TRUE(log.Contains("Adding a time point refused"));
    }
}

// One brick-sized fragment at the origin of an L = 2 project: leaves 9 to 16 are
// rewritten (only leaf 9 changes), then node 1, then the root.
TEST_F(PushModeTest, IdentityFragmentRewritesTouchedLeavesThenTheirAncestors)
{
    ProjectIO::Project project = Convert("fragment", {32, 32, 32}, ProjectIO::UINT8, ProjectIO::SingleChannel, 512);
    ASSERT_EQ(project.GetPyramidHeight(), 2);
    ASSERT_EQ(project.GetBlockSize(), glm::ivec3(8));
    std::vector<Raster> before;
    for (int path = 0; path < 73; ++path)
        before.push_back(Block(project, 0, path));

    Raster fragment = Raster::ConstructEmpty(Raster::R8, glm::ivec3(8));
    std::memset(fragment.GetData(), 200, fragment.GetDataSize());
    ZvTest::LogCapture log;
    ConversionDriver driver;
    driver.SetOutput(project);
    driver.AddImageFragment(fragment, glm::mat4(1.0f), 0);

    // The eight leaves are written in parallel, in any order among themselves; the
    // level above follows them and the root comes last.
    std::vector<int> written = WrittenIds(log);
    ASSERT_EQ(written.size(), 10u);
    std::sort(written.begin(), written.begin() + 8);
    const std::vector<int> expected = {9, 10, 11, 12, 13, 14, 15, 16, 1, 0};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(driver.GetPercentage(), 100.0f);
    EXPECT_EQ(project.GetFrameCount(), 1);

    const Raster leaf = Block(project, 0, 9);
    EXPECT_TRUE(SameBytes(leaf, fragment));
    for (int path = 10; path <= 16; ++path)
        EXPECT_TRUE(SameBytes(Block(project, 0, path), before[static_cast<size_t>(path)])) << "leaf " << path;
    // Node 1 halves leaves 9-16: its first octant is the fragment, the rest as before.
    const Raster node = Block(project, 0, 1);
    EXPECT_EQ(At(node, 0, 0, 0), 200);
    EXPECT_EQ(At(node, 3, 3, 3), 200);
    EXPECT_EQ(At(node, 4, 4, 4), At(before[1], 4, 4, 4));
    EXPECT_EQ(At(node, 7, 0, 0), At(before[1], 7, 0, 0));
    const Raster root = Block(project, 0, 0);
    EXPECT_EQ(At(root, 0, 0, 0), 200);
    EXPECT_EQ(At(root, 1, 1, 1), 200);
    EXPECT_EQ(At(root, 2, 2, 2), At(before[0], 2, 2, 2));
    for (int path = 2; path <= 8; ++path)
        EXPECT_TRUE(SameBytes(Block(project, 0, path), before[static_cast<size_t>(path)])) << "node " << path;
}

// A quarter turn about z: every voxel of the box takes the fragment voxel it maps
// back to, the box column on the fragment's far face is not copied, and voxels the
// fragment does not cover keep their content. A one-brick project rebuilds no node.
TEST_F(PushModeTest, RotatedFragmentIsResampledNearestNeighbour)
{
    ProjectIO::Project project =
        Convert("rotated", {12, 10, 6}, ProjectIO::UINT16, ProjectIO::SingleChannel, 67108864);
    ASSERT_EQ(project.GetPyramidHeight(), 0);
    const Raster before = Block(project, 0, 0);

    const glm::ivec3 size(4, 4, 2);
    Raster fragment = Raster::ConstructEmpty(Raster::R16, size);
    const auto value = [](int x, int y, int z) { return static_cast<uint16_t>(1000 + x + 10 * y + 100 * z); };
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                const uint16_t v = value(x, y, z);
                std::memcpy(fragment.GetScanLinePtr(y, z, true) + 2 * x, &v, 2);
            }
    // p = (8 - y, 2 + x, 1 + z): exact entries, so no rounding decides a voxel.
    glm::mat4 m(0.0f);
    m[0] = glm::vec4(0, 1, 0, 0);
    m[1] = glm::vec4(-1, 0, 0, 0);
    m[2] = glm::vec4(0, 0, 1, 0);
    m[3] = glm::vec4(8, 2, 1, 1);

    ZvTest::LogCapture log;
    ConversionDriver driver;
    driver.SetOutput(project);
    driver.AddImageFragment(fragment, m, 0);
    EXPECT_EQ(WrittenIds(log), std::vector<int>{0});

    const Raster after = Block(project, 0, 0);
    ASSERT_TRUE(after.Valid());
    const auto sample = [](const Raster& r, int x, int y, int z)
    {
        uint16_t v = 0;
        std::memcpy(&v, r.GetScanLinePtr(y, z, true) + 2 * x, 2);
        return v;
    };
    const glm::ivec3 blockSize = after.GetSize();
    for (int z = 0; z < blockSize.z; ++z)
        for (int y = 0; y < blockSize.y; ++y)
            for (int x = 0; x < blockSize.x; ++x)
            {
                // The box is [4, 8) x [2, 6) x [1, 3); x = 4 maps onto the far face.
                const bool covered = x >= 5 && x < 8 && y >= 2 && y < 6 && z >= 1 && z < 3;
                const uint16_t expected = covered ? value(y - 2, 8 - x, z - 1) : sample(before, x, y, z);
                ASSERT_EQ(sample(after, x, y, z), expected) << x << "," << y << "," << z;
            }
}

TEST_F(PushModeTest, FragmentOfTheWrongTypeOrTimePointIsRefused)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ProjectIO::Project project = Convert("badfragment", {8, 8, 8}, ProjectIO::UINT8, ProjectIO::SingleChannel, 67108864);
    const Raster before = Block(project, 0, 0);
    struct Case
    {
        const char* name;
        Raster fragment;
        int frame;
    };
    Raster good = Raster::ConstructEmpty(Raster::R8, glm::ivec3(4));
    std::memset(good.GetData(), 9, good.GetDataSize());
    const Case cases[] = {
        {"type", Raster::ConstructEmpty(Raster::R16, glm::ivec3(4)), 0},
        {"empty", Raster(), 0},
        {"time point", good, 1},
        {"negative time point", good, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::LogCapture log;
        ConversionDriver driver;
        driver.SetOutput(project);
        driver.AddImageFragment(c.fragment, glm::mat4(1.0f), c.frame);
        EXPECT_TRUE(log.Contains("Pasting a fragment refused"));
        EXPECT_TRUE(WrittenIds(log).empty());
    }
    EXPECT_TRUE(SameBytes(Block(project, 0, 0), before));
}

// The driver numbers nodes as ints: a project whose tree has more nodes than that,
// or a negative height, takes neither a time point nor a fragment.
TEST_F(PushModeTest, ATreeTooTallToNumberTakesNothing)
{
    ZvTest::ScriptedMessageBoxes boxes;
    Raster fragment = Raster::ConstructEmpty(Raster::R8, glm::ivec3(4));
    std::memset(fragment.GetData(), 9, fragment.GetDataSize());
    for (const int height : {-2, 11, 25})
    {
        SCOPED_TRACE(height);
        auto records = std::make_shared<ZvTest::RecordsOnlyProject>(m_dir / ("tall" + std::to_string(height + 2)));
        records->pyramidHeight = height;
        ConversionDriver driver;
        driver.SetInput(PatternReader::Open({8, 8, 4}, ProjectIO::UINT8, ProjectIO::SingleChannel));
        driver.SetOutput(ProjectIO::Project(records));
        {
            ZvTest::LogCapture log;
            driver.AddTimepoint();
            EXPECT_TRUE(log.Contains("Adding a time point refused")) << log.Text();
        }
        ZvTest::LogCapture log;
        driver.AddImageFragment(fragment, glm::mat4(1.0f), 0);
        EXPECT_TRUE(log.Contains("Pasting a fragment refused: the project's tree is too tall")) << log.Text();
    }
}
} // namespace
