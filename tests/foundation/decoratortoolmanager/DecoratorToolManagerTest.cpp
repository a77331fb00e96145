#include "DecorationStoreFixture.h"

#include "projectfileio/metadata/DBValueCodec.h"
#include "support/LittleEndianText.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using ZvTest::DecorationStoreFixture;
using ZvTest::Ids;
using ZvTest::Le32;
using Arrow = DecoratorToolManager::Arrow;
using Box = DecoratorToolManager::Box;

namespace
{
float FloatAt(const std::string& bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

int32_t IntAt(const std::string& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

Arrow MakeArrow(int32_t id, glm::vec3 a, glm::vec3 b)
{
    Arrow arrow;
    arrow.a = glm::vec4(a, 1.0f);
    arrow.b = glm::vec4(b, 1.0f);
    arrow.threshold_along = {0.0f, 1.0f};
    arrow.color = {1, 2, 3, 4};
    arrow.alternativeColor = glm::ivec4(255);
    arrow.length = glm::distance(a, b);
    arrow.aRadius = 0.001f;
    arrow.bRadius = 0.5f;
    arrow.id = id;
    return arrow;
}

Box MakeBox(int32_t id, glm::vec3 min, glm::vec3 max)
{
    Box box;
    box.min = glm::vec4(min, 1.0f);
    box.max = glm::vec4(max, 1.0f);
    box.color = {5, 6, 7, 8};
    box.alternativeColor = glm::ivec4(255);
    box.edgeRadius = 0.25f;
    box.id = id;
    return box;
}
} // namespace

TEST(DecorationRecords, NewArrowAndBoxAreStoredInVoxels)
{
    DecorationStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2.0f));
    f.store.InjectDB(f.db);
    f.store.PushArrow({0, 0, 0, 1}, {3, 4, 0, 1}, 0.1f, {9, 8, 7, 6});

    const Arrow arrow = f.store.GetArrowContainer().at(0);
    EXPECT_FLOAT_EQ(arrow.length, 5.0f);
    EXPECT_FLOAT_EQ(arrow.aRadius, 0.001f);
    EXPECT_EQ(arrow.threshold_along, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(arrow.alternativeColor, glm::ivec4(255));
    EXPECT_EQ(arrow.b, glm::vec4(3, 4, 0, 1));
    EXPECT_EQ(arrow.id, 0);

    const std::string stored = f.Raw("default::arrowDecorations::0");
    ASSERT_EQ(stored.size(), 88u);
    EXPECT_EQ(FloatAt(stored, 0), 0.0f);
    EXPECT_EQ(FloatAt(stored, 12), 1.0f);
    EXPECT_EQ(FloatAt(stored, 16), 1.5f);
    EXPECT_EQ(FloatAt(stored, 20), 2.0f);
    EXPECT_EQ(FloatAt(stored, 24), 0.0f);
    EXPECT_EQ(FloatAt(stored, 28), 1.0f);
    EXPECT_EQ(IntAt(stored, 40), 9);
    EXPECT_EQ(IntAt(stored, 56), 255);
    EXPECT_FLOAT_EQ(FloatAt(stored, 72), 2.5f);
    EXPECT_FLOAT_EQ(FloatAt(stored, 80), 0.1f);
    EXPECT_EQ(IntAt(stored, 84), 0);
    EXPECT_EQ(f.Raw("default::m_arrow_count"), Le32(1));
    EXPECT_EQ(f.Raw("default::m_next_arrow_id"), Le32(1));

    // Corners in any order make the same box.
    f.store.PushBox({1, 5, 2, 1}, {3, 0, 4, 1}, 0.2f, {1, 1, 1, 1});
    f.store.PushBox({3, 0, 4, 1}, {1, 5, 2, 1}, 0.2f, {1, 1, 1, 1});
    const auto boxes = f.store.GetBoxContainer();
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes)
    {
        EXPECT_EQ(box.min, glm::vec4(1, 0, 2, 1));
        EXPECT_EQ(box.max, glm::vec4(3, 5, 4, 1));
    }
    const std::string storedBox = f.Raw("default::boxDecorations::1");
    ASSERT_EQ(storedBox.size(), 72u);
    EXPECT_EQ(FloatAt(storedBox, 0), 0.5f);
    EXPECT_EQ(FloatAt(storedBox, 4), 0.0f);
    EXPECT_EQ(FloatAt(storedBox, 8), 1.0f);
    EXPECT_EQ(FloatAt(storedBox, 12), 1.0f);
    EXPECT_EQ(FloatAt(storedBox, 16), 1.5f);
    EXPECT_FLOAT_EQ(FloatAt(storedBox, 64), 0.2f);
    EXPECT_EQ(IntAt(storedBox, 68), 1);
    EXPECT_EQ(f.Raw("default::m_box_count"), Le32(2));

    // Every change hands the whole list of its kind to the session.
    ASSERT_EQ(f.host.sharing.arrows.size(), 1u);
    EXPECT_EQ(Ids(f.host.sharing.arrows[0]), std::vector<int32_t>{0});
    ASSERT_EQ(f.host.sharing.boxes.size(), 2u);
    EXPECT_EQ(f.host.sharing.boxes[1].size(), 2u);
}

TEST(DecorationStore, LoadsInKeyOrderInProjectUnits)
{
    DecorationStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2.0f, 1.0f, 1.0f));
    f.db.Write("default::arrowDecorations::2", MakeArrow(2, {1, 0, 0}, {1, 3, 0}));
    f.db.Write("default::arrowDecorations::10", MakeArrow(10, {0, 0, 0}, {2, 0, 0}));
    f.db.Write("default::boxDecorations::4", MakeBox(4, {1, 1, 1}, {2, 2, 2}));
    f.db.PutInt("m_next_arrow_id", 11);
    f.store.InjectDB(f.db);

    const auto arrows = f.store.GetArrowContainer();
    EXPECT_EQ(Ids(arrows), (std::vector<int32_t>{10, 2}));
    EXPECT_EQ(arrows[0].b, glm::vec4(4, 0, 0, 1));
    EXPECT_FLOAT_EQ(arrows[0].length, 4.0f);
    EXPECT_FALSE(arrows[0].isSelected);
    const auto boxes = f.store.GetBoxContainer();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].min, glm::vec4(2, 1, 1, 1));
    EXPECT_EQ(boxes[0].max, glm::vec4(4, 2, 2, 1));
    // Loading publishes nothing; the stored counter names the next id.
    EXPECT_TRUE(f.host.sharing.arrows.empty());
    f.store.PushArrow({0, 0, 0, 1}, {1, 0, 0, 1}, 0.1f, {1, 1, 1, 1});
    EXPECT_EQ(f.store.GetArrowContainer().back().id, 11);
}

TEST(DecorationStore, OlderRecordsAreMovedToVoxelKeysEvenInDemoMode)
{
    DecorationStoreFixture f;
    ConfigManager::SetBoolVariable("demoMode", true);
    f.db.Write("voxelSize", glm::vec3(2.0f));
    f.db.Write("default::arrows::5", MakeArrow(5, {2, 2, 2}, {4, 2, 2}));
    f.db.Write("default::boxes::0", MakeBox(3, {2, 4, 6}, {8, 8, 8}));
    f.db.Put("default::boxes::1", "short");
    f.store.InjectDB(f.db);

    EXPECT_FALSE(f.Has("default::arrows::5"));
    EXPECT_FALSE(f.Has("default::boxes::0"));
    // A damaged older record is left where it is.
    EXPECT_EQ(f.Raw("default::boxes::1"), "short");
    const Arrow migrated = f.db.Read("default::arrowDecorations::5", Arrow{});
    EXPECT_EQ(migrated.a, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(migrated.b, glm::vec4(2, 1, 1, 1));
    const Box migratedBox = f.db.Read("default::boxDecorations::3", Box{});
    EXPECT_EQ(migratedBox.min, glm::vec4(1, 2, 3, 1));

    // In memory they are where they were.
    ASSERT_EQ(f.store.GetArrowContainer().size(), 1u);
    EXPECT_EQ(f.store.GetArrowContainer()[0].b, glm::vec4(4, 2, 2, 1));
    ASSERT_EQ(f.store.GetBoxContainer().size(), 1u);
    EXPECT_EQ(f.store.GetBoxContainer()[0].max, glm::vec4(8, 8, 8, 1));
}

TEST(DecorationStore, DemoModeAndAnActiveClientWriteNothingButStillShare)
{
    for (const bool demo : {true, false})
    {
        DecorationStoreFixture f;
        f.db.Write("default::arrowDecorations::0", MakeArrow(0, {0, 0, 0}, {1, 0, 0}));
        f.db.PutInt("m_next_arrow_id", 1);
        f.store.InjectDB(f.db);
        ConfigManager::SetBoolVariable("demoMode", demo);
        f.host.clientActive = !demo;
        const auto before = f.Snapshot();

        f.store.PushArrow({0, 0, 0, 1}, {0, 2, 0, 1}, 0.1f, {1, 1, 1, 1});
        f.store.PushBox({0, 0, 0, 1}, {1, 1, 1, 1}, 0.1f, {1, 1, 1, 1});
        f.store.SelectArrow({0.5f, 0, 0, 1});
        f.store.DeleteSelectedArrows();
        EXPECT_TRUE(f.store.ClearBoxes());

        EXPECT_EQ(f.Snapshot(), before) << (demo ? "demo mode" : "client active");
        ASSERT_EQ(f.host.sharing.arrows.size(), 2u);
        EXPECT_EQ(Ids(f.host.sharing.arrows.back()), std::vector<int32_t>{1});
        ASSERT_EQ(f.host.sharing.boxes.size(), 2u);
        EXPECT_TRUE(f.host.sharing.boxes.back().empty());
    }
}

TEST(DecorationStore, DeletingAndClearingKeepTheCountersRight)
{
    DecorationStoreFixture f;
    f.store.InjectDB(f.db);

    // Nothing selected: the counters are still written and the list handed over.
    f.store.DeleteSelectedArrows();
    EXPECT_EQ(f.Raw("default::m_arrow_count"), Le32(0));
    EXPECT_EQ(f.host.sharing.arrows.size(), 1u);

    for (int i = 0; i < 3; ++i)
        f.store.PushArrow({0, 0, float(i), 1}, {1, 0, float(i), 1}, 0.1f, {1, 1, 1, 1});
    f.store.SelectArrow({0.5f, 0, 1, 1});
    f.store.DeleteSelectedArrows();
    EXPECT_EQ(Ids(f.store.GetArrowContainer()), (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(f.Has("default::arrowDecorations::1"));
    EXPECT_EQ(f.Raw("default::m_arrow_count"), Le32(2));
    EXPECT_EQ(f.Raw("default::m_next_arrow_id"), Le32(3));

    EXPECT_TRUE(f.store.ClearArrows());
    EXPECT_TRUE(f.store.GetArrowContainer().empty());
    EXPECT_FALSE(f.Has("default::arrowDecorations::0"));
    EXPECT_FALSE(f.Has("default::arrowDecorations::2"));
    f.store.PushArrow({0, 0, 0, 1}, {1, 0, 0, 1}, 0.1f, {1, 1, 1, 1});
    EXPECT_EQ(f.store.GetArrowContainer()[0].id, 0);
    EXPECT_EQ(f.Raw("default::m_next_arrow_id"), Le32(1));
}

TEST(DecorationStore, DamagedRecordIsSkippedAndItsIdNotReused)
{
    DecorationStoreFixture f;
    f.db.Write("default::arrowDecorations::0", MakeArrow(0, {0, 0, 0}, {1, 0, 0}));
    const std::string truncated = ProjectIO::DBValueCodec::Encode(MakeArrow(1, {0, 0, 0}, {0, 1, 0})).substr(0, 40);
    f.db.Put("default::arrowDecorations::1", truncated);
    f.db.Write("default::boxDecorations::0", MakeBox(0, {0, 0, 0}, {1, 1, 1}));
    f.db.PutInt("m_arrow_count", 2);
    f.db.PutInt("m_next_arrow_id", 2);
    f.store.InjectDB(f.db);

    EXPECT_EQ(Ids(f.store.GetArrowContainer()), std::vector<int32_t>{0});
    EXPECT_EQ(f.store.GetBoxContainer().size(), 1u);
    f.store.PushArrow({0, 0, 0, 1}, {1, 0, 0, 1}, 0.1f, {1, 1, 1, 1});
    EXPECT_EQ(f.store.GetArrowContainer().back().id, 2);
    EXPECT_EQ(f.Raw("default::arrowDecorations::1"), truncated);
}

TEST(DecorationStore, ReopenedProjectShowsWhatWasStored)
{
    DecorationStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(0.5f, 2.0f, 4.0f));
    f.store.InjectDB(f.db);
    f.store.PushArrow({1, 2, 3, 1}, {4, 6, 3, 1}, 0.5f, {10, 20, 30, 40});
    f.store.PushArrow({0, 0, 0, 1}, {0, 0, 8, 1}, 0.5f, {1, 1, 1, 1});
    f.store.PushArrow({-1, -2, -4, 1}, {1, 2, 4, 1}, 0.25f, {5, 5, 5, 5});
    f.store.SelectArrow({0, 0, 4, 1});
    f.store.DeleteSelectedArrows();
    f.store.PushBox({0, 0, 0, 1}, {1, 1, 1, 1}, 0.1f, {1, 1, 1, 1});
    f.store.ClearBoxes();
    f.store.PushBox({2, 4, 8, 1}, {-2, -4, -8, 1}, 0.3f, {7, 7, 7, 7});

    DecoratorToolManager reopened;
    reopened.InjectDB(f.db);
    const auto expected = f.store.GetArrowContainer();
    const auto arrows = reopened.GetArrowContainer();
    ASSERT_EQ(Ids(arrows), (std::vector<int32_t>{0, 2}));
    for (size_t i = 0; i < arrows.size(); ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(arrows[i].a[c], expected[i].a[c], 1e-5f);
            EXPECT_NEAR(arrows[i].b[c], expected[i].b[c], 1e-5f);
        }
        EXPECT_NEAR(arrows[i].length, expected[i].length, 1e-5f);
        EXPECT_EQ(arrows[i].color, expected[i].color);
        EXPECT_EQ(arrows[i].bRadius, expected[i].bRadius);
    }
    const auto boxes = reopened.GetBoxContainer();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].id, 0);
    EXPECT_EQ(boxes[0].min, glm::vec4(-2, -4, -8, 1));
    EXPECT_EQ(boxes[0].max, glm::vec4(2, 4, 8, 1));
    // The next ids continue where the first store stopped.
    reopened.PushArrow({0, 0, 0, 1}, {1, 0, 0, 1}, 0.1f, {1, 1, 1, 1});
    EXPECT_EQ(reopened.GetArrowContainer().back().id, 3);
}
