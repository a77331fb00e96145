#include "LabelStoreFixture.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZvTest::LabelStoreFixture;
using PlacedLabelInfo = LabelManager::PlacedLabelInfo;

namespace
{
const std::string kNucleusKey = "default::labelInstancesScaled::Nucleus10.000000_20.000000_30.000000_scale:0.000750";

std::string LegacyRecord(glm::vec3 voxel, const std::string& text)
{
    return ProjectIO::DBValueCodec::Encode(voxel) + ProjectIO::DBValueCodec::Encode(text);
}

PlacedLabelInfo Label(glm::vec3 position, const std::string& text, float scale)
{
    PlacedLabelInfo label;
    label.position = position;
    label.text = text;
    label.value = scale;
    return label;
}
} // namespace

TEST(LabelManagerTest, AnInstanceIsStoredInVoxelsUnderItsKeyAndComesBackInProjectUnits)
{
    LabelStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(0.5f, 1.0f, 2.0f));
    f.CreateLabels({"Nucleus"});
    f.store.InjectDB(f.db);

    f.store.AddInstance(0, {5.0f, 20.0f, 60.0f}, 0.00075f);

    PlacedLabelInfo stored = f.db.Read(kNucleusKey, PlacedLabelInfo());
    EXPECT_EQ(stored.position, glm::vec3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(stored.text, "Nucleus");
    EXPECT_FLOAT_EQ(stored.value, 0.00075f);
    ASSERT_EQ(f.host.sharing.shared.size(), 1u);
    EXPECT_EQ(f.host.sharing.shared[0][0].position, glm::vec3(5.0f, 20.0f, 60.0f));
    EXPECT_EQ(f.host.keyFrameRefreshes, 1);

    LabelManager reopened;
    reopened.InjectDB(f.db);
    ASSERT_EQ(reopened.GetInstances().size(), 1u);
    EXPECT_EQ(reopened.GetInstances()[0].position, glm::vec3(5.0f, 20.0f, 60.0f));
}

TEST(LabelManagerTest, LoadingMigratesOlderInstancesAndDropsThoseOfTextsThatAreNoLabels)
{
    LabelStoreFixture f;
    f.CreateLabels({"Nucleus", "Two<n>lines\r"});
    f.db.Put("default::labelInstances::Nucleus1.000000_2.000000_3.000000", LegacyRecord({1, 2, 3}, "Nucleus"));
    f.db.Put("default::labelInstances::Gone4.000000_5.000000_6.000000", LegacyRecord({4, 5, 6}, "Gone"));
    f.db.Write("default::labelInstancesScaled::Gone1.000000_1.000000_1.000000_scale:0.001000",
               Label({1, 1, 1}, "Gone", 0.001f));

    f.store.InjectDB(f.db);

    EXPECT_EQ(f.store.GetLabelTexts(), (std::vector<std::string>{"Nucleus", "Two\nlines"}));
    EXPECT_EQ(f.host.factory.texts, f.store.GetLabelTexts());
    ASSERT_EQ(f.store.GetInstances().size(), 1u);
    EXPECT_EQ(f.store.GetInstances()[0].text, "Nucleus");
    EXPECT_FLOAT_EQ(f.store.GetInstances()[0].value, 0.0005f);
    EXPECT_TRUE(f.Has("default::labelInstancesScaled::Nucleus1.000000_2.000000_3.000000_scale:0.000500"));
    for (const char* gone : {"default::labelInstances::Nucleus1.000000_2.000000_3.000000",
                                    "default::labelInstances::Gone4.000000_5.000000_6.000000",
                                    "default::labelInstancesScaled::Gone1.000000_1.000000_1.000000_scale:0.001000"})
        EXPECT_FALSE(f.Has(gone)) << gone;
}

TEST(LabelManagerTest, AShortRecordIsSkippedAndTheOthersLoad)
{
    LabelStoreFixture f;
    f.CreateLabels({"Nucleus"});
    f.db.Put("default::labels::0000-short", std::string("\x05", 1));
    f.db.Write(kNucleusKey, Label({10, 20, 30}, "Nucleus", 0.00075f));
    f.db.Put("default::labelInstancesScaled::X", std::string("\x01\x02", 2));

    ZvTest::LogCapture log;
    f.store.InjectDB(f.db);

    EXPECT_EQ(f.store.GetLabelTexts(), std::vector<std::string>{"Nucleus"});
    EXPECT_EQ(f.store.GetInstances().size(), 1u);
    EXPECT_TRUE(log.Contains("default::labels::0000-short"));
    EXPECT_TRUE(log.Contains("default::labelInstancesScaled::X"));
}

TEST(LabelManagerTest, TwoInstancesAtOnePlaceShareOneKeyAndDeletingOneRemovesTheFirst)
{
    LabelStoreFixture f;
    f.CreateLabels({"A", "B"});
    f.store.InjectDB(f.db);
    f.store.AddInstance(1, {3, 3, 3}, 0.001f);
    f.store.AddInstance(0, {1, 2, 3}, 0.001f);
    f.store.AddInstance(0, {1, 2, 3}, 0.001f);
    const std::string shared = "default::labelInstancesScaled::A1.000000_2.000000_3.000000_scale:0.001000";
    ASSERT_TRUE(f.Has(shared));

    f.store.DeleteInstanceAt(Label({1, 2, 3}, "", 0.0f));

    ASSERT_EQ(f.store.GetInstances().size(), 2u);
    EXPECT_EQ(f.store.GetInstances()[0].text, "B");
    EXPECT_EQ(f.store.GetInstances()[1].text, "A");
    EXPECT_FALSE(f.Has(shared));
    EXPECT_TRUE(f.Has("default::labelInstancesScaled::B3.000000_3.000000_3.000000_scale:0.001000"));
}

TEST(LabelManagerTest, AMoveIsStoredUnderTheNewKeyWhenCommitted)
{
    LabelStoreFixture f;
    f.CreateLabels({"Cell2"});
    f.store.InjectDB(f.db);
    f.store.AddInstance(0, {3, 0, 0}, 0.0f);
    const std::string before = "default::labelInstancesScaled::Cell23.000000_0.000000_0.000000_scale:0.000000";
    ASSERT_TRUE(f.Has(before));

    f.store.SetInstancePosition(f.store.GetInstance(0), {4, 0, 0});
    EXPECT_TRUE(f.Has(before));
    f.store.CommitInstanceMove(f.store.GetInstance(0), {3, 0, 0});

    EXPECT_FALSE(f.Has(before));
    EXPECT_TRUE(f.Has("default::labelInstancesScaled::Cell24.000000_0.000000_0.000000_scale:0.000000"));
}

TEST(LabelManagerTest, WithWritesSuspendedEditsLeaveTheDatabaseAndReopeningRestoresIt)
{
    for (const bool demoMode : {true, false})
    {
        SCOPED_TRACE(demoMode ? "demoMode" : "session");
        LabelStoreFixture f;
        f.CreateLabels({"Nucleus"});
        f.db.Write(kNucleusKey, Label({10, 20, 30}, "Nucleus", 0.00075f));
        f.store.InjectDB(f.db);
        const auto before = f.Snapshot();
        ConfigManager::SetBoolVariable("demoMode", demoMode);
        f.host.clientActive = !demoMode;

        f.store.AddInstance(0, {1, 1, 1}, 0.001f);
        f.store.SetInstancePosition(f.store.GetInstance(0), {2, 2, 2});
        f.store.CommitInstanceMove(f.store.GetInstance(0), {10, 20, 30});
        f.store.DeleteInstanceAt(f.store.GetInstances()[1]);
        f.store.ClearInstances();

        EXPECT_EQ(f.Snapshot(), before);
        EXPECT_TRUE(f.store.GetInstances().empty());
        EXPECT_FALSE(f.host.sharing.shared.empty());
        ConfigManager::SetBoolVariable("demoMode", false);
        f.host.clientActive = false;
        f.store.InjectDB(f.db);
        ASSERT_EQ(f.store.GetInstances().size(), 1u);
        EXPECT_EQ(f.store.GetInstances()[0].position, glm::vec3(10, 20, 30));
    }
}

TEST(LabelManagerTest, ClearingDeletesEveryInstanceRecordAndKeepsTheTexts)
{
    LabelStoreFixture f;
    f.CreateLabels({"A"});
    f.store.InjectDB(f.db);
    f.store.AddInstance(0, {1, 1, 1}, 0.001f);
    f.store.AddInstance(0, {2, 2, 2}, 0.001f);

    f.store.ClearInstances();

    f.store.InjectDB(f.db);
    EXPECT_TRUE(f.store.GetInstances().empty());
    EXPECT_EQ(f.store.GetLabelTexts().size(), 1u);
}

TEST(LabelManagerTest, AnIndexOutsideTheLabelsPlacesNothingAndHasNoTexture)
{
    LabelStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.AddInstance(0, {1, 1, 1}, 0.001f);
    EXPECT_TRUE(f.store.GetInstances().empty());
    EXPECT_TRUE(f.host.sharing.shared.empty());

    f.CreateLabels({"A"});
    f.store.InjectDB(f.db);
    for (const int index : {-1, 1, 7})
    {
        f.store.AddInstance(index, {1, 1, 1}, 0.001f);
        EXPECT_EQ(f.store.GetLabelTexture(index).size, glm::ivec2(0));
    }
    EXPECT_TRUE(f.store.GetInstances().empty());
}

TEST(LabelManagerTest, LabelIndexesWrapAround)
{
    LabelStoreFixture f;
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.NextLabelIndex(5), 0);
    EXPECT_EQ(f.store.PreviousLabelIndex(0), 0);

    f.CreateLabels({"a", "b", "c", "d", "e", "f"});
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.NextLabelIndex(5), 0);
    EXPECT_EQ(f.store.NextLabelIndex(2), 3);
    EXPECT_EQ(f.store.PreviousLabelIndex(0), 5);
    EXPECT_EQ(f.store.PreviousLabelIndex(3), 2);
}

TEST(LabelManagerTest, TheNearestInstanceMustBeCloserThanTheReach)
{
    LabelStoreFixture f;
    f.CreateLabels({"A"});
    f.store.InjectDB(f.db);
    UserCoordinateFrameTransformation room;
    f.store.AddInstance(0, {0, 0, 0}, 0.001f);
    ASSERT_EQ(room.TransformPointToWorld({0, 0, 0}), glm::vec3(0.0f));

    EXPECT_EQ(f.store.FindNearestInstance({0.04f, 0, 0}, room), nullptr);
    f.store.AddInstance(0, {0.03f, 0, 0}, 0.001f);
    f.store.AddInstance(0, {0.01f, 0, 0}, 0.001f);
    f.store.AddInstance(0, {0.03f, 0, 0}, 0.001f);
    EXPECT_EQ(f.store.FindNearestIndex({0.0399f, 0, 0}, room), 1);
    EXPECT_EQ(f.store.FindNearestInstance({0.0399f, 0, 0}, room), f.store.GetInstance(1));
    EXPECT_EQ(f.store.FindNearestIndex({0.012f, 0, 0}, room), 2);
}

TEST(LabelManagerTest, AListFromTheWorldStateReplacesTheInstancesAndALyingOneIsRefused)
{
    LabelStoreFixture f;
    f.CreateLabels({"A"});
    f.store.InjectDB(f.db);
    f.store.AddInstance(0, {1, 1, 1}, 0.001f);
    constexpr int kLabelSlot = 28;

    // A count far beyond the bytes, then a text length beyond them.
    const std::vector<std::string> lies = {
        ProjectIO::DBValueCodec::Encode(int32_t(1000000)),
        ProjectIO::DBValueCodec::Encode(int32_t(1)) + ProjectIO::DBValueCodec::Encode(glm::vec3(1.0f)) +
            ProjectIO::DBValueCodec::Encode(int32_t(1 << 30)) + "abc",
        // One record announced, two sent.
        ProjectIO::DBValueCodec::Encode(std::vector<PlacedLabelInfo>{Label({1, 2, 3}, "A", 1.0f)}) + "trailing",
    };
    for (const std::string& lie : lies)
    {
        ZvTest::LogCapture log;
        const uint64_t revision = f.store.GetListRevision();
        f.host.world.m_dynamicState.SetEntryBytes(kLabelSlot, lie.data(), lie.size());
        f.host.world.m_hasChanged = true;
        f.store.Update(nullptr, nullptr, nullptr);
        ASSERT_EQ(f.store.GetInstances().size(), 1u);
        EXPECT_EQ(f.store.GetInstances()[0].position, glm::vec3(1.0f));
        EXPECT_EQ(f.store.GetListRevision(), revision);
        EXPECT_TRUE(log.Contains("Shared labels"));
    }

    const std::vector<PlacedLabelInfo> peers = {Label({7, 7, 7}, "From<n>a peer", 0.002f), Label({8, 8, 8}, "A", 0.001f)};
    f.host.world.m_dynamicState.SetEntry(kLabelSlot, peers);
    const uint64_t revision = f.store.GetListRevision();
    f.store.Update(nullptr, nullptr, nullptr);
    ASSERT_EQ(f.store.GetInstances().size(), 2u);
    EXPECT_EQ(f.store.GetInstances()[0].position, glm::vec3(7.0f));
    EXPECT_NE(f.store.GetListRevision(), revision);

    // A text that came with the list is rendered once it is drawn.
    ConfigManager::SetBoolVariable("showLabels", true);
    GeometryRenderer renderer{10};
    f.host.factory.texts.clear();
    f.store.Update(nullptr, &renderer, &f.host.factory);
    EXPECT_EQ(f.host.factory.texts, std::vector<std::string>{"From\na peer"});
    EXPECT_EQ(f.store.GetLabelTexts(), (std::vector<std::string>{"A", "From\na peer"}));

    // Nothing is taken over once the flag is down.
    f.host.world.m_hasChanged = false;
    f.host.world.m_dynamicState.SetEntry(kLabelSlot, std::vector<PlacedLabelInfo>{});
    f.store.Update(nullptr, nullptr, nullptr);
    EXPECT_EQ(f.store.GetInstances().size(), 2u);
}
