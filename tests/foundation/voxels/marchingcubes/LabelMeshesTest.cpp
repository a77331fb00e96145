#include "MeshTestSupport.h"

#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"

#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace MarchingCubes;

namespace
{
// A ball of the given radius around centre, as an 8-bit mask.
Raster Ball(glm::ivec3 size, glm::vec3 centre, float radius)
{
    return ZvTest::MakeMask(Raster::R8, size, [=](int x, int y, int z)
                            { return glm::length(glm::vec3(x, y, z) - centre) < radius ? 1 : 0; });
}

// A strip of `vertices` vertices along x and `triangles` triangles (i, i+1, i+2),
// wrapping round, so that every vertex is joined to the strip.
void AddStrip(TriangleMesh& mesh, uint64_t vertices, uint64_t triangles, float z)
{
    const uint64_t first = mesh.vertexCount;
    for (uint64_t v = 0; v < vertices; ++v)
        mesh.vertices.push_back({static_cast<float>(v), static_cast<float>(v % 2), z, 0});
    mesh.vertexCount += vertices;
    for (uint64_t t = 0; t < triangles; ++t)
    {
        const uint64_t i = t % (vertices - 2);
        mesh.indices.insert(mesh.indices.end(), {first + i, first + i + 1, first + i + 2});
    }
    mesh.triangleCount += triangles;
}
} // namespace

TEST(LabelMeshes, WeldingSharesVerticesAcrossRastersInKeyOrder)
{
    const glm::ivec3 lattice(12, 10, 10);
    const Raster whole = Ball(lattice, {5.2f, 4.6f, 4.9f}, 3.4f);
    LabelResults results;
    results.Reset(false);
    PolygoniseRaster(whole.Crop({0, 0, 0}, {6, 10, 10}), {{0, 0, 0}, {5, 9, 9}}, {0, 0, 0}, lattice, results, 0);
    PolygoniseRaster(whole.Crop({5, 0, 0}, {7, 10, 10}), {{0, 0, 0}, {6, 9, 9}}, {5, 0, 0}, lattice, results, 0);
    const LabelSlot& slot = *results.GetSlot(1);
    ASSERT_EQ(slot.depositCount, 2);

    VertexMap keys = slot.vertexMaps[0];
    keys.insert(slot.vertexMaps[1].begin(), slot.vertexMaps[1].end());
    ASSERT_LT(keys.size(), slot.vertexMaps[0].size() + slot.vertexMaps[1].size()) << "the rasters share vertices";

    const auto mesh = BuildLabelMesh(results, false, 1);
    ASSERT_EQ(mesh->vertexCount, keys.size());
    ASSERT_EQ(mesh->vertices.size(), keys.size());
    uint64_t number = 0;
    for (const auto& [key, p] : keys)
    {
        EXPECT_EQ(ZvTest::Position(*mesh, number), p) << "vertex " << number;
        EXPECT_EQ(mesh->vertices[number].normal, 0u);
        ++number;
    }
    EXPECT_EQ(mesh->triangleCount, slot.triangleLists[0].size() + slot.triangleLists[1].size());
    EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(*mesh)));
    EXPECT_EQ(mesh->componentCount, 0u);
    EXPECT_TRUE(mesh->triangleComponents.empty());
    EXPECT_EQ(mesh->boundsMin, glm::vec3(1e12f));
    EXPECT_EQ(mesh->boundsMax, glm::vec3(-1e24f));

    // The same as meshing the raster whole.
    LabelResults wholeResults;
    wholeResults.Reset(false);
    PolygoniseRaster(whole, {{0, 0, 0}, lattice - 1}, {0, 0, 0}, lattice, wholeResults, 0);
    const auto joined = BuildLabelMesh(wholeResults, false, 1);
    auto a = ZvTest::MeshTriangles(*mesh);
    auto b = ZvTest::MeshTriangles(*joined);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(mesh->vertexCount, joined->vertexCount);
}

TEST(LabelMeshes, AnEmptyLabelGivesAnEmptyMesh)
{
    LabelResults results;
    results.Reset(true);
    for (const bool simplified : {false, true})
    {
        const auto mesh = simplified ? BuildSimplifiedLabelMesh(results, true, 4) : BuildLabelMesh(results, true, 4);
        EXPECT_EQ(mesh->vertexCount, 0u);
        EXPECT_EQ(mesh->triangleCount, 0u);
        EXPECT_EQ(mesh->componentCount, 0u);
        EXPECT_TRUE(SplitConnectedComponents(*mesh).empty());
    }
}

TEST(LabelMeshes, ComponentsOfAtLeastHundredVerticesAndTrianglesAreKeptAndSplit)
{
    TriangleMesh mesh;
    AddStrip(mesh, 99, 120, 0.0f);  // too few vertices
    AddStrip(mesh, 100, 100, 1.0f); // just enough
    AddStrip(mesh, 120, 99, 2.0f);  // too few triangles
    AddStrip(mesh, 130, 150, 3.0f);
    LabelConnectedComponents(mesh);

    ASSERT_EQ(mesh.componentCount, 2u);
    EXPECT_EQ(mesh.componentVertexCounts, (std::vector<uint64_t>{100, 130}));
    EXPECT_EQ(mesh.componentTriangleCounts, (std::vector<uint64_t>{100, 150}));
    // Roots in ascending order; the dropped strips' triangles keep their roots.
    EXPECT_LT(mesh.componentRoots[0], mesh.componentRoots[1]);
    ASSERT_EQ(mesh.triangleComponents.size(), mesh.triangleCount);
    std::vector<uint64_t> strips;
    for (uint64_t t = 0; t < mesh.triangleCount; ++t)
    {
        const uint64_t root = mesh.triangleComponents[t];
        EXPECT_EQ(mesh.vertices[root].z, ZvTest::Position(mesh, mesh.indices[3 * t]).z) << "triangle " << t;
        if (strips.empty() || strips.back() != root)
            strips.push_back(root);
    }
    EXPECT_EQ(strips.size(), 4u);

    const auto parts = SplitConnectedComponents(mesh);
    ASSERT_EQ(parts.size(), 2u);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const TriangleMesh& part = *parts[i];
        const float z = i == 0 ? 1.0f : 3.0f;
        EXPECT_EQ(part.vertexCount, mesh.componentVertexCounts[i]);
        EXPECT_EQ(part.vertices.size(), part.vertexCount);
        EXPECT_EQ(part.triangleCount, mesh.componentTriangleCounts[i]);
        EXPECT_EQ(part.boundsMin, glm::vec3(0.0f, 0.0f, z));
        EXPECT_EQ(part.boundsMax, glm::vec3(static_cast<float>(part.vertexCount - 1), 1.0f, z));
        // First use numbers the vertices: the strip's own order here.
        for (uint64_t v = 0; v < part.vertexCount; ++v)
            EXPECT_EQ(ZvTest::Position(part, v), glm::vec3(static_cast<float>(v), static_cast<float>(v % 2), z));
        for (uint64_t t = 0; t < part.triangleCount; ++t)
        {
            const uint64_t first = part.indices[3 * t];
            EXPECT_EQ(part.indices[3 * t + 1], first + 1);
            EXPECT_EQ(part.indices[3 * t + 2], first + 2);
        }
    }

    TriangleMesh fragments;
    AddStrip(fragments, 99, 120, 0.0f);
    AddStrip(fragments, 120, 99, 1.0f);
    LabelConnectedComponents(fragments);
    EXPECT_EQ(fragments.componentCount, 0u);
    EXPECT_TRUE(fragments.componentRoots.empty());
    EXPECT_TRUE(SplitConnectedComponents(fragments).empty());
}

TEST(LabelMeshes, MarchingCubesPartsSplitIntoClosedMeshesWithoutFragments)
{
    // A ball and, far from it, one lone voxel (6 vertices, 8 triangles).
    const glm::ivec3 lattice(24, 14, 14);
    const Raster mask = ZvTest::MakeMask(Raster::R8, lattice, [](int x, int y, int z)
    {
        const bool ball = glm::length(glm::vec3(x, y, z) - glm::vec3(7.0f)) < 5.5f;
        return ball || (x == 20 && y == 7 && z == 7) ? 1 : 0;
    });
    LabelResults results;
    results.Reset(false);
    PolygoniseRaster(mask, {{0, 0, 0}, lattice - 1}, {0, 0, 0}, lattice, results, 0);
    for (const bool simplified : {false, true})
    {
        SCOPED_TRACE(simplified ? "simplified" : "whole");
        const auto mesh = simplified ? BuildSimplifiedLabelMesh(results, true, 1) : BuildLabelMesh(results, true, 1);
        ASSERT_EQ(mesh->componentCount, 1u);
        const auto parts = SplitConnectedComponents(*mesh);
        ASSERT_EQ(parts.size(), 1u);
        const TriangleMesh& ball = *parts[0];
        EXPECT_EQ(ball.triangleCount, mesh->componentTriangleCounts[0]);
        EXPECT_EQ(ball.vertexCount, mesh->componentVertexCounts[0]);
        if (!simplified)
        {
            EXPECT_EQ(ball.triangleCount + 8, mesh->triangleCount) << "all but the lone voxel";
        }
        EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(ball)));
        EXPECT_LT(ball.boundsMax.x, 14.0f);
        EXPECT_GT(ball.boundsMin.x, 0.0f);
    }
}

TEST(LabelMeshes, SimplificationAimsAtAThirdOfTheTriangles)
{
    // A double pyramid over a ring of 150 vertices: 152 vertices, 300 triangles,
    // deposited as one raster's result with the vertex numbers as keys.
    constexpr int ring = 150;
    VertexMap vertices;
    TriangleList triangles;
    for (int i = 0; i < ring; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / ring;
        vertices[static_cast<VertexKey>(i)] = glm::vec3(20.0f * std::cos(angle), 20.0f * std::sin(angle), 0.0f);
    }
    vertices[ring] = glm::vec3(0.0f, 0.0f, 15.0f);
    vertices[ring + 1] = glm::vec3(0.0f, 0.0f, -15.0f);
    for (VertexKey i = 0; i < ring; ++i)
    {
        const VertexKey next = (i + 1) % ring;
        triangles.push_back({i, next, ring});
        triangles.push_back({next, i, ring + 1});
    }
    ASSERT_TRUE(ZvTest::ClosedAndWound(triangles));
    LabelResults results;
    results.Reset(false);
    DepositRasterResult(results, std::move(vertices), std::move(triangles), 1);

    const auto mesh = BuildSimplifiedLabelMesh(results, false, 1);
    EXPECT_LE(mesh->triangleCount, 100u);
    EXPECT_GE(mesh->triangleCount, 98u) << "it stops as soon as the target is reached";
    EXPECT_EQ(mesh->indices.size(), mesh->triangleCount * 3);
    EXPECT_EQ(mesh->vertices.size(), mesh->vertexCount);
    std::vector<bool> used(mesh->vertexCount, false);
    for (uint64_t index : mesh->indices)
    {
        ASSERT_LT(index, mesh->vertexCount);
        used[index] = true;
    }
    EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; }));
    EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(*mesh)));
}

TEST(LabelMeshes, MisuseIsReportedAndBuildsNothingBroken)
{
    LabelResults results;
    results.Reset(false);
    // A deposit whose second triangle names a key that no vertex map holds.
    DepositRasterResult(results, {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {0, 1, 0}}}, {{1, 2, 3}, {1, 2, 9}}, 1);
    {
        ZvTest::ScriptedMessageBoxes boxes;
        const auto mesh = BuildLabelMesh(results, false, 1);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(mesh->triangleCount, 1u);
        EXPECT_EQ(mesh->indices, (std::vector<uint64_t>{0, 1, 2}));
    }
    {
        ZvTest::ScriptedMessageBoxes boxes;
        EXPECT_EQ(BuildLabelMesh(results, false, 2)->vertexCount, 0u) << "no slot for label 2";
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    {
        // Components were never labelled (the weld reports the stray key again).
        ZvTest::ScriptedMessageBoxes boxes;
        const auto mesh = BuildLabelMesh(results, false, 1);
        EXPECT_TRUE(SplitConnectedComponents(*mesh).empty());
        EXPECT_EQ(boxes.Shown().size(), 2u);
    }
}
