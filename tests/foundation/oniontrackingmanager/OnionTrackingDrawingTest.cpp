#include "SeriesStoreFixture.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"

#include <string>
#include <vector>

using ZvTest::FakeOnionHost;
using ZvTest::SeriesStoreFixture;

namespace
{
using PositionMap = std::map<int, glm::vec3>;

struct DrawFixture : SeriesStoreFixture
{
    FakeOnionHost host;
    GeometryRenderer renderer{0};

    DrawFixture()
    {
        store.InjectCore(&host);
        store.InjectDB(db);
    }

    // A stored series in voxels of (2, 2, 4), loaded so that positions are doubled in x and y.
    void Load(int id, glm::ivec3 color, PositionMap voxels)
    {
        Store("multiTracking::" + std::to_string(id), Make(color, std::move(voxels)));
        store.InjectDB(db);
    }

    void Draw(int frame)
    {
        renderer.Clear(false);
        store.Update(frame, glm::vec3(0, 0, 0.015f), &renderer, nullptr);
    }

    InteractiveObjectPtr Handle(int id) const { return store.GetMultiTrackingPoints().at(id).m_grabHandle; }
};

glm::vec3 Position(const GeometryVertex& v)
{
    return {v.x, v.y, v.z};
}

glm::ivec4 Colour(const GeometryVertex& v)
{
    return {v.r, v.g, v.b, v.a};
}

// Renders the text as nothing but remembers what was asked.
struct CountingLabels : ILabelTextureFactory
{
    std::vector<std::string> texts;
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4&, const glm::vec4&, int32_t,
                                                 glm::ivec2&, bool) override
    {
        texts.push_back(text);
        return nullptr;
    }
};
} // namespace

TEST(OnionTrackingDrawing, AFrameWithoutAPointShowsTheLatestEarlierOneDimmedWithAnEmptySegment)
{
    DrawFixture f;
    f.Load(1, {100, 50, 255}, {{2, {1, 0, 0}}, {5, {2, 0, 0}}});

    f.Draw(3);
    const std::vector<GeometryVertex>& v = f.renderer.GetVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Position(v[0]), glm::vec3(2, 0, 0));
    EXPECT_EQ(Colour(v[0]), glm::ivec4(100, 50, 255, 0));
    EXPECT_EQ(Position(v[1]), glm::vec3(2, 0, 0));
    EXPECT_EQ(Colour(v[1]), glm::ivec4(100, 50, 255, 40));
    EXPECT_FLOAT_EQ(v[1].size, 0.0006f);
    EXPECT_EQ(Position(v[2]), glm::vec3(2, 0, 0));
    EXPECT_EQ(Colour(v[2]), glm::ivec4(20, 10, 51, 255));
    EXPECT_FLOAT_EQ(v[2].size, 0.003f);
    EXPECT_EQ(f.renderer.GetLineIndices().size(), 2u);

    // At its own frame the point is in full colour and the segment runs from the previous one.
    f.Draw(5);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Position(v[0]), glm::vec3(2, 0, 0));
    EXPECT_EQ(Position(v[1]), glm::vec3(4, 0, 0));
    EXPECT_EQ(Colour(v[2]), glm::ivec4(100, 50, 255, 255));

    // Before the first frame: the first position, dimmed, and no segment.
    f.Draw(0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(Position(v[0]), glm::vec3(2, 0, 0));
    EXPECT_EQ(Colour(v[0]), glm::ivec4(20, 10, 51, 255));
}

TEST(OnionTrackingDrawing, TrailsRunThroughEveryEarlierFrameBackToTheFirst)
{
    DrawFixture f;
    ConfigManager::SetBoolVariable("showOnionTrails", true);
    f.Load(1, {0, 255, 0}, {{1, {1, 0, 0}}, {3, {2, 0, 0}}, {7, {3, 0, 0}}});

    // Segment (2 vertices) and point (1), then the trail.
    f.Draw(7);
    const std::vector<GeometryVertex>& v = f.renderer.GetVertices();
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(Position(v[3]), glm::vec3(4, 0, 0));
    EXPECT_EQ(Position(v[4]), glm::vec3(2, 0, 0));
    EXPECT_EQ(Colour(v[4]), glm::ivec4(0, 255, 0, 100));
    EXPECT_FLOAT_EQ(v[4].size, 0.00025f);
    EXPECT_EQ(f.renderer.GetLineIndices().size(), 4u);

    f.Draw(3);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(Position(v[3]), glm::vec3(2, 0, 0));
    // The lone trail vertex makes no segment.
    EXPECT_EQ(f.renderer.GetLineIndices().size(), 2u);
    ConfigManager::SetBoolVariable("showOnionTrails", false);
}

TEST(OnionTrackingDrawing, HandlesArePlacedOnceAndFollowTheFrameNotEveryUpdate)
{
    DrawFixture f;
    f.Load(1, {255, 0, 0}, {{2, {1, 0, 0}}, {6, {2, 0, 0}}});
    f.Load(2, {255, 0, 0}, {{1, {1, 1, 1}}});

    // A loaded handle goes to the first frame at or after the current one, or,
    // when there is none, to the current position.
    f.Draw(3);
    EXPECT_EQ(f.Handle(1)->GetPosition(), glm::vec3(2, 0, 0));
    EXPECT_EQ(f.Handle(2)->GetPosition(), glm::vec3(2, 2, 4));

    f.Handle(1)->m_position = glm::vec3(9, 9, 9);
    f.Draw(3);
    EXPECT_EQ(f.Handle(1)->GetPosition(), glm::vec3(9, 9, 9));
    f.Draw(6);
    EXPECT_EQ(f.Handle(1)->GetPosition(), glm::vec3(4, 0, 0));

    // A grabbed handle writes its position into the current frame, stored in voxels.
    f.Handle(1)->m_grabbed = true;
    f.Handle(1)->m_position = glm::vec3(4, 4, 4);
    f.Draw(4);
    EXPECT_EQ(f.store.GetMultiTrackingPoints().at(1).m_framePositions.at(4), glm::vec3(4, 4, 4));
    EXPECT_EQ(f.Stored(1).m_framePositions.at(4), glm::vec3(2, 2, 1));
}

TEST(OnionTrackingDrawing, SeriesNumbersAreRenderedOnceAndStandAboveTheirPoints)
{
    DrawFixture f;
    ConfigManager::SetBoolVariable("showOnionSeriesNumbers", true);
    f.Load(12, {255, 0, 0}, {{0, {1, 1, 1}}});
    CountingLabels labels;

    for (int i = 0; i < 2; ++i)
    {
        f.renderer.Clear(false);
        f.store.Update(0, glm::vec3(0, 0, 0.015f), &f.renderer, &labels);
    }
    EXPECT_EQ(labels.texts, std::vector<std::string>{"12"});
    const std::vector<GeometryVertex>& v = f.renderer.GetVertices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(Position(v[1]), glm::vec3(2, 2, 4.015f));
    EXPECT_EQ(f.renderer.GetBillboards().size(), 1u);
    ConfigManager::SetBoolVariable("showOnionSeriesNumbers", false);
}
