#include "configsettings/ConfigManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "geometryrenderer/GeometryRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Drawn
{
    std::vector<GeometryVertex> vertices;
    std::vector<uint32_t> points;
    std::vector<uint32_t> lines;
};

Drawn Draw(PointTraceManager& store, int currentFrame, int frameCount)
{
    GeometryRenderer renderer(0);
    store.Update(renderer, currentFrame, frameCount);
    return {renderer.GetVertices(), renderer.GetPointIndices(), renderer.GetLineIndices()};
}
} // namespace

TEST(PointTraceDrawing, WithoutSeveralFramesOnlyThePointsAreDrawn)
{
    ConfigManager::SetFloatVariable("radiusMultiplier", 2.0f);
    PointTraceManager store;
    store.InsertPoint(0, 20, {1, 0, 0});
    store.InsertPoint(0, 10, {0, 1, 0});
    store.InsertPoint(5, 3, {0, 0, 1});

    // A project without time points, and a volume of one.
    for (int frames : {0, 1})
    {
        const Drawn drawn = Draw(store, 0, frames);
        ASSERT_EQ(drawn.vertices.size(), 3u);
        EXPECT_EQ(drawn.points, (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_TRUE(drawn.lines.empty());
        // Red in frame order, then Blue.
        EXPECT_EQ(drawn.vertices[0].y, 1.0f);
        EXPECT_EQ(drawn.vertices[1].x, 1.0f);
        EXPECT_FLOAT_EQ(drawn.vertices[0].size, 0.002f);
        EXPECT_EQ(drawn.vertices[0].r, 240);
        EXPECT_EQ(drawn.vertices[2].b, 255);
        EXPECT_EQ(drawn.vertices[2].a, 255);
    }

    store.SetShowPoints(false);
    EXPECT_TRUE(Draw(store, 0, 1).vertices.empty());
    ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
}

TEST(PointTraceDrawing, AVolumeOfSeveralFramesGetsTheTrajectoryAndAMarkerAtTheCurrentFrame)
{
    ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
    PointTraceManager store;
    store.InsertPoint(2, 10, {0, 0, 0});
    store.InsertPoint(2, 20, {10, 0, 0});

    struct Case
    {
        int frame;
        float markerX, markerSize;
        uint8_t markerAlpha;
    };
    // Between stored frames the marker is small and faint; on one it is large.
    for (const Case& c : {Case{15, 5.0f, 0.001f, 120}, Case{20, 10.0f, 0.003f, 255}, Case{25, 10.0f, 0.003f, 255}})
    {
        const Drawn drawn = Draw(store, c.frame, 30);
        ASSERT_EQ(drawn.vertices.size(), 3u) << c.frame;
        EXPECT_EQ(drawn.lines, (std::vector<uint32_t>{0, 1}));
        EXPECT_EQ(drawn.points, (std::vector<uint32_t>{0, 1, 2}));
        const GeometryVertex& marker = drawn.vertices[2];
        EXPECT_FLOAT_EQ(marker.x, c.markerX) << c.frame;
        EXPECT_FLOAT_EQ(marker.size, c.markerSize) << c.frame;
        EXPECT_EQ(marker.a, c.markerAlpha) << c.frame;
        EXPECT_EQ(marker.g, 240);
    }
}
