#include "BossDBTestService.h"

#include "foundation/voxels/BossDBPayload.h"
#include "configsettings/ConfigManager.h"
#include "foundation/voxels/BossDBReader.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace
{
using ZvTest::BossDBTestService;

const char* const kFrame = R"("voxel_unit": "micrometers", "x_start": 0, "x_stop": 300, "y_start": 0,
    "y_stop": 300, "z_start": 5, "z_stop": 45, "x_voxel_size": 0.5, "y_voxel_size": 2)";

uint32_t Sample8(int x, int y, int z)
{
    return static_cast<uint32_t>((x * 3 + y * 7 + z * 11) % 251);
}

uint32_t Sample16(int x, int y, int z)
{
    return static_cast<uint32_t>((x * 37 + y * 101 + z * 1009) % 60000);
}

size_t CountLines(const std::string& text, const std::string& line)
{
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
        count += l == line ? 1 : 0;
    return count;
}

// The first voxel of the block whose sample differs from the served volume at origin
// + voxel, or "" when every voxel matches.
std::string Mismatch(const Raster& block, glm::ivec3 origin, int bytes, uint32_t (*sample)(int, int, int))
{
    const glm::ivec3 size = block.GetSize();
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                uint32_t value = 0;
                std::memcpy(&value, block.GetScanLinePtr(y, z, true) + x * bytes, bytes);
                if (value != sample(origin.x + x, origin.y + y, origin.z + z))
                    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
            }
    return "";
}

class BossDBReaderTest : public ::testing::Test
{
protected:
    BossDBTestService m_service;
};

TEST_F(BossDBReaderTest, BrowsingListsInServiceOrderWithTheToken)
{
    m_service.Json("/collection/", R"({"collections": ["zeta", "alpha", "mid"]})");
    m_service.Json("/collection/C/experiment/", R"({"experiments": ["e2", "e1"]})");
    m_service.Json("/collection/C/experiment/E/", R"({"channels": ["c", "a", "b"], "coord_frame": "f"})");
    BossDBReader reader;
    EXPECT_EQ(reader.GetCollections(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(reader.GetCollectionExperiments("C"), (std::vector<std::string>{"e2", "e1"}));
    EXPECT_EQ(reader.GetCollectionExperimentsChannels("C", "E"), (std::vector<std::string>{"c", "a", "b"}));
    for (const ZvTest::HttpExchange& exchange : m_service.Server().Received())
    {
        EXPECT_EQ(exchange.method, "GET");
        EXPECT_EQ(exchange.Header("Authorization"), std::string("Token ") + BossDBTestService::kToken);
    }
}

TEST_F(BossDBReaderTest, BitDepthFollowsTheDataTypeInAnyCase)
{
    const struct
    {
        const char* body;
        int depth;
    } cases[] = {
        {R"({"datatype": "UINT16"})", 16}, {R"({"datatype": "uint8"})", 8},   {R"({"datatype": "Uint32"})", 32},
        {R"({"datatype": "uint64"})", 64}, {R"({"datatype": "float32"})", 0}, {R"({"name": "h"})", 0},
        {R"({"datatype": 16})", 0},        {R"(["uint8"])", 0},
    };
    BossDBReader reader;
    for (const auto& c : cases)
    {
        m_service.Json("/collection/C/experiment/E/channel/H/", c.body);
        EXPECT_EQ(reader.GetChannelBitDepth("C", "E", "H"), c.depth) << c.body;
    }
}

TEST_F(BossDBReaderTest, AnswersOfTheWrongShapeGiveEmptyListsWithALoggedError)
{
    BossDBReader reader;
    for (const char* body : {R"({"collections": "alpha"})", R"({"collections": ["a", 3]})", R"([1, 2])", "7",
                             R"({"collections": {"a": 1}})"})
    {
        m_service.Json("/collection/", body);
        ZvTest::LogCapture log;
        EXPECT_TRUE(reader.GetCollections().empty()) << body;
        if (std::string(body).front() == '{')
        {
            EXPECT_TRUE(log.Contains("not a list of texts")) << body << log.Text();
        }
    }
    m_service.Json("/collection/", R"({"other": []})");
    EXPECT_TRUE(reader.GetCollections().empty());
}

TEST_F(BossDBReaderTest, AFailedListingWarnsOnceWithTheServicesMessageOrStatus)
{
    BossDBReader reader;
    {
        m_service.Json("/collection/", R"({"message": "Permission denied", "code": 4003})", 403);
        ZvTest::LogCapture log;
        EXPECT_TRUE(reader.GetCollections().empty());
        EXPECT_EQ(CountLines(log.Text(), "W: Permission denied"), 1u) << log.Text();
    }
    {
        ZvTest::LogCapture log;
        EXPECT_TRUE(reader.GetCollectionExperiments("nothing-here").empty());
        EXPECT_EQ(CountLines(log.Text(), "W: 404"), 1u) << log.Text();
    }
}

TEST_F(BossDBReaderTest, AnUnreachableServiceGivesAnEmptyListAndOneWarning)
{
    ConfigManager::SetStringVariable(BossDBReader::s_apiUrl,
                                     "http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort()));
    BossDBReader reader;
    ZvTest::LogCapture log;
    EXPECT_TRUE(reader.GetCollections().empty());
    EXPECT_EQ(CountLines(log.Text(), "W: 0"), 1u) << log.Text();
    EXPECT_FALSE(log.Contains(BossDBTestService::kToken)) << log.Text();
}

TEST_F(BossDBReaderTest, NamesAreEncodedIntoTheirOwnPathSegments)
{
    BossDBReader reader;
    reader.GetCollectionExperimentsChannels("my coll", "a/b?c");
    reader.GetChannelBitDepth("x%y", "e", "../up");
    EXPECT_EQ(m_service.Targets(), (std::vector<std::string>{"/v1/collection/my%20coll/experiment/a%2Fb%3Fc/",
                                                              "/v1/collection/x%25y/experiment/e/channel/..%2Fup/"}));
}

TEST_F(BossDBReaderTest, OpeningKeepsTheChannelsBelow64BitsAndReadsTheFrame)
{
    m_service.Experiment("C", "E", kFrame, {{"a", "uint64"}, {"b", "uint8"}, {"c", "uint16"}});
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {10, 10, 10});
    EXPECT_EQ(reader.GetChannelNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT8);
    EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::SingleChannel);
    EXPECT_EQ(reader.GetVoxelUnit(), "\xB5m");
    EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(0.5f, 2.0f, 1.0f));
    EXPECT_EQ(reader.GetTotalSize(), glm::ivec3(300, 300, 40));
    EXPECT_EQ(reader.GetSize(), glm::ivec3(10, 10, 10));
    EXPECT_EQ(reader.GetFrameCount(), 1);
    EXPECT_TRUE(reader.HasSupportOfArbitraryReads());
}

TEST_F(BossDBReaderTest, UnitsAreShortened)
{
    const struct
    {
        const char* unit;
        const char* shown;
    } cases[] = {{"nanometers", "nm"}, {"micrometers", "\xB5m"}, {"millimeters", "mm"},
                 {"centimeters", "cm"}, {"meters", "meters"}};
    for (const auto& c : cases)
    {
        m_service.Experiment("C", "E", std::string("\"voxel_unit\": \"") + c.unit + "\"", {{"b", "uint8"}});
        BossDBReader reader;
        reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {1, 1, 1});
        EXPECT_EQ(reader.GetVoxelUnit(), c.shown);
        EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(1.0f));
    }
}

TEST_F(BossDBReaderTest, AnExperimentOfOnly64BitChannelsIsRefused)
{
    m_service.Experiment("C", "E", kFrame, {{"a", "uint64"}});
    ZvTest::ScriptedMessageBoxes boxes({TQ::Platform::MessageBoxResult::Cancel});
    ZvTest::LogCapture log;
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "a", {0, 0, 0}, {10, 10, 10});
    EXPECT_TRUE(log.Contains("UINT64 data is not supported.")) << log.Text();
    EXPECT_TRUE(reader.GetChannelNames().empty());
    EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT8);
    EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {4, 4, 4}, 0).Valid());
}

TEST_F(BossDBReaderTest, TheFactoryRefusesABoxOutsideTheFrame)
{
    m_service.Experiment("C", "E", kFrame, {{"b", "uint8"}});
    EXPECT_TRUE(GetBossDBDataProvider("C", "E", "b", {0, 0, 0}, {300, 300, 40}).Valid());
    EXPECT_TRUE(GetBossDBDataProvider("C", "E", "b", {100, 100, 10}, {200, 200, 30}).Valid());
    for (const glm::ivec3 size : {glm::ivec3(301, 300, 40), glm::ivec3(300, 301, 40), glm::ivec3(300, 300, 41)})
        EXPECT_FALSE(GetBossDBDataProvider("C", "E", "b", {0, 0, 0}, size).Valid());
    EXPECT_FALSE(GetBossDBDataProvider("C", "E", "b", {2147483600, 0, 0}, {100, 1, 1}).Valid());
}

TEST_F(BossDBReaderTest, AFrameThatCannotBeReadLeavesTheTotalSizeAtZero)
{
    const std::string base = "/collection/C/experiment/E/";
    m_service.Json(base + "channel/", R"({"channels": ["b"]})");
    m_service.Json(base + "channel/b", R"({"datatype": "uint8", "base_resolution": 0})");
    const char* const experiments[] = {R"({"channels": ["b"]})", R"({"coord_frame": "huge"})",
                                       R"({"coord_frame": "text"})"};
    m_service.Json("/coord/huge/", R"({"x_start": -3000000000, "x_stop": 3000000000, "y_stop": 1, "z_stop": 1})");
    m_service.Json("/coord/text/", R"({"x_stop": "10", "y_stop": 1, "z_stop": 1})");
    for (const char* experiment : experiments)
    {
        m_service.Json(base, experiment);
        BossDBReader reader;
        reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {1, 1, 1});
        EXPECT_EQ(reader.GetTotalSize(), glm::ivec3(0)) << experiment;
        EXPECT_FALSE(GetBossDBDataProvider("C", "E", "b", {0, 0, 0}, {1, 1, 1}).Valid()) << experiment;
    }
    // Without a frame name the frame is asked for by an empty one.
    const std::vector<std::string> targets = m_service.Targets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/v1/coord//"), targets.end());
}

TEST_F(BossDBReaderTest, ABlockIsOneCutoutRelativeToTheOpenedBox)
{
    m_service.Experiment("C", "E", kFrame, {{"b", "uint8"}});
    m_service.Volume("C/E/b/0", 1, Sample8, 1 << 20);
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "b", {100, 200, 10}, {100, 100, 30});
    for (int level : {0, 3})
    {
        const Raster block = reader.ReadBlock({0, 0, 0}, {64, 64, 16}, 0, level);
        ASSERT_TRUE(block.Valid()) << level;
        EXPECT_EQ(block.GetDataType(), Raster::R8);
        EXPECT_EQ(block.GetSize(), glm::ivec3(64, 64, 16));
        EXPECT_EQ(Mismatch(block, {100, 200, 10}, 1, Sample8), "");
    }
    const std::vector<ZvTest::HttpExchange> received = m_service.Server().Received();
    const ZvTest::HttpExchange& cutout = received.back();
    EXPECT_EQ(cutout.target, "/v1/cutout/C/E/b/0/100:164/200:264/10:26/0:1/");
    EXPECT_EQ(cutout.Header("Authorization"), std::string("Token ") + BossDBTestService::kToken);
    EXPECT_EQ(cutout.Header("Accept"), "application/blosc");
}

TEST_F(BossDBReaderTest, RefusedBlocksAreFetchedAsOctantsIntoOneRaster)
{
    m_service.Experiment("C", "E", kFrame, {{"b", "uint8"}});
    // An odd width of 8-bit samples: every row is spread to the raster's padding.
    m_service.Volume("C/E/b/0", 1, Sample8, 27);
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {5, 5, 5});
    const Raster block = reader.ReadBlock({0, 0, 0}, {5, 5, 5}, 0);
    ASSERT_TRUE(block.Valid());
    EXPECT_EQ(Mismatch(block, {0, 0, 0}, 1, Sample8), "");
    const std::vector<std::string> targets = m_service.Targets();
    for (const char* octant : {"/v1/cutout/C/E/b/0/0:2/0:2/0:2/0:1/", "/v1/cutout/C/E/b/0/2:5/2:5/2:5/0:1/",
                               "/v1/cutout/C/E/b/0/0:2/2:5/0:2/0:1/"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), octant), targets.end()) << octant;
}

TEST_F(BossDBReaderTest, NestedSplitsOnSeveralThreadsAllFinish)
{
    m_service.Experiment("C", "E", kFrame, {{"c", "uint16"}});
    // Octants of 3 x 3 x 3 are refused again and split once more.
    m_service.Volume("C/E/c/0", 2, Sample16, 8);
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "c", {7, 0, 0}, {6, 6, 6});
    std::vector<Raster> blocks(4);
    std::vector<std::thread> threads;
    for (Raster& block : blocks)
        threads.emplace_back([&reader, &block] { block = reader.ReadBlock({0, 0, 0}, {6, 6, 6}, 0); });
    for (std::thread& thread : threads)
        thread.join();
    for (const Raster& block : blocks)
    {
        ASSERT_TRUE(block.Valid());
        EXPECT_EQ(block.GetDataType(), Raster::R16);
        EXPECT_EQ(Mismatch(block, {7, 0, 0}, 2, Sample16), "");
    }
}

TEST_F(BossDBReaderTest, AFailingCutoutIsRetriedUpToTheBoundThenReadsEmpty)
{
    m_service.Experiment("C", "E", kFrame, {{"b", "uint8"}});
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {8, 8, 8});
    ZvTest::LogCapture log;
    EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {8, 8, 8}, 0).Valid());
    EXPECT_EQ(CountLines(log.Text(), "W: 404"), 3u) << log.Text();
    EXPECT_EQ(CountLines(log.Text(), "W: BossDB request failed; retrying..."), 3u) << log.Text();
    EXPECT_TRUE(log.Contains("failed 3 times")) << log.Text();
    EXPECT_FALSE(log.Contains(BossDBTestService::kToken)) << log.Text();
    const std::vector<std::string> targets = m_service.Targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/v1/cutout/C/E/b/0/0:8/0:8/0:8/0:1/"), 3);
}

TEST_F(BossDBReaderTest, PayloadsThatAreNotTheBlockFailTheAttempt)
{
    m_service.Experiment("C", "E", kFrame, {{"b", "uint8"}});
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {4, 4, 4});
    const std::string path = "/v1/cutout/C/E/b/0/0:4/0:4/0:4/0:1/";
    const std::string payloads[] = {
        BossDBTestService::Compress({0, 0, 0}, {4, 4, 3}, 1, Sample8),  // one slice short
        BossDBTestService::Compress({0, 0, 0}, {4, 4, 4}, 2, Sample16), // 16-bit samples
        "not a blosc buffer at all",
        "",
    };
    for (const std::string& payload : payloads)
    {
        m_service.Server().Handle(path, [payload](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.body = payload;
            reply.contentType = "application/blosc";
            return reply;
        });
        ZvTest::LogCapture log;
        EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {4, 4, 4}, 0).Valid());
        EXPECT_EQ(CountLines(log.Text(), "W: BossDB request failed; retrying..."), 3u) << log.Text();
    }
}

TEST_F(BossDBReaderTest, IncludedChannelsChooseKeptChannelsOfTheReadersType)
{
    m_service.Experiment("C", "E", kFrame, {{"a", "uint8"}, {"b", "uint8"}, {"c", "uint16"}});
    m_service.Volume("C/E/a/0", 1, Sample8, 1000);
    m_service.Volume("C/E/b/0", 1, [](int x, int y, int z) { return Sample8(x, y, z) + 1; },
                      1000);
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "a", {0, 0, 0}, {3, 2, 2});

    reader.SetIncludedChannels({1, 0});
    EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::TwoChannels);
    const Raster pair = reader.ReadBlock({0, 0, 0}, {3, 2, 2}, 0);
    ASSERT_TRUE(pair.Valid());
    ASSERT_EQ(pair.GetDataType(), Raster::RG8);
    EXPECT_EQ(uint32_t(pair.GetScanLinePtr(1, 1, true)[2 * 2]), Sample8(2, 1, 1) + 1);
    EXPECT_EQ(uint32_t(pair.GetScanLinePtr(1, 1, true)[2 * 2 + 1]), Sample8(2, 1, 1));

    const size_t before = m_service.Targets().size();
    const struct
    {
        std::vector<int> included;
        int reported;
        const char* logged;
    } refused[] = {
        {{2}, 1, "not those of the reader's data type"},
        {{3}, 1, "is not a channel that can be read"},
        {{-1}, 1, "is not a channel that can be read"},
        {{0, 1, 0, 1, 0}, 4, "of 5 channels can not be read"},
        {{}, 0, "of 0 channels can not be read"},
    };
    for (const auto& c : refused)
    {
        reader.SetIncludedChannels(c.included);
        EXPECT_EQ(int(reader.GetChannelsCount()), c.reported);
        ZvTest::LogCapture log;
        EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {3, 2, 2}, 0).Valid());
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
    EXPECT_EQ(m_service.Targets().size(), before);
}

TEST_F(BossDBReaderTest, APlainReadFetchesTheOpenedChannel)
{
    m_service.Experiment("C", "E", kFrame, {{"a", "uint8"}, {"b", "uint8"}, {"c", "uint16"}});
    m_service.Volume("C/E/b/0", 1, Sample8, 1000);
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {3, 2, 2});
    const Raster block = reader.ReadBlock({0, 0, 0}, {3, 2, 2}, 0);
    ASSERT_TRUE(block.Valid());
    EXPECT_EQ(Mismatch(block, {0, 0, 0}, 1, Sample8), "");
    // A channel of another sample type than the first kept one is not read as it.
    reader.OpenExperiment("C", "E", "c", {0, 0, 0}, {3, 2, 2});
    ZvTest::LogCapture log;
    EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {3, 2, 2}, 0).Valid());
    EXPECT_TRUE(log.Contains("not those of the reader's data type")) << log.Text();
}

TEST_F(BossDBReaderTest, BlocksOutside32BitsAreRefusedBeforeAnyRequest)
{
    m_service.Experiment("C", "E", kFrame, {{"b", "uint8"}});
    BossDBReader reader;
    reader.OpenExperiment("C", "E", "b", {0, 0, 0}, {10, 10, 10});
    const size_t before = m_service.Targets().size();
    ZvTest::LogCapture log;
    EXPECT_FALSE(reader.ReadBlock({2147483640, 0, 0}, {10, 1, 1}, 0).Valid());
    EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {0, 1, 1}, 0).Valid());
    EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {1, 1, 1}, -1).Valid());
    EXPECT_EQ(m_service.Targets().size(), before);
}

// A buffer as numcodecs writes it with its default Blosc settings.
TEST(BossDBPayload, DecodesWhatNumcodecsWrites)
{
    ZvTest::TempDir dir;
    const std::string out = (dir.Path() / "payload.blosc").string();
    const std::string command = std::string(ZV_PYTHON) +
                                " -c \"import sys, numpy, numcodecs; z, y, x = numpy.indices((3, 2, 5)); "
                                "d = (z * 1000 + y * 100 + x).astype('<u2'); "
                                "open(sys.argv[1], 'wb').write(numcodecs.Blosc().encode(d))\" " +
                                out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    std::string why;
    const Raster raster = BossDBPayload::Decode(bytes.data(), bytes.size(), Raster::R16, {5, 2, 3}, why);
    ASSERT_TRUE(raster.Valid()) << why;
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
            {
                uint16_t value = 0;
                std::memcpy(&value, raster.GetScanLinePtr(y, z, true) + 2 * x, 2);
                EXPECT_EQ(int(value), z * 1000 + y * 100 + x);
            }
    EXPECT_FALSE(BossDBPayload::Decode(bytes.data(), bytes.size(), Raster::R16, {5, 2, 2}, why).Valid());
    EXPECT_FALSE(BossDBPayload::Decode(bytes.data(), bytes.size() - 1, Raster::R16, {5, 2, 3}, why).Valid());
}
} // namespace
