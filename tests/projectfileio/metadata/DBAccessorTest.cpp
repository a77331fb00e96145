#include "projectfileio/metadata/DBAccessor.h"
#include "projectfileio/metadata/DBPrefixIterator.h"
#include "support/LittleEndianText.h"
#include "support/LogCapture.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ZvTest::Le32;

using ProjectIO::DBAccessor;

namespace
{
class DBAccessorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZvTest::OpenMetadataDatabase(m_db, m_dir / "meta");
    }

    std::string Raw(const std::string& key)
    {
        std::string value;
        EXPECT_TRUE(m_db.Get(key, &value)) << key;
        return value;
    }

    std::vector<std::string> KeysUnder(const std::string& prefix)
    {
        std::vector<std::string> keys;
        for (ProjectIO::DBPrefixIterator it(m_db, prefix); it.Valid(); it.Next())
            keys.push_back(it.GetKey());
        return keys;
    }

    ZvTest::TempDir m_dir;
    DBAccessor m_db;
};

std::string Float(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Le32(bits);
}
} // namespace

TEST_F(DBAccessorTest, NewStoreListsOnlyDefaultAndSelectsKnownExperimentsOnly)
{
    EXPECT_EQ(m_db.GetDirectories(), std::vector<std::string>{"default"});
    EXPECT_EQ(m_db.GetCurrentExperiment(), "default");
    EXPECT_EQ(m_db.GetExperiment(), "default");

    m_db.SetExperiment("never-added");
    EXPECT_EQ(m_db.GetExperiment(), "default");
    EXPECT_FALSE(m_db.Get("currentExp", nullptr));

    for (const char* name : {"b2", "b10", "Default"})
        m_db.AddExperiment(name);
    EXPECT_EQ(m_db.GetDirectories(), (std::vector<std::string>{"Default", "b10", "b2", "default"}));

    m_db.SetExperiment("b2");
    EXPECT_EQ(m_db.GetExperiment(), "b2");
    EXPECT_EQ(m_db.GetCurrentExperiment(), "b2");

    // Copies share the current experiment and the database.
    DBAccessor copy = m_db;
    copy.SetExperiment("b10");
    EXPECT_EQ(m_db.GetExperiment(), "b10");
}

TEST_F(DBAccessorTest, DeleteExperimentSparesSimilarNamesAndGlobalKeys)
{
    m_db.AddExperiment("c");
    m_db.AddExperiment("c2");
    m_db.SetExperiment("c");
    m_db.WriteString("creationTimestamp", "2024-07-25T14:03:09Z");
    for (const char* key : {"c::countingPoints::1", "c::palette", "c2::countingPoints::1", "cx"})
        ASSERT_TRUE(m_db.Put(key, "v"));

    EXPECT_TRUE(m_db.DeleteExperiment("c"));
    EXPECT_EQ(m_db.GetDirectories(), (std::vector<std::string>{"c2", "default"}));
    EXPECT_TRUE(KeysUnder("c::").empty());
    EXPECT_EQ(KeysUnder("c2::"), std::vector<std::string>{"c2::countingPoints::1"});
    EXPECT_TRUE(m_db.Get("cx", nullptr));
    EXPECT_EQ(m_db.GetCurrentExperiment(), "c");
    EXPECT_EQ(m_db.ReadString("creationTimestamp", ""), "2024-07-25T14:03:09Z");
}

TEST_F(DBAccessorTest, InvalidExperimentNamesAreRefused)
{
    ZvTest::LogCapture log;
    m_db.Put("a::x", "1");
    m_db.Put("zzz", "2");
    // An empty name would make the deletion prefix "::", which holds the experiment list.
    EXPECT_FALSE(m_db.DeleteExperiment(""));
    EXPECT_EQ(m_db.GetDirectories(), std::vector<std::string>{"default"});
    m_db.AddExperiment("");
    m_db.AddExperiment("a::b");
    EXPECT_EQ(m_db.GetDirectories(), std::vector<std::string>{"default"});
    EXPECT_FALSE(m_db.CopyKeys("x", "", "a"));
    EXPECT_FALSE(m_db.CopyPrefix("", "a::"));
    EXPECT_FALSE(m_db.CopyPrefix("a::", ""));
    EXPECT_TRUE(m_db.Get("a::x", nullptr));
    EXPECT_TRUE(m_db.Get("zzz", nullptr));
    EXPECT_TRUE(log.Contains("refused")) << log.Text();
}

TEST_F(DBAccessorTest, CopyKeysReplacesOneFamilyOfTheTarget)
{
    m_db.Put("a::countingPoints::1", "p1");
    m_db.Put("a::countingPoints::2", "p2");
    m_db.Put("a::labels::1", "la");
    m_db.Put("b::countingPoints::9", "old");
    m_db.Put("b::labels::1", "lb");

    EXPECT_TRUE(m_db.CopyKeys("countingPoints::", "a", "b"));
    EXPECT_EQ(KeysUnder("b::"), (std::vector<std::string>{"b::countingPoints::1", "b::countingPoints::2", "b::labels::1"}));
    EXPECT_EQ(Raw("b::countingPoints::2"), "p2");
    EXPECT_EQ(Raw("b::labels::1"), "lb");

    // A whole prefix: the target's earlier records are gone.
    EXPECT_TRUE(m_db.CopyPrefix("a::", "b::"));
    EXPECT_EQ(KeysUnder("b::"), (std::vector<std::string>{"b::countingPoints::1", "b::countingPoints::2", "b::labels::1"}));
    EXPECT_EQ(Raw("b::labels::1"), "la");
}

TEST_F(DBAccessorTest, CopyPrefixFromAnotherDatabase)
{
    ZvTest::TempDir otherDir;
    DBAccessor source;
    ZvTest::OpenMetadataDatabase(source, otherDir / "meta");
    source.Put("default::renders::Volume::gamma", "1");
    source.Put("default::renders2::Volume::gamma", "2");
    source.Put("default::palette", "x");
    m_db.Put("default::renders::Old", "gone");

    EXPECT_TRUE(m_db.CopyPrefixFrom("renders", "default", source));
    EXPECT_EQ(KeysUnder("default::"),
              (std::vector<std::string>{"default::renders2::Volume::gamma", "default::renders::Volume::gamma"}));
}

TEST_F(DBAccessorTest, ValueKindsHaveTheirGoldenEncodings)
{
    m_db.WriteString("s", "abc");
    EXPECT_EQ(Raw("s"), Le32(3) + "abc");

    std::map<int32_t, int32_t> intMap = {{7, -1}, {2, 5}};
    m_db.Write("m", intMap);
    EXPECT_EQ(Raw("m"), Le32(2) + Le32(2) + Le32(5) + Le32(7) + Le32(0xFFFFFFFFu));

    glm::mat4 matrix(0.0f);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            matrix[column][row] = static_cast<float>(column * 4 + row);
    m_db.Write("mat", matrix);
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += Float(static_cast<float>(i));
    EXPECT_EQ(Raw("mat"), expected);
    EXPECT_EQ(m_db.Read("mat", glm::mat4(1.0f)), matrix);

    m_db.WriteIntVector("v", {1, -2});
    EXPECT_EQ(Raw("v"), Le32(2) + Le32(1) + Le32(0xFFFFFFFEu));
    EXPECT_EQ(m_db.ReadIntVector("v", {}), (std::vector<int>{1, -2}));

    const std::pair<glm::vec3, glm::vec3> box{{1, 2, 3}, {4, 5, 6}};
    m_db.Write("box", box);
    EXPECT_EQ(Raw("box").size(), 24u);
    EXPECT_EQ(m_db.Read("box", std::pair<glm::vec3, glm::vec3>{}), box);

    EXPECT_TRUE(m_db.WriteRawInt("numberOfMeasurements", 258));
    EXPECT_EQ(Raw("numberOfMeasurements"), Le32(258));
    EXPECT_EQ(m_db.ReadRawInt("numberOfMeasurements", 0), 258);
    EXPECT_EQ(m_db.ReadRawInt("absent", -4), -4);

    // The named counters live under the in-memory experiment.
    m_db.SetExperiment("default");
    EXPECT_TRUE(m_db.PutInt("m_box_count", -3));
    EXPECT_EQ(Raw("default::m_box_count"), Le32(0xFFFFFFFDu));
    EXPECT_EQ(m_db.GetInt("m_box_count", 0), -3);
    EXPECT_EQ(m_db.GetInt("m_arrow_count", 7), 7);
    m_db.Put("default::short", "ab");
    EXPECT_EQ(m_db.GetInt("short", 9), 9);
}

TEST_F(DBAccessorTest, TypedReadsOfMissingAndShortValues)
{
    EXPECT_EQ(m_db.ReadString("missing", "fallback"), "fallback");
    EXPECT_FALSE(m_db.Get("missing", nullptr));

    m_db.Put("short", "ab");
    EXPECT_THROW(m_db.ReadString("short", ""), std::runtime_error);
    m_db.Put("overlong", Le32(100) + "abc");
    EXPECT_THROW(m_db.ReadString("overlong", ""), std::runtime_error);
    m_db.Put("hugecount", Le32(0x7FFFFFFF));
    EXPECT_THROW(m_db.ReadIntVector("hugecount", {}), std::runtime_error);
}

TEST_F(DBAccessorTest, PrefixReadsSkipEmptyValuesAndKeepKeyOrder)
{
    m_db.WriteString("labels::10", "ten");
    m_db.WriteString("labels::2", "two");
    m_db.Put("labels::3", "");
    m_db.WriteString("labelsX", "outside");

    std::vector<std::pair<std::string, std::string>> all;
    EXPECT_TRUE(m_db.ReadAllStrings("labels::", all));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"labels::10", "ten"}));
    EXPECT_EQ(all[1].first, "labels::2");

    ProjectIO::DBPrefixIterator it(m_db, "labels::");
    ASSERT_TRUE(it.Valid());
    std::string text;
    TQSerialisation::ReadString(it.GetValueHandle(), text);
    EXPECT_EQ(text, "ten");
    it.Next();
    it.Next();
    ASSERT_TRUE(it.Valid());
    EXPECT_TRUE(it.IsValueEmpty());
    it.Next();
    EXPECT_FALSE(it.Valid());
}

TEST_F(DBAccessorTest, DeleteAndDeleteAllUseTheCurrentExperiment)
{
    m_db.Put("default::countingPoints::1", "1");
    m_db.Put("default::countingPoints::2", "2");
    m_db.Put("default::countingPointsExtra", "3");
    m_db.Put("other::countingPoints::1", "4");

    EXPECT_TRUE(m_db.Delete("countingPoints::1"));
    EXPECT_FALSE(m_db.Get("default::countingPoints::1", nullptr));
    EXPECT_TRUE(m_db.DeleteAll("countingPoints"));
    EXPECT_TRUE(KeysUnder("default::count").empty());
    EXPECT_TRUE(m_db.Get("other::countingPoints::1", nullptr));
}

TEST_F(DBAccessorTest, KeysThatDoNotFitAreRefusedNotCut)
{
    ZvTest::LogCapture log;
    const std::string name(1024 - 9, 'n'); // "default::" + name is 1024 bytes
    std::string key;
    EXPECT_FALSE(m_db.MakeKey(name, key));
    EXPECT_TRUE(m_db.MakeKey(name.substr(1), key));
    EXPECT_EQ(key.size(), 1023u);

    EXPECT_FALSE(m_db.Put("default::" + name, "x"));
    EXPECT_FALSE(m_db.Delete(name));
    EXPECT_TRUE(m_db.Put(key, "x"));
    EXPECT_TRUE(KeysUnder("default::" + name.substr(0, 1013)).size() == 1u);
    EXPECT_TRUE(log.Contains("refused")) << log.Text();
}

TEST_F(DBAccessorTest, JsonTextIsCompactWithOneLineFeedAndBadTextReadsAsAbsent)
{
    Json::Value written;
    written["gamma"] = 2;
    written["name"] = "mip";
    ASSERT_TRUE(m_db.WriteJson("settings", written));
    const std::string text = "{\"gamma\":2,\"name\":\"mip\"}\n";
    EXPECT_EQ(Raw("settings"), Le32(static_cast<uint32_t>(text.size())) + text);

    Json::Value read;
    ASSERT_TRUE(m_db.ReadJson("settings", read));
    EXPECT_EQ(read, written);

    Json::Value untouched("kept");
    EXPECT_FALSE(m_db.ReadJson("missing", untouched));
    m_db.Put("broken", Le32(5) + "{\"a\":");
    EXPECT_FALSE(m_db.ReadJson("broken", untouched));
    m_db.Put("short", Le32(50) + "{}");
    EXPECT_FALSE(m_db.ReadJson("short", untouched));
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    m_db.Put("deep", Le32(static_cast<uint32_t>(deep.size())) + deep);
    EXPECT_FALSE(m_db.ReadJson("deep", untouched));
    EXPECT_EQ(untouched, Json::Value("kept"));
}

// A background job composes keys through its copy while the host selects
// experiments through another (run under the thread sanitizer to see a race).
TEST_F(DBAccessorTest, KeysComposedWhileAnotherCopySelectsUseAWholeExperimentName)
{
    m_db.AddExperiment("a-rather-long-experiment-name");
    ProjectIO::DBAccessor job = m_db;
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 2000; ++i)
            m_db.SetExperiment(i % 2 ? "default" : "a-rather-long-experiment-name");
        done = true;
    });
    std::string key;
    while (!done)
    {
        EXPECT_TRUE(job.MakeKey("meshes::m", key));
        EXPECT_TRUE(key == "default::meshes::m" || key == "a-rather-long-experiment-name::meshes::m") << key;
    }
    host.join();
}
