#include "CountStoreFixture.h"
#include "CountingTestHost.h"

#include "projectfileio/metadata/DBValueCodec.h"

using ZvTest::CountStoreFixture;

namespace
{
struct SharedStore : CountStoreFixture
{
    ZvTest::CountingTestHost host;
    SharedStore()
    {
        store.InjectCore(&host);
        store.InjectDB(db);
        store.InsertPoint({9, 9, 9}, 0);
        store.InsertPoint({8, 8, 8}, 0);
        host.sharedChanged = true;
        host.sharedNextID = 2;
        host.sharedPoints = ProjectIO::DBValueCodec::Encode(
            std::vector<ProjectIO::ColorPoint>{{{1, 2, 3}, 5, 40}});
        host.sharedCounts = ProjectIO::DBValueCodec::Encode(std::map<int32_t, int32_t>{{5, 1}, {0, 0}});
    }
    void Frame() { store.Update(0.016f, nullptr, nullptr); }
};
} // namespace

TEST(CountingSharedState, AChangedWorldStateReplacesTheLists)
{
    SharedStore f;
    f.Frame();
    ASSERT_EQ(f.store.GetCountPointList().size(), 1u);
    EXPECT_EQ(f.store.GetCountPointList()[0].position, glm::vec3(1, 2, 3));
    EXPECT_EQ(f.store.GetCountPointList()[0].uniqueID, 40u);
    EXPECT_EQ(f.store.GetTotalCount(), 1);
    EXPECT_EQ(f.store.GetCountMap()[5], 1);
    EXPECT_EQ(f.store.GetCountMap()[0], 0);
    // Equal ids: nothing to adopt or send.
    EXPECT_TRUE(f.host.sentIDs.empty());
}

TEST(CountingSharedState, TheLargerNextIDWins)
{
    SharedStore f;
    f.host.sharedNextID = 50;
    f.Frame();
    f.store.InsertPoint({0, 0, 0}, 1);
    EXPECT_EQ(f.store.GetCountPointList().back().uniqueID, 50u);

    f.host.sharedNextID = 3;
    f.Frame();
    EXPECT_EQ(f.host.sentIDs, (std::vector<int32_t>{51}));
}

TEST(CountingSharedState, NothingIsTakenWhileTheCountIsHiddenOrUnchanged)
{
    for (bool hidden : {true, false})
    {
        SharedStore f;
        f.store.SetShowCount(!hidden);
        f.host.sharedChanged = hidden;
        f.Frame();
        EXPECT_EQ(f.store.GetTotalCount(), 2) << hidden;
    }
}

TEST(CountingSharedState, ASlotThatDoesNotHoldWhatItAnnouncesIsRefused)
{
    const std::string one = ProjectIO::DBValueCodec::Encode(std::vector<ProjectIO::ColorPoint>{{{1, 2, 3}, 5, 40}});
    std::string claimsTwo = one;
    claimsTwo[0] = 2;
    for (const std::string& bytes : {claimsTwo, one + "x", std::string("\xff\xff\xff\x7f", 4)})
    {
        SharedStore f;
        f.host.sharedPoints = bytes;
        EXPECT_NO_THROW(f.Frame());
        EXPECT_EQ(f.store.GetCountPointList().size(), 2u);
        EXPECT_EQ(f.store.GetTotalCount(), 2);
    }
}
