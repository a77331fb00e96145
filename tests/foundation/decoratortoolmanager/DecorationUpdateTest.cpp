#include "DecorationStoreFixture.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

using ZvTest::DecorationStoreFixture;
using ZvTest::Ids;
using Arrow = DecoratorToolManager::Arrow;
using Box = DecoratorToolManager::Box;

namespace
{
constexpr int kArrowSlot = 9;
constexpr int kBoxSlot = 10;

Arrow SharedArrow(int32_t id, glm::vec3 a, glm::vec3 b, glm::ivec4 color = {1, 2, 3, 4})
{
    Arrow arrow;
    arrow.a = glm::vec4(a, 1.0f);
    arrow.b = glm::vec4(b, 1.0f);
    arrow.threshold_along = {0.0f, 1.0f};
    arrow.color = color;
    arrow.length = glm::distance(a, b);
    arrow.bRadius = 0.1f;
    arrow.id = id;
    return arrow;
}

// The store with two arrows (ids 0 and 1) and one box.
struct TakeOverFixture : DecorationStoreFixture
{
    TakeOverFixture()
    {
        store.InjectDB(db);
        store.PushArrow({0, 0, 0, 1}, {1, 0, 0, 1}, 0.1f, {1, 2, 3, 4});
        store.PushArrow({0, 1, 0, 1}, {1, 1, 0, 1}, 0.1f, {1, 2, 3, 4});
        store.PushBox({0, 0, 0, 1}, {1, 1, 1, 1}, 0.1f, {1, 2, 3, 4});
        // Both items carry nothing yet (not even a count).
        const char none = 0;
        host.world.m_dynamicState.SetEntryBytes(kArrowSlot, &none, 0);
        host.world.m_dynamicState.SetEntryBytes(kBoxSlot, &none, 0);
    }

    void Share(const std::vector<Arrow>& arrows)
    {
        host.world.m_dynamicState.SetEntry(kArrowSlot, arrows);
        host.world.m_hasChanged = true;
    }

    GeometryRenderer renderer{10};
};
} // namespace

TEST(DecorationSelection, ArrowsAreTouchedAlongTheirShaftOnly)
{
    DecorationStoreFixture f;
    f.store.PushArrow({0, 0, 0, 1}, {10, 0, 0, 1}, 1.0f, {1, 1, 1, 1});
    f.store.PushArrow({5, 5, 5, 1}, {5, 5, 5, 1}, 100.0f, {1, 1, 1, 1}); // tip on tail
    struct Case
    {
        glm::vec4 point;
        bool selects;
    };
    for (const Case& c : std::vector<Case>{{{5, 0.5f, 0, 1}, true},
                                           {{0, 0, 0, 1}, true},
                                           {{10, 1, 0, 1}, true},
                                           {{5, 1.01f, 0, 1}, false},
                                           {{-0.01f, 0, 0, 1}, false},
                                           {{10.01f, 0, 0, 1}, false},
                                           {{5, 5, 5, 1}, false}})
    {
        f.store.UnselectAll();
        f.store.SelectArrow(c.point);
        const auto arrows = f.store.GetArrowContainer();
        EXPECT_EQ(arrows[0].isSelected, c.selects) << c.point.x << " " << c.point.y;
        EXPECT_FALSE(arrows[1].isSelected);
    }
}

TEST(DecorationSelection, BoxesContainTheirFacesAndUpdateEndsEverySelection)
{
    DecorationStoreFixture f;
    f.store.PushBox({1, 5, 2, 1}, {3, 0, 4, 1}, 0.1f, {1, 1, 1, 1});
    f.store.PushArrow({0, 0, 0, 1}, {1, 0, 0, 1}, 0.5f, {1, 1, 1, 1});
    f.store.SelectBox({3, 2, 3, 1}); // on the face x = 3
    EXPECT_TRUE(f.store.GetBoxContainer()[0].isSelected);
    f.store.UnselectAll();
    f.store.SelectBox({3.01f, 2, 3, 1});
    EXPECT_FALSE(f.store.GetBoxContainer()[0].isSelected);

    // The selection is drawn highlighted once, then it is gone, also while hidden.
    f.store.SelectBox({2, 2, 3, 1});
    f.store.SelectArrow({0.5f, 0, 0, 1});
    GeometryRenderer renderer(10);
    f.store.Update(&renderer, nullptr, 0.016f);
    const GeometryVertex& tip = renderer.GetVertices().at(0);
    EXPECT_EQ(glm::ivec4(tip.r, tip.g, tip.b, tip.a), glm::ivec4(255));
    EXPECT_FALSE(f.store.GetArrowContainer()[0].isSelected);
    EXPECT_FALSE(f.store.GetBoxContainer()[0].isSelected);

    f.store.SetIsShowingDecorations(false);
    f.store.SelectBox({2, 2, 3, 1});
    renderer.Clear(false);
    f.store.Update(&renderer, nullptr, 0.016f);
    EXPECT_TRUE(renderer.GetVertices().empty());
    EXPECT_FALSE(f.store.GetBoxContainer()[0].isSelected);
}

TEST(DecorationDrawing, ArrowIsAConeAndAShaftAndBoxIsAWireBox)
{
    DecorationStoreFixture f;
    f.store.PushArrow({0, 0, 0, 1}, {3, 0, 0, 1}, 0.2f, {10, 20, 30, 40});
    f.store.PushBox({0, 0, 0, 1}, {1, 1, 1, 1}, 0.4f, {50, 60, 70, 80});
    GeometryRenderer renderer(10);
    f.store.Update(&renderer, nullptr, 0.016f);

    const auto& v = renderer.GetVertices();
    ASSERT_EQ(v.size(), 4u + 16u);
    EXPECT_EQ(renderer.GetCylinderIndices(), (std::vector<uint32_t>{0, 1, 1, 2, 2, 3}));
    EXPECT_FLOAT_EQ(v[0].size, 0.001f);
    EXPECT_FLOAT_EQ(v[1].x, 0.99f);
    EXPECT_FLOAT_EQ(v[1].size, 0.35f);
    EXPECT_FLOAT_EQ(v[2].size, 0.2f);
    EXPECT_FLOAT_EQ(v[3].x, 3.0f);
    EXPECT_EQ(v[3].r, 10);
    // The box: one strip of ten and three single edges, half the edge radius thick.
    EXPECT_EQ(renderer.GetLineIndices().size(), 2u * 12u);
    EXPECT_FLOAT_EQ(v[4].size, 0.2f);
    EXPECT_EQ(v[4].r, 50);
}

TEST(DecorationTakeOver, ListsFollowTheWorldStateWhenTheyDiffer)
{
    struct Case
    {
        const char* name;
        std::vector<Arrow> shared;
        std::vector<int32_t> expected;
    };
    const glm::ivec4 colour(1, 2, 3, 4);
    const std::vector<Case> cases = {
        {"count differs", {SharedArrow(7, {0, 0, 0}, {1, 0, 0}, colour)}, {7}},
        {"last differs", {SharedArrow(7, {0, 0, 0}, {1, 0, 0}), SharedArrow(8, {0, 1, 0}, {2, 1, 0})}, {7, 8}},
        {"last colour differs",
         {SharedArrow(7, {0, 0, 0}, {1, 0, 0}), SharedArrow(8, {0, 1, 0}, {1, 1, 0}, {9, 9, 9, 9})},
         {7, 8}},
        {"only the first differs", {SharedArrow(7, {5, 5, 5}, {6, 6, 6}), SharedArrow(8, {0, 1, 0}, {1, 1, 0})},
         {0, 1}},
        {"explicit empty list", {}, {}},
    };
    for (const Case& c : cases)
    {
        TakeOverFixture f;
        f.Share(c.shared);
        f.store.Update(&f.renderer, nullptr, 0.016f);
        EXPECT_EQ(Ids(f.store.GetArrowContainer()), c.expected) << c.name;
        // The box slot holds nothing: the boxes stay.
        EXPECT_EQ(f.store.GetBoxContainer().size(), 1u) << c.name;
    }
}

TEST(DecorationTakeOver, NothingChangesWithoutNewsOrOnDamagedNews)
{
    TakeOverFixture f;
    // Not flagged as changed.
    f.host.world.m_dynamicState.SetEntry(kArrowSlot, std::vector<Arrow>{});
    f.store.Update(&f.renderer, nullptr, 0.016f);
    EXPECT_EQ(f.store.GetArrowContainer().size(), 2u);

    // A count the bytes cannot hold, and a count that runs into the next slot.
    const std::vector<Box> boxes(2);
    TQ::FileHandle file = StateSync::DynamicStateBlock::NewBuffer();
    TQSerialisation::Serialise(file, std::vector<Arrow>{SharedArrow(7, {0, 0, 0}, {1, 0, 0})});
    std::string bytes(file.GetPointerConst(), file.GetSize());
    for (const int32_t count : {5, 2})
    {
        bytes[0] = char(count);
        f.host.world.m_dynamicState.SetEntryBytes(kArrowSlot, bytes.data(), bytes.size());
        f.host.world.m_dynamicState.SetEntry(kBoxSlot + 1, std::string(200, 'x'));
        f.host.world.m_hasChanged = true;
        f.store.Update(&f.renderer, nullptr, 0.016f);
        EXPECT_EQ(Ids(f.store.GetArrowContainer()), (std::vector<int32_t>{0, 1})) << count;
    }

    // Boxes follow the same way.
    f.host.world.m_dynamicState.SetEntry(kBoxSlot, boxes);
    f.store.Update(&f.renderer, nullptr, 0.016f);
    EXPECT_EQ(f.store.GetBoxContainer().size(), 2u);
    // Nothing taken over is written or counted.
    EXPECT_EQ(f.db.GetInt("m_next_box_id", -1), 1);
}
