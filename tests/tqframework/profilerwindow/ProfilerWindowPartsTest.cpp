#include "tqframework/profilerwindow/GraphHistory.h"
#include "tqframework/profilerwindow/PoolGrid.h"
#include "tqframework/profilerwindow/ProfilerSettingsFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The rows the grid puts the tiles in.
std::vector<size_t> RowLengths(size_t threads)
{
    std::vector<size_t> rows;
    if (threads == 0)
        return rows;
    rows.push_back(0);
    const size_t columns = PoolGrid::Columns(threads);
    for (size_t i = 0; i < threads; ++i)
    {
        ++rows.back();
        if (!PoolGrid::NextOnSameRow(i, columns) && i + 1 < threads)
            rows.push_back(0);
    }
    return rows;
}
} // namespace

TEST(ProfilerSettingsFile, TheDefaultsGoInFrontSoTheUsersSavedSectionsWin)
{
    EXPECT_EQ(std::string(ProfilerSettingsFile::kDefaultLayout).size(), 442u);

    ZvTest::TempDir dir;
    const auto path = dir / "imgui.ini";
    const std::string saved = "[Window][Stats]\nPos=500,500\nSize=10,10\nCollapsed=0\n";
    std::ofstream(path.string()) << saved;

    ASSERT_TRUE(ProfilerSettingsFile::Prepare(path));
    const std::string once = ReadFile(path);
    EXPECT_EQ(once, std::string(ProfilerSettingsFile::kDefaultLayout) + "\n" + saved);
    EXPECT_GT(once.rfind("Pos=500,500"), once.find("Pos=25,34")) << "the user's section must come last";

    // Each opening adds the defaults again until the GUI library saves its own state.
    ASSERT_TRUE(ProfilerSettingsFile::Prepare(path));
    EXPECT_EQ(ReadFile(path), std::string(ProfilerSettingsFile::kDefaultLayout) + "\n" + once);
}

TEST(ProfilerSettingsFile, AMissingFileAndFolderGetTheDefaults)
{
    ZvTest::TempDir dir;
    const auto path = dir / "not yet" / "imgui.ini";
    ASSERT_TRUE(ProfilerSettingsFile::Prepare(path));
    EXPECT_EQ(ReadFile(path), std::string(ProfilerSettingsFile::kDefaultLayout) + "\n");
}

TEST(PoolGrid, TilesFormRowsOfTheSquareRootRoundedDown)
{
    struct Case
    {
        size_t threads;
        std::vector<size_t> rows;
    };
    const Case cases[] = {
        {0, {}},           {1, {1}},          {2, {1, 1}},       {3, {1, 1, 1}},
        {4, {2, 2}},       {5, {2, 2, 1}},    {8, {2, 2, 2, 2}}, {9, {3, 3, 3}},
        {15, {3, 3, 3, 3, 3}}, {16, {4, 4, 4, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowLengths(c.threads), c.rows) << c.threads << " threads";
}

TEST(GraphHistory, SamplesAtMostOncePerFrameEveryTenthOfASecondAndWrapsAfter400)
{
    GraphHistory history;
    float next = 1.0f;
    auto values = [&] {
        std::array<float, GraphHistory::SeriesCount> sample{};
        sample.fill(next);
        next += 1.0f;
        return sample;
    };

    EXPECT_FALSE(history.Update(5.0, values)) << "the first call only starts the clock";
    EXPECT_TRUE(history.Update(5.01, values));
    EXPECT_FALSE(history.Update(5.05, values)) << "within the interval";
    // A long pause still takes one sample per frame.
    EXPECT_TRUE(history.Update(9.0, values));
    EXPECT_TRUE(history.Update(9.0, values));
    EXPECT_EQ(history.WriteIndex(), 3u);
    EXPECT_EQ(history.Values(GraphHistory::ReservedRam)[0], 1.0f);
    EXPECT_EQ(history.Values(GraphHistory::FramesPerSecond)[2], 3.0f);

    for (int i = 0; i < 400; ++i)
        history.Update(100.0 + i, values);
    EXPECT_EQ(history.WriteIndex(), 3u);
    EXPECT_EQ(history.Values(GraphHistory::ReservedCache)[2], 403.0f);
}
