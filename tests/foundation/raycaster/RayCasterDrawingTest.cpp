#include "FakeRayCasterHost.h"

#include "foundation/raycaster/RayCaster.h"
#include "geometryrenderer/IGeometrySharer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

using ZvTest::FakeRayCasterHost;

namespace
{
// What a session would be shown: the pending vertices at every share, by kind.
class RecordingSharer final : public IGeometrySharer
{
public:
    void ShareLines(const GeometryRenderer& renderer) override { lines.push_back(Pending(renderer)); }
    void ShareCylinders(const GeometryRenderer& renderer) override { cylinders.push_back(Pending(renderer)); }
    void ShareSpheres(const GeometryRenderer& renderer) override { spheres.push_back(Pending(renderer)); }

    std::vector<int> lines, cylinders, spheres;

private:
    static int Pending(const GeometryRenderer& renderer)
    {
        return static_cast<int>(renderer.GetVertices().size()) - renderer.GetCommittedVertexCount();
    }
};

glm::vec3 Position(const GeometryVertex& v)
{
    return {v.x, v.y, v.z};
}

glm::ivec4 Colour(const GeometryVertex& v)
{
    return {v.r, v.g, v.b, v.a};
}

void ExpectNearPosition(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
} // namespace

TEST(RayCasterDrawing, ABoxIsTwoClosedFacesAndFourEdgesColouredByCorner)
{
    GeometryRenderer renderer(0);
    RecordingSharer sharer;
    const glm::mat4 box = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    RayCaster::DrawBox(renderer, &sharer, box, 0.003f);

    const std::vector<glm::vec3> local = {
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, // face z = -1
        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  // face z = +1
        {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1}, {1, 1, -1},   // the edges
        {1, 1, 1},    {-1, 1, -1}, {-1, 1, 1}};
    const std::vector<GeometryVertex>& vertices = renderer.GetVertices();
    ASSERT_EQ(vertices.size(), local.size());
    for (size_t i = 0; i < local.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectNearPosition(Position(vertices[i]), glm::vec3(5.0f, 0.0f, 0.0f) + 2.0f * local[i]);
        EXPECT_FLOAT_EQ(vertices[i].size, 0.003f);
        EXPECT_EQ(Colour(vertices[i]), glm::ivec4(local[i].x > 0 ? 255 : 0, local[i].y > 0 ? 255 : 0,
                                                  local[i].z > 0 ? 255 : 0, 255));
    }
    // Six strips, each shared before it is committed: 4 + 4 + 1 + 1 + 1 + 1 segments.
    EXPECT_EQ(sharer.lines, (std::vector<int>{5, 5, 2, 2, 2, 2}));
    EXPECT_EQ(renderer.GetLineIndices().size(), 2u * 12u);
    EXPECT_EQ(renderer.GetLineIndices()[8], 5u) << "the second face starts a new strip";
}

TEST(RayCasterDrawing, TheLiveBoxShowsWhereRaysEnterAndWhereTheThresholdsCut)
{
    FakeRayCasterHost host;
    host.drawFrame.correctedTransform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 10.0f, 0.0f));
    RayCaster rays(&host);
    rays.SetDistanceThresholds({0.25f, 0.75f});
    RecordingSharer sharer;
    rays.DrawSites(glm::mat4(1.0f), &sharer);

    const std::vector<GeometryVertex>& v = host.room.GetVertices();
    ASSERT_EQ(v.size(), 18u + 8u + 8u);
    EXPECT_EQ(sharer.lines.size(), 6u);
    EXPECT_EQ(sharer.cylinders, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(sharer.spheres, (std::vector<int>{8}));
    // The first cone: from the corner (1, 1, 1) outward along the box's y axis.
    ExpectNearPosition(Position(v[18]), {1.0f, 11.0f, 1.0f});
    ExpectNearPosition(Position(v[19]), {1.0f, 11.05f, 1.0f});
    EXPECT_FLOAT_EQ(v[18].size, 0.0006f);
    EXPECT_FLOAT_EQ(v[19].size, 0.006f);
    EXPECT_EQ(Colour(v[19]), glm::ivec4(127, 127, 127, 127));
    // Threshold markers on the planes y = 0.5 and y = -0.5.
    ExpectNearPosition(Position(v[26]), {-1.0f, 10.5f, 1.0f});
    ExpectNearPosition(Position(v[33]), {1.0f, 9.5f, 1.0f});
    EXPECT_EQ(host.room.GetSphereIndices().size(), 8u);

    // Without a record nothing is shared; without a project nothing is drawn.
    host.room.Clear(false);
    rays.DrawSites(glm::mat4(1.0f));
    EXPECT_EQ(host.room.GetVertices().size(), 34u);
    host.room.Clear(false);
    host.currentProject = false;
    rays.DrawSites(glm::mat4(1.0f), &sharer);
    EXPECT_TRUE(host.room.GetVertices().empty());
    EXPECT_EQ(sharer.spheres.size(), 1u);
}

TEST(RayCasterDrawing, MeasuredRaysAreColouredByTheirThicknessRatio)
{
    for (const auto& [ratio, colour] : std::vector<std::pair<float, glm::ivec4>>{
             {0.0f, {63, 0, 0, 255}}, {0.5f, {159, 127, 63, 255}}, {1.0f, {255, 255, 127, 255}}})
        EXPECT_EQ(RayCaster::RayColour(ratio), colour) << ratio;

    // A 2 x 2 grid of a slab: every ray reaches the back, except where none is
    // measured.
    FakeRayCasterHost host;
    RayCaster rays(&host);
    rays.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(4.0f)));
    std::vector<std::vector<float>> values(4, std::vector<float>(8, 0.0f));
    for (auto& ray : values)
        for (int j = 2; j < 6; ++j)
            ray[size_t(j)] = 10.0f;
    rays.SetBlockRanges(values, {}, std::vector<std::vector<float>>(4, std::vector<float>(8, 1.0f)));
    rays.DetectSurfaces();
    ASSERT_EQ(rays.GetRayHits().size(), 4u);
    rays.DrawRays();
    const std::vector<GeometryVertex>& v = host.front.GetVertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(host.front.GetLineIndices().size(), 8u);
    // Front (local y 0.375, the middle of sample 2) to back along the normal,
    // across samples 2 to 5: 0.75 of the box's half height of 4.
    ExpectNearPosition(Position(v[0]), {-2.0f, 1.5f, -2.0f});
    ExpectNearPosition(Position(v[1]), {-2.0f, -1.5f, -2.0f});
    EXPECT_EQ(Colour(v[0]), glm::ivec4(255, 255, 127, 255));
    EXPECT_FLOAT_EQ(v[0].size, 0.005f);
}

TEST(RayCasterDrawing, SiteLabelsShowNumbersWhileExportingAndResultsOtherwise)
{
    FakeRayCasterHost host;
    host.drawFrame.scale = 3.0f;
    host.drawFrame.inverseMaxExtent = 0.5f;
    RayCaster rays(&host);
    const glm::mat4 placement = glm::scale(glm::mat4(1.0f), glm::vec3(10.0f));
    rays.BuildResultsText(placement);
    rays.GetResultLabels()[0].size = glm::ivec2(41, 20);
    rays.GetNumberLabels()[0].size = glm::ivec2(9, 15);

    for (bool exporting : {false, true})
    {
        GeometryRenderer renderer(0);
        if (exporting)
            rays.RequestExport();
        rays.DrawSiteLabels(renderer);
        ASSERT_EQ(renderer.GetVertices().size(), 1u);
        const GeometryVertex& v = renderer.GetVertices()[0];
        ExpectNearPosition(Position(v), {13.0f, 10.0f, 13.0f});
        EXPECT_FLOAT_EQ(v.size, 6.0f * (exporting ? 0.002f : 0.001f));
        EXPECT_EQ(Colour(v), glm::ivec4(255));
        ASSERT_EQ(renderer.GetBillboards().size(), 1u);
        EXPECT_EQ(renderer.GetBillboards()[0].textureTransform,
                  exporting ? glm::vec4(9, 15, 4, 7) : glm::vec4(41, 20, 20, 10));
    }
}
