#include "CountStoreFixture.h"

#include "foundation/countingpointmanager/CountProofreader.h"

#include <boost/filesystem/operations.hpp>

#include <limits>

using ZvTest::CountStoreFixture;

namespace
{
std::vector<uint32_t> IDs(const std::vector<CountingPointManager::ColorPoint>& points)
{
    std::vector<uint32_t> ids;
    for (const auto& point : points)
        ids.push_back(point.uniqueID);
    return ids;
}

bool HasConfigFile(const boost::filesystem::path& folder)
{
    if (!boost::filesystem::exists(folder))
        return false;
    for (boost::filesystem::recursive_directory_iterator it(folder), end; it != end; ++it)
        if (it->path().filename() == "config.xml")
            return true;
    return false;
}

void StoreSession(ProjectIO::DBAccessor& db, float seconds)
{
    CountProofreader::SessionRecord session;
    session.proofreadingTime = seconds;
    ASSERT_TRUE(CountProofreader::PutProofSession(db, session));
}
} // namespace

TEST(CountingPointManager, ANewStoreIsEmptyAndResetsTheAutomatedCounterChannel)
{
    ZvTest::TempDir dir;
    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (dir / "data").string());
    ConfigManager::SetIntVariable("autoCountChn", 3);
    int notified = 0;
    ConfigManager::SetVariableChangedCallback([&notified] { ++notified; });
    CountingPointManager store;
    ConfigManager::SetVariableChangedCallback(nullptr);

    EXPECT_EQ(ConfigManager::GetIntVariable("autoCountChn"), 0);
    EXPECT_TRUE(HasConfigFile(dir / "data"));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store.GetCountMap(), (std::map<int, int>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
    EXPECT_TRUE(store.GetCountPointList().empty());
    EXPECT_TRUE(store.GetShowCount());
    EXPECT_FLOAT_EQ(store.GetDefaultPointRadius(), 0.005f);
    EXPECT_EQ(store.GetState(), 0);
}

TEST(CountingPointManager, InsertWritesTheRecordInVoxelsAndTheNextID)
{
    CountStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2.0f));
    StoreSession(f.db, 5.0f);
    f.store.InjectDB(f.db);
    f.store.InsertPoint({2, 4, 6}, 3);

    ASSERT_EQ(f.store.GetCountPointList().size(), 1u);
    EXPECT_EQ(f.store.GetCountPointList()[0].position, glm::vec3(2, 4, 6));
    EXPECT_EQ(f.store.GetCountMap()[3], 1);
    EXPECT_EQ(f.store.GetTotalCount(), 1);
    // x, y, z in voxels, the class and the id: 20 little-endian bytes.
    std::string bytes;
    ASSERT_TRUE(f.db.Get("default::countingPoints::0", &bytes));
    const float xyz[3] = {1, 2, 3};
    const int32_t classAndID[2] = {3, 0};
    std::string expected(reinterpret_cast<const char*>(xyz), 12);
    expected.append(reinterpret_cast<const char*>(classAndID), 8);
    EXPECT_EQ(bytes, expected);
    ASSERT_TRUE(f.db.Get("default::countUniqueID", &bytes));
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00", 4));
    // The stored proofreading statistics no longer describe the points.
    EXPECT_FALSE(f.db.Get("default::proofSession", nullptr));
}

TEST(CountingPointManager, DemoModeKeepsEditsInMemory)
{
    CountStoreFixture f;
    f.PutPoint(0, {1, 1, 1}, 0);
    f.store.InjectDB(f.db);
    ConfigManager::SetBoolVariable("demoMode", true);
    const auto before = f.Snapshot();
    f.store.InsertPoint({1, 2, 3}, 2);
    f.store.ErasePoint(f.store.GetCountPointList()[0]);
    EXPECT_EQ(f.store.GetTotalCount(), 1);
    EXPECT_EQ(f.store.GetCountPointList()[0].color, 2);
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(CountingPointManager, LoadingReadsKeyOrderAndContinuesAfterTheLargestID)
{
    CountStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2.0f));
    for (int id : {0, 1, 2, 10})
        f.PutPoint(id, {1, 1, 1}, id == 10 ? 5 : 0);
    f.store.InjectDB(f.db);
    EXPECT_EQ(IDs(f.store.GetCountPointList()), (std::vector<uint32_t>{0, 1, 10, 2}));
    EXPECT_EQ(f.store.GetCountPointList()[0].position, glm::vec3(2, 2, 2));
    EXPECT_EQ(f.store.GetTotalCount(), 4);
    EXPECT_EQ(f.store.GetCountMap()[0], 3);
    EXPECT_EQ(f.store.GetCountMap()[5], 1);

    // Without a stored counter (or with -1) the ids continue after the largest one;
    // a counter that lags behind the stored ids must not hand out a taken id either.
    for (int32_t stored : {-1, 3, 20})
    {
        f.db.WriteRawInt("default::countUniqueID", stored);
        f.store.InjectDB(f.db);
        f.store.InsertPoint({0, 0, 0}, 1);
        const uint32_t expected = stored == 20 ? 20 : 11;
        EXPECT_EQ(f.store.GetCountPointList().back().uniqueID, expected) << stored;
        EXPECT_EQ(f.StoredNextID(), int32_t(expected + 1)) << stored;
        f.db.Delete("countingPoints::" + std::to_string(expected));
    }
}

TEST(CountingPointManager, LoadingBringsOlderRecordsForwardInVoxels)
{
    CountStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2.0f));
    f.db.Write("default::points::a", ProjectIO::ColorPoint{{4, 4, 4}, 2, 7});
    f.store.InjectDB(f.db);

    const ProjectIO::ColorPoint stored = f.Stored(7);
    EXPECT_EQ(stored.position, glm::vec3(2, 2, 2));
    EXPECT_EQ(stored.colorIndex, 2);
    EXPECT_FALSE(f.db.Get("default::points::a", nullptr));
    ASSERT_EQ(f.store.GetCountPointList().size(), 1u);
    EXPECT_EQ(f.store.GetCountPointList()[0].position, glm::vec3(4, 4, 4));
    EXPECT_EQ(f.store.GetCountPointList()[0].uniqueID, 7u);
}

TEST(CountingPointManager, ARecordTooShortIsSkippedAndItsIDNeverReused)
{
    CountStoreFixture f;
    f.PutPoint(0, {1, 1, 1}, 0);
    f.db.Put("default::countingPoints::1", std::string(12, '\0'));
    f.PutPoint(2, {2, 2, 2}, 4);
    f.db.Put("default::proofSession", std::string(10, '\0'));
    EXPECT_NO_THROW(f.store.InjectDB(f.db));
    EXPECT_EQ(IDs(f.store.GetCountPointList()), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(f.store.GetTotalCount(), 2);

    // The damaged record keeps its key; the next point takes a fresh one.
    f.db.Put("default::countingPoints::7", std::string(3, '\0'));
    f.store.InjectDB(f.db);
    f.store.InsertPoint({0, 0, 0}, 1);
    EXPECT_EQ(f.store.GetCountPointList().back().uniqueID, 8u);
    EXPECT_EQ(f.Stored(0).position, glm::vec3(1, 1, 1));
}

TEST(CountingPointManager, ErasingRemovesByIDFromTheStoredPointsClass)
{
    CountStoreFixture f;
    f.PutPoint(0, {1, 1, 1}, 0);
    f.PutPoint(1, {2, 2, 2}, 4);
    f.store.InjectDB(f.db);

    // The empty answer of a nearest-point query is ignored.
    const CountingPointManager::ColorPoint none = CountingPointManager().GetNearestPoint({0, 0, 0});
    EXPECT_EQ(none.color, 9);
    EXPECT_EQ(none.uniqueID, std::numeric_limits<uint32_t>::max());
    f.store.ErasePoint(none);
    EXPECT_EQ(f.store.GetTotalCount(), 2);

    // The caller's class is stale: the point itself leaves its own class.
    f.store.ErasePoint({{0, 0, 0}, 0, 1});
    EXPECT_EQ(IDs(f.store.GetCountPointList()), (std::vector<uint32_t>{0}));
    EXPECT_EQ(f.store.GetCountMap()[4], 0);
    EXPECT_EQ(f.store.GetCountMap()[0], 1);
    EXPECT_FALSE(f.db.Get("default::countingPoints::1", nullptr));
    // An id that no point has changes nothing.
    f.store.ErasePoint({{0, 0, 0}, 0, 5});
    EXPECT_EQ(f.store.GetTotalCount(), 1);
}

TEST(CountingPointManager, EraseAllRestartsTheIDs)
{
    CountStoreFixture f;
    f.PutPoint(3, {1, 1, 1}, 0);
    f.db.Put("other::countingPoints::3", "kept");
    StoreSession(f.db, 1.0f);
    f.store.InjectDB(f.db);
    EXPECT_TRUE(f.store.EraseAllPoints());
    EXPECT_EQ(f.store.GetTotalCount(), 0);
    EXPECT_EQ(f.store.GetCountMap()[0], 0);
    EXPECT_FALSE(f.db.Get("default::countingPoints::3", nullptr));
    EXPECT_TRUE(f.db.Get("other::countingPoints::3", nullptr));

    f.store.InsertPoint({0, 0, 0}, 1);
    EXPECT_EQ(f.store.GetCountPointList()[0].uniqueID, 0u);
    EXPECT_EQ(f.StoredNextID(), 1);
}

TEST(CountingPointManager, TheNearestPointIsTheFirstOfEquallyNearOnes)
{
    CountStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.InsertPoint({1, 0, 0}, 0);
    f.store.InsertPoint({-1, 0, 0}, 1);
    f.store.InsertPoint({0, 3, 0}, 2);
    EXPECT_EQ(f.store.GetNearestPoint({0, 0, 0}).uniqueID, 0u);
    EXPECT_EQ(f.store.GetNearestPoint({0, 2, 0}).color, 2);
}
