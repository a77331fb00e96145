#include "MeshTestSupport.h"

#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "foundation/voxels/marchingcubes/MeshFinishing.h"
#include "support/GlmExpect.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace MarchingCubes;

namespace
{
// The welded mesh around the single inside voxel (1, 1, 1) of a 3 x 3 x 3 raster.
std::shared_ptr<TriangleMesh> SingleVoxelMesh()
{
    const Raster mask = ZvTest::MakeMask(Raster::R8, {3, 3, 3}, [](int x, int y, int z)
                                         { return x == 1 && y == 1 && z == 1 ? 1 : 0; });
    LabelResults results;
    results.Reset(false);
    PolygoniseRaster(mask, {{0, 0, 0}, {2, 2, 2}}, {0, 0, 0}, {3, 3, 3}, results, 0);
    return BuildLabelMesh(results, false, 1);
}

uint64_t VertexAt(const TriangleMesh& mesh, glm::vec3 p)
{
    for (uint64_t v = 0; v < mesh.vertexCount; ++v)
        if (ZvTest::Position(mesh, v) == p)
            return v;
    ADD_FAILURE() << "no vertex at " << p.x << ", " << p.y << ", " << p.z;
    return 0;
}

std::array<int8_t, 4> NormalBytes(uint32_t word)
{
    std::array<int8_t, 4> bytes;
    std::memcpy(bytes.data(), &word, sizeof(word));
    return bytes;
}

// An n x n grid of vertices in the plane z = 1, two triangles per square; the
// interior vertices are jittered within the plane.
TriangleMesh FlatGrid(int n)
{
    TriangleMesh mesh;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const bool interior = x > 0 && x < n - 1 && y > 0 && y < n - 1;
            const float jitter = interior ? 0.3f * float((x * 7 + y * 3) % 5) / 5.0f : 0.0f;
            mesh.vertices.push_back({float(x) + jitter, float(y) - jitter, 1.0f, 0});
        }
    mesh.vertexCount = mesh.vertices.size();
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
        {
            const uint64_t v = uint64_t(y * n + x);
            const uint64_t up = v + uint64_t(n);
            mesh.indices.insert(mesh.indices.end(), {v, v + 1, up, v + 1, up + 1, up});
        }
    mesh.triangleCount = mesh.indices.size() / 3;
    return mesh;
}
} // namespace

TEST(MeshFinishing, SmoothingAveragesEachVertexWithItsNeighbours)
{
    const auto mesh = SingleVoxelMesh();
    ASSERT_EQ(mesh->vertexCount, 6u);
    const uint64_t tip = VertexAt(*mesh, {2.0f, 1.5f, 1.5f});
    const uint64_t opposite = VertexAt(*mesh, {1.0f, 1.5f, 1.5f});
    const auto neighbours = BuildVertexNeighbours(*mesh);
    ASSERT_EQ(neighbours[tip].size(), 4u);
    EXPECT_TRUE(std::is_sorted(neighbours[tip].begin(), neighbours[tip].end()));
    EXPECT_EQ(std::count(neighbours[tip].begin(), neighbours[tip].end(), opposite), 0);

    const TriangleMesh before = *mesh;
    SmoothMesh(*mesh, 0);
    EXPECT_EQ(std::memcmp(mesh->vertices.data(), before.vertices.data(), before.vertices.size() * 16), 0);

    TriangleMesh once = before;
    SmoothMesh(once, 1);
    ZvTest::ExpectNear(ZvTest::Position(once, tip), {1.6f, 1.5f, 1.5f});
    TriangleMesh twice = before;
    SmoothMesh(twice, 2);
    ZvTest::ExpectNear(ZvTest::Position(twice, tip), {1.52f, 1.5f, 1.5f});
    EXPECT_EQ(twice.indices, before.indices);
    EXPECT_EQ(twice.vertices[tip].normal, 0u);

    // A vertex without a triangle stays where it is.
    TriangleMesh loose = before;
    loose.vertices.push_back({7.0f, 8.0f, 9.0f, 0});
    ++loose.vertexCount;
    SmoothMesh(loose, 3);
    ZvTest::ExpectNear(ZvTest::Position(loose, 6), {7.0f, 8.0f, 9.0f});
}

TEST(MeshFinishing, SmoothingAFlatGridKeepsItFlat)
{
    TriangleMesh grid = FlatGrid(6);
    SmoothMesh(grid, 5);
    for (uint64_t v = 0; v < grid.vertexCount; ++v)
        EXPECT_FLOAT_EQ(grid.vertices[v].z, 1.0f) << v;
    const TriangleMesh original = FlatGrid(6);
    bool moved = false;
    for (uint64_t v = 0; v < grid.vertexCount; ++v)
        moved = moved || ZvTest::Position(grid, v) != ZvTest::Position(original, v);
    EXPECT_TRUE(moved) << "the vertices move within the plane";
}

TEST(MeshFinishing, NormalsPointOutOfTheVoxelAndPackWithFloor)
{
    const auto mesh = SingleVoxelMesh();
    ComputeVertexNormals(*mesh);
    for (uint64_t v = 0; v < mesh->vertexCount; ++v)
    {
        const std::array<int8_t, 4> bytes = NormalBytes(mesh->vertices[v].normal);
        const glm::vec3 normal(bytes[0], bytes[1], bytes[2]);
        EXPECT_GT(glm::dot(normal, ZvTest::Position(*mesh, v) - glm::vec3(1.5f)), 0.0f) << v;
        EXPECT_EQ(bytes[3], 0);
    }
    EXPECT_EQ(NormalBytes(mesh->vertices[VertexAt(*mesh, {2.0f, 1.5f, 1.5f})].normal),
              (std::array<int8_t, 4>{127, 0, 0, 0}));

    struct Case
    {
        glm::vec3 normal;
        std::array<int8_t, 4> bytes;
    };
    const std::vector<Case> cases = {
        {{-1.0f, 0.0f, 0.0f}, {-127, 0, 0, 0}},
        {{0.0f, -0.001f, 1.0f}, {0, -1, 127, 0}},
        {{0.6f, 0.8f, 0.0f}, {76, 101, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalBytes(PackNormal(c.normal)), c.bytes);

    // A vertex whose faces cancel out, or that has none, gets the zero word.
    TriangleMesh flat;
    flat.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {5, 5, 5, 0}};
    flat.vertexCount = 4;
    flat.indices = {0, 1, 2, 0, 2, 1};
    flat.triangleCount = 2;
    ComputeVertexNormals(flat);
    for (const MeshVertex& v : flat.vertices)
        EXPECT_EQ(v.normal, 0u);
}

TEST(MeshFinishing, PlacementMovesVerticesAndGrowsTheBoundsOnRequest)
{
    const auto mesh = SingleVoxelMesh();
    ComputeVertexNormals(*mesh);
    const TriangleMesh before = *mesh;

    TriangleMesh identity = before;
    TransformMeshVertices(identity, glm::mat4(1.0f), 1);
    ZvTest::ExpectNear(identity.boundsMin, glm::vec3(1.0f));
    ZvTest::ExpectNear(identity.boundsMax, glm::vec3(2.0f));

    TriangleMesh kept = before;
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, -1.0f)) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 3.0f, 0.5f));
    TransformMeshVertices(kept, placement, 0);
    EXPECT_EQ(kept.boundsMin, glm::vec3(1e12f));
    EXPECT_EQ(kept.boundsMax, glm::vec3(-1e24f));
    const uint64_t tip = VertexAt(before, {2.0f, 1.5f, 1.5f});
    ZvTest::ExpectNear(ZvTest::Position(kept, tip), {14.0f, 4.5f, -0.25f});
    EXPECT_EQ(kept.vertices[tip].normal, before.vertices[tip].normal);

    TriangleMesh grown = before;
    TransformMeshVertices(grown, placement, 1);
    ZvTest::ExpectNear(grown.boundsMin, glm::vec3(12.0f, 3.0f, -0.5f));
    ZvTest::ExpectNear(grown.boundsMax, glm::vec3(14.0f, 6.0f, 0.0f));

    TriangleMesh empty;
    TransformMeshVertices(empty, placement, 1);
    EXPECT_EQ(empty.boundsMin, glm::vec3(1e12f));
}

TEST(MeshFinishing, TrianglesNamingNoVertexAreSkipped)
{
    TriangleMesh mesh;
    mesh.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    mesh.vertexCount = 3;
    mesh.indices = {0, 1, 2, 0, 1, 7};
    mesh.triangleCount = 2;
    const auto neighbours = BuildVertexNeighbours(mesh);
    EXPECT_EQ(neighbours[0], (std::vector<uint64_t>{1, 2}));
    ComputeVertexNormals(mesh);
    EXPECT_EQ(NormalBytes(mesh.vertices[0].normal), (std::array<int8_t, 4>{0, 0, 127, 0}));
    for (MeshVertex& v : mesh.vertices)
        v.normal = 0;
    SmoothMesh(mesh, 1);
    ZvTest::ExpectNear(ZvTest::Position(mesh, 0), {1.0f / 3.0f, 1.0f / 3.0f, 0.0f});
}
