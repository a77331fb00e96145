#include "MeshTestDatabase.h"
#include "SurfaceMeshGeometry.h"

#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/voxels/marchingcubes/TriangleMesh.h"
#include "support/LogCapture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <limits>
#include <random>
#include <string>

using ZvTest::Grid;
using ZvTest::MakeRecord;
using ZvTest::SignedBytes;
using ZvTest::Word;

namespace
{
constexpr float kMiss = std::numeric_limits<float>::max();

std::vector<uint32_t> IndicesOf(const SurfaceMesh& mesh)
{
    if (!mesh.GetIndices16().empty())
        return {mesh.GetIndices16().begin(), mesh.GetIndices16().end()};
    return mesh.GetIndices32();
}
} // namespace

TEST(SurfaceMeshRecord, EveryLayoutAndIndexWidthReadsBackAsStored)
{
    struct Case
    {
        int stride;
        int columns; // of a 2-row grid: 2 x columns vertices
        int indexSize;
        bool colours;
        bool texCoords;
    };
    // 65,535 vertices keep 16-bit indices, 65,536 need 32-bit ones.
    const std::vector<Case> cases = {
        {4, 3, 2, false, false},     {5, 3, 4, true, false},      {6, 3, 2, false, true},
        {7, 3, 4, true, true},       {4, 65536 / 2, 4, false, false}, {7, 65536 / 2, 4, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("stride " + std::to_string(c.stride) + ", columns " + std::to_string(c.columns));
        Grid grid(c.columns, 2, c.stride, -1, 1, -1, 1, {10, 20, 30}, 2);
        const MeshRecord record = MakeRecord(grid.vertices, c.stride, grid.indices, c.indexSize,
                                             glm::vec3(-1, -1, 0), glm::vec3(1, 1, 0));
        const bool stop = false;
        SurfaceMesh mesh(record, "m", &stop);
        ASSERT_FALSE(mesh.IsRecordRefused());
        EXPECT_EQ(mesh.GetName(), "m");
        EXPECT_EQ(mesh.GetId(), "");
        EXPECT_EQ(mesh.GetFloatsPerVertex(), c.stride);
        EXPECT_EQ(mesh.GetVertexCount(), grid.VertexCount());
        EXPECT_EQ(mesh.GetIndexCount(), int(grid.indices.size()));
        EXPECT_EQ(mesh.HasColors(), c.colours);
        EXPECT_EQ(mesh.HasTexCoords(), c.texCoords);
        EXPECT_TRUE(mesh.IsVisible());
        EXPECT_EQ(mesh.GetVertices(), grid.vertices);
        EXPECT_EQ(c.indexSize == 2, !mesh.GetIndices16().empty());
        EXPECT_EQ(c.indexSize == 4, !mesh.GetIndices32().empty());
        EXPECT_EQ(IndicesOf(mesh), grid.indices);
        EXPECT_EQ(mesh.GetBoundingBox(), std::make_pair(glm::vec3(-1, -1, 0), glm::vec3(1, 1, 0)));
        // The collider is built from the decoded geometry.
        EXPECT_NEAR(mesh.RayCastDistance(glm::vec3(0.1f, 0.2f, 5), glm::vec3(0, 0, -1)), 5.0f, 1e-4f);
    }
    // The largest mesh with 16-bit indices.
    Grid grid(65535, 1, 4);
    grid.indices = {0, 1, 65534};
    SurfaceMesh mesh(MakeRecord(grid.vertices, 4, grid.indices, 2), "m", nullptr);
    EXPECT_EQ(mesh.GetVertexCount(), 65535);
    EXPECT_EQ(mesh.GetIndices16(), std::vector<uint16_t>({0, 1, 65534}));
}

TEST(SurfaceMeshRecord, DamagedRecordsAreRefusedAndLeaveTheMeshEmpty)
{
    const Grid grid(3, 3, 5);
    const MeshRecord good = MakeRecord(grid.vertices, 5, grid.indices, 2);
    struct Case
    {
        const char* what;
        std::function<void(MeshRecord&)> damage;
    };
    const std::vector<Case> cases = {
        {"truncated vertex block", [](MeshRecord& r) { r.vertexData.resize(r.vertexData.size() / 2); }},
        {"truncated index block", [](MeshRecord& r) { r.indexData.resize(r.indexData.size() - 1); }},
        {"stride 9", [](MeshRecord& r) { r.vertexStride = 9; }},
        {"stride 3", [](MeshRecord& r) { r.vertexStride = 3; }},
        {"index size 3", [](MeshRecord& r) { r.indexSize = 3; }},
        {"absent record", [](MeshRecord& r) { r.indexSize = -1; }},
        {"index beyond the vertices",
         [&grid](MeshRecord& r) {
             std::vector<uint32_t> indices = grid.indices;
             indices[4] = uint32_t(grid.VertexCount());
             r = MakeRecord(grid.vertices, 5, indices, 2);
         }},
        {"absurd vertex size", [](MeshRecord& r) { r.vertexDataSize = 20 * 100000000; }},
        {"negative index size", [](MeshRecord& r) { r.indexDataSize = -6; }},
        {"vertex size not whole vertices", [](MeshRecord& r) { r.vertexDataSize -= 4; }},
        {"index size not whole triangles", [](MeshRecord& r) { r.indexDataSize -= 2; }},
        {"stated size differs from the block", [](MeshRecord& r) { r.vertexDataSize += 20; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshRecord record = good;
        c.damage(record);
        ZvTest::LogCapture log;
        SurfaceMesh mesh(record, "broken", nullptr);
        EXPECT_TRUE(mesh.IsRecordRefused());
        EXPECT_TRUE(log.Contains("Mesh broken not loaded: its stored record is damaged")) << log.Text();
        EXPECT_EQ(mesh.GetVertexCount(), 0);
        EXPECT_EQ(mesh.GetIndexCount(), 0);
        EXPECT_TRUE(mesh.GetVertices().empty());
        EXPECT_EQ(mesh.GetCollider(), nullptr);
    }
    SurfaceMesh intact(good, "intact", nullptr);
    EXPECT_FALSE(intact.IsRecordRefused());
}

TEST(SurfaceMeshRecord, AnEmptyMeshDecodesToNoGeometry)
{
    for (const int indexSize : {2, 4})
    {
        SurfaceMesh mesh(MakeRecord({}, 4, {}, indexSize), "empty", nullptr);
        EXPECT_FALSE(mesh.IsRecordRefused());
        EXPECT_EQ(mesh.GetVertexCount(), 0);
        EXPECT_EQ(mesh.GetIndexCount(), 0);
        EXPECT_EQ(mesh.RayCastDistance(glm::vec3(0, 0, 5), glm::vec3(0, 0, -1)), kMiss);
    }
}

TEST(SurfaceMeshRecord, AStopFlagEndsTheDecodingEarly)
{
    const Grid grid(3, 3, 4);
    const bool stop = true;
    SurfaceMesh mesh(MakeRecord(grid.vertices, 4, grid.indices, 2), "m", &stop);
    EXPECT_FALSE(mesh.IsRecordRefused());
    EXPECT_EQ(mesh.GetVertexCount(), 9);
    EXPECT_TRUE(mesh.GetVertices().empty());
    EXPECT_EQ(mesh.GetCollider(), nullptr);
}

namespace
{
// A mesh built in memory from a grid, as the mesh tools make one.
std::unique_ptr<SurfaceMesh> InMemory(const Grid& grid)
{
    auto mesh = std::make_unique<SurfaceMesh>("made");
    mesh->SetVertices(grid.vertices, grid.stride);
    mesh->SetIndices16({grid.indices.begin(), grid.indices.end()});
    glm::vec3 min(1e30f), max(-1e30f);
    for (int v = 0; v < grid.VertexCount(); ++v)
    {
        min = glm::min(min, grid.Position(size_t(v)));
        max = glm::max(max, grid.Position(size_t(v)));
    }
    mesh->SetBoundingBox(min, max);
    return mesh;
}
} // namespace

TEST(SurfaceMeshSave, IdentityStoresTheMeshAsItIs)
{
    ZvTest::MeshDatabase f;
    const Grid grid(4, 3, 5, 0, 3, 0, 2, {1, 2, 3}, 1);
    auto mesh = InMemory(grid);
    ASSERT_TRUE(mesh->SaveToProject(f.db, glm::vec3(0.25f, 0.5f, 0.75f), glm::mat4(1.0f)));

    EXPECT_EQ(mesh->GetVertices(), grid.vertices);
    const MeshRecord record = f.Mesh("made");
    SurfaceMesh back(record, "made", nullptr);
    EXPECT_EQ(back.GetVertices(), grid.vertices);
    EXPECT_EQ(IndicesOf(back), grid.indices);
    EXPECT_EQ(record.indexSize, 2);
    EXPECT_EQ(record.boxMin, glm::vec3(0, 0, 0));
    EXPECT_EQ(record.boxMax, glm::vec3(3, 2, 0));
    EXPECT_EQ(f.Meta("made"), glm::ivec2(12, int(grid.indices.size()) / 3));
    using Box = std::pair<glm::vec3, glm::vec3>;
    EXPECT_EQ(f.db.Read("default::meshBoundingBoxes::made", Box()), Box(glm::vec3(0), glm::vec3(3, 2, 0)));
    EXPECT_EQ(f.db.Read("default::meshColors::made", glm::vec3(0)), glm::vec3(0.25f, 0.5f, 0.75f));
}

TEST(SurfaceMeshSave, ATranslationMovesPositionsAndBoxAndKeepsNormals)
{
    ZvTest::MeshDatabase f;
    const Grid grid(3, 3, 7, 0, 2, 0, 2, {9, 8, 7}, 2);
    auto mesh = InMemory(grid);
    const glm::mat4 move = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    ASSERT_TRUE(mesh->SaveToProject(f.db, glm::vec3(1), move));

    SurfaceMesh back(f.Mesh("made"), "made", nullptr);
    ASSERT_EQ(back.GetVertexCount(), 9);
    for (size_t v = 0; v < 9; ++v)
    {
        const float* stored = &back.GetVertices()[v * 7];
        const float* original = &grid.vertices[v * 7];
        EXPECT_EQ(glm::vec3(stored[0], stored[1], stored[2]), grid.Position(v) + glm::vec3(1, 2, 3));
        // Normal, colour and texture words are untouched.
        for (int word = 3; word < 7; ++word)
            EXPECT_EQ(std::memcmp(&stored[word], &original[word], 4), 0) << "vertex " << v << " word " << word;
    }
    EXPECT_EQ(f.Mesh("made").boxMin, glm::vec3(1, 2, 3));
    EXPECT_EQ(f.Mesh("made").boxMax, glm::vec3(3, 4, 3));
    // The box in memory follows the moved vertices; the mesh's own transform stays.
    EXPECT_EQ(mesh->GetBoundingBox().first, glm::vec3(1, 2, 3));
    EXPECT_EQ(mesh->GetBoundingBox().second, glm::vec3(3, 4, 3));
    EXPECT_EQ(mesh->GetTransform(), glm::mat4(1.0f));
}

TEST(SurfaceMeshSave, RotationTurnsNormalsAndDegenerateOnesStayZero)
{
    ZvTest::MeshDatabase f;
    auto mesh = std::make_unique<SurfaceMesh>("made");
    // Vertex 2 has no direction: it only belongs to degenerate triangles.
    mesh->SetVertices({0, 0, 0, Word(0, 0, 127, 3), 1, 0, 0, Word(127, 0, 0, 0), 0, 1, 0, Word(0, 0, 0, 5)}, 4);
    mesh->SetIndices16({0, 1, 2});
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
    ASSERT_TRUE(mesh->SaveToProject(f.db, glm::vec3(1), turn));

    SurfaceMesh back(f.Mesh("made"), "made", nullptr);
    const std::vector<float>& v = back.GetVertices();
    // About y by 90 degrees: +z turns to +x, +x to -z; the material byte stays.
    EXPECT_EQ(SignedBytes(v[3]), (std::array<int, 4>{127, 0, 0, 3}));
    EXPECT_EQ(SignedBytes(v[7]), (std::array<int, 4>{0, 0, -127, 0}));
    EXPECT_EQ(SignedBytes(v[11]), (std::array<int, 4>{0, 0, 0, 5}));
    EXPECT_NEAR(v[4], 0.0f, 1e-6f);
    EXPECT_NEAR(v[6], -1.0f, 1e-6f);
}

TEST(SurfaceMeshSave, SavingTwiceKeepsOnlyTheSecond)
{
    ZvTest::MeshDatabase f;
    auto first = InMemory(Grid(3, 3, 4));
    ASSERT_TRUE(first->SaveToProject(f.db, glm::vec3(1, 0, 0), glm::mat4(1.0f)));
    const size_t keys = f.Records().size();
    const Grid smaller(2, 2, 5);
    auto second = InMemory(smaller);
    ASSERT_TRUE(second->SaveToProject(f.db, glm::vec3(0, 1, 0), glm::mat4(1.0f)));

    EXPECT_EQ(f.Records().size(), keys);
    SurfaceMesh back(f.Mesh("made"), "made", nullptr);
    EXPECT_EQ(back.GetVertices(), smaller.vertices);
    EXPECT_EQ(f.Meta("made"), glm::ivec2(4, 2));
    EXPECT_EQ(f.db.Read("default::meshColors::made", glm::vec3(0)), glm::vec3(0, 1, 0));
}

TEST(SurfaceMeshSave, StoredIndexWidthFollowsTheVertexCountAndMissingGeometryIsRefused)
{
    ZvTest::MeshDatabase f;
    // A record of three vertices with 32-bit indices reads back with them and is
    // saved again with 16-bit ones.
    const Grid grid(3, 1, 4);
    SurfaceMesh mesh(MakeRecord(grid.vertices, 4, {0, 1, 2}, 4), "wide", nullptr);
    ASSERT_EQ(mesh.GetIndices32().size(), 3u);
    ASSERT_TRUE(mesh.SaveToProject(f.db, glm::vec3(1), glm::mat4(1.0f)));
    const MeshRecord record = f.Mesh("wide");
    EXPECT_EQ(record.indexSize, 2);
    EXPECT_EQ(IndicesOf(SurfaceMesh(record, "wide", nullptr)), std::vector<uint32_t>({0, 1, 2}));

    mesh.FreeCpuData();
    ZvTest::LogCapture log;
    EXPECT_FALSE(mesh.SaveToProject(f.db, glm::vec3(1), glm::mat4(1.0f)));
    EXPECT_TRUE(log.Contains("not in memory"));
}

namespace
{
// Distance along the ray to the nearest triangle, one triangle after the other.
float BruteForceRay(const SurfaceMesh& mesh, const glm::vec3& origin, const glm::vec3& direction)
{
    const std::vector<uint32_t> indices = IndicesOf(mesh);
    const std::vector<float>& v = mesh.GetVertices();
    const size_t stride = size_t(mesh.GetFloatsPerVertex());
    const auto at = [&](uint32_t i) { return glm::vec3(v[i * stride], v[i * stride + 1], v[i * stride + 2]); };
    float nearest = kMiss;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const glm::vec3 a = at(indices[t]), b = at(indices[t + 1]), c = at(indices[t + 2]);
        const glm::vec3 e1 = b - a, e2 = c - a, p = glm::cross(direction, e2);
        const float det = glm::dot(e1, p);
        if (std::fabs(det) < 1e-12f)
            continue;
        const glm::vec3 s = origin - a;
        const float u = glm::dot(s, p) / det;
        const glm::vec3 q = glm::cross(s, e1);
        const float w = glm::dot(direction, q) / det;
        const float d = glm::dot(e2, q) / det;
        if (u >= 0 && w >= 0 && u + w <= 1 && d >= 0)
            nearest = std::min(nearest, d);
    }
    return nearest;
}

// A bumpy surface: a grid whose heights vary, so rays meet it at many angles.
std::unique_ptr<SurfaceMesh> Bumpy()
{
    Grid grid(12, 12, 4, -1, 1, -1, 1);
    for (int v = 0; v < grid.VertexCount(); ++v)
    {
        float* p = &grid.vertices[size_t(v) * 4];
        p[2] = 0.3f * std::sin(3.0f * p[0]) * std::cos(2.0f * p[1]);
    }
    auto mesh = InMemory(grid);
    mesh->BuildCollider(false);
    return mesh;
}
} // namespace

TEST(SurfaceMeshQueries, RaysAgreeWithATriangleByTriangleTest)
{
    auto mesh = Bumpy();
    EXPECT_EQ(mesh->RayCastDistance(glm::vec3(5, 5, 5), glm::vec3(0, 0, 1)), kMiss);
    EXPECT_EQ(mesh->RayCastDistance(glm::vec3(0, 0, 5), glm::vec3(0, 0, 1)), kMiss);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-1.2f, 1.2f);
    int hits = 0;
    for (int i = 0; i < 200; ++i)
    {
        const glm::vec3 origin(spread(random), spread(random), 2.0f);
        const glm::vec3 direction = glm::normalize(glm::vec3(spread(random) * 0.3f, spread(random) * 0.3f, -1.0f));
        const float expected = BruteForceRay(*mesh, origin, direction);
        const float found = mesh->RayCastDistance(origin, direction);
        if (expected == kMiss)
            EXPECT_EQ(found, kMiss) << i;
        else
        {
            ++hits;
            EXPECT_NEAR(found, expected, 1e-4f) << i;
        }
    }
    EXPECT_GT(hits, 100);
    // Without a collider nothing is hit.
    EXPECT_EQ(SurfaceMesh("empty").RayCastDistance(glm::vec3(0, 0, 5), glm::vec3(0, 0, -1)), kMiss);
}

TEST(SurfaceMeshQueries, BoxesWithCornersInEitherOrder)
{
    auto mesh = InMemory(Grid(3, 3, 4, 0, 1, 0, 1));
    mesh->BuildCollider(false);
    struct Case
    {
        glm::vec3 a, b;
        bool touches;
    };
    const std::vector<Case> cases = {
        {{0.2f, 0.2f, -0.1f}, {0.4f, 0.4f, 0.1f}, true},
        {{0.4f, 0.4f, 0.1f}, {0.2f, 0.2f, -0.1f}, true},
        {{0.4f, 0.2f, 0.1f}, {0.2f, 0.4f, -0.1f}, true},
        {{0.2f, 0.2f, 0.1f}, {0.4f, 0.4f, 0.3f}, false},
        {{2, 2, -1}, {3, 3, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh->IntersectsBox(c.a, c.b), c.touches) << c.a.x << " " << c.b.x;
    EXPECT_FALSE(SurfaceMesh("empty").IntersectsBox(glm::vec3(-1), glm::vec3(1)));
}

TEST(SurfaceMeshQueries, BoundsDistancesAndWorldBox)
{
    SurfaceMesh mesh("m");
    mesh.SetBoundingBox(glm::vec3(0, 0, 0), glm::vec3(2, 4, 6));
    EXPECT_EQ(mesh.GetWorldBoundingBox(), std::make_pair(glm::vec3(1.0e12f), glm::vec3(-1.0e24f)));

    mesh.UpdateBounds(glm::vec3(1, 1, 1), glm::mat4(1.0f));
    EXPECT_EQ(mesh.GetDistanceToBoxSq(), 0.0f);
    EXPECT_FLOAT_EQ(mesh.GetDistanceToCentreSq(), 0 + 1 + 4);

    mesh.UpdateBounds(glm::vec3(5, -2, 3), glm::mat4(1.0f));
    EXPECT_FLOAT_EQ(mesh.GetDistanceToBoxSq(), 9 + 4);

    // Turned a quarter about z and moved: x extent and y extent swap places.
    const glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), glm::radians(90.0f),
                                        glm::vec3(0, 0, 1));
    mesh.UpdateBounds(glm::vec3(0), model);
    const auto [min, max] = mesh.GetWorldBoundingBox();
    // The centre (1, 2, 3) turns to (-2, 1, 3) and moves to (8, 1, 3); the half extents (1, 2, 3) become (2, 1, 3).
    const glm::vec3 expectedMin(6, 0, 0), expectedMax(10, 2, 6);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(min[axis], expectedMin[axis], 1e-5f) << axis;
        EXPECT_NEAR(max[axis], expectedMax[axis], 1e-5f) << axis;
    }
}

namespace
{
MarchingCubes::TriangleMesh GeneratedSurface(uint64_t vertexCount, std::vector<uint64_t> indices)
{
    MarchingCubes::TriangleMesh surface;
    surface.vertexCount = vertexCount;
    surface.vertices.resize(vertexCount);
    for (uint64_t v = 0; v < vertexCount; ++v)
    {
        surface.vertices[v].x = float(v);
        surface.vertices[v].normal = 0x00007F00u; // +y
    }
    surface.triangleCount = indices.size() / 3;
    surface.indices = std::move(indices);
    surface.boundsMin = glm::vec3(0.0f);
    surface.boundsMax = glm::vec3(float(vertexCount - 1), 0.0f, 0.0f);
    return surface;
}
} // namespace

TEST(SurfaceMeshGeneration, GeneratedSurfacesChooseTheirIndexWidth)
{
    for (const uint64_t count : {uint64_t(65535), uint64_t(65536)})
    {
        const auto surface = GeneratedSurface(count, {0, 1, count - 1});
        SurfaceMesh mesh("generated");
        ASSERT_TRUE(mesh.FillFromSurface(surface, nullptr));
        EXPECT_EQ(mesh.GetVertexCount(), int64_t(count));
        EXPECT_EQ(mesh.GetIndexCount(), 3);
        EXPECT_EQ(mesh.GetFloatsPerVertex(), 4);
        EXPECT_EQ(IndicesOf(mesh), std::vector<uint32_t>({0, 1, uint32_t(count - 1)}));
        EXPECT_EQ(count > 65535, !mesh.GetIndices32().empty());
        EXPECT_EQ(mesh.GetBoundingBox().second.x, float(count - 1));
        EXPECT_NE(mesh.GetCollider(), nullptr);
        // The packed normal word travels unchanged.
        uint32_t normal = 0;
        std::memcpy(&normal, &mesh.GetVertices()[size_t(count - 1) * 4 + 3], sizeof(normal));
        EXPECT_EQ(normal, 0x00007F00u);
    }

    SurfaceMesh mesh("generated");
    ZvTest::LogCapture log;
    EXPECT_FALSE(mesh.FillFromSurface(GeneratedSurface(3, {0, 1, 3}), nullptr));
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    auto shortIndices = GeneratedSurface(3, {0, 1, 2});
    shortIndices.triangleCount = 2;
    EXPECT_FALSE(mesh.FillFromSurface(shortIndices, nullptr));
    const bool stop = true;
    EXPECT_TRUE(mesh.FillFromSurface(GeneratedSurface(3, {0, 1, 2}), &stop));
    EXPECT_EQ(mesh.GetCollider(), nullptr);
}

TEST(SurfaceMeshPaint, GroupsPerAxisAreTheExactCubeRoot)
{
    const std::vector<std::pair<int32_t, uint32_t>> cases = {
        {0, 0}, {1, 1}, {64, 1}, {65, 2}, {512, 2}, {513, 3}, {1000000, 25}, {1000001, 26}, {64 * 27, 3},
        {64 * 27 + 1, 4},
    };
    for (const auto& [vertices, groups] : cases)
        EXPECT_EQ(SurfaceMesh::PaintGroupsPerAxis(vertices), groups) << vertices;
}

TEST(SurfaceMeshPaint, RemovalTrustsTheMarksWhenTheCountDisagrees)
{
    // Marks set by hand while the painted count is 0: the removal asserts and still
    // drops what the marks say.
    Grid grid(3, 1, 4);
    grid.vertices[7] = Word(0, 0, 127, -128);
    auto mesh = InMemory(grid);
    ZvTest::LogCapture log;
    ASSERT_TRUE(mesh->RemovePaintedVertices());
    EXPECT_TRUE(log.Contains("Raw buffer size is wrong. 1, 0")) << log.Text();
    EXPECT_EQ(mesh->GetVertexCount(), 2);
    EXPECT_EQ(mesh->GetIndexCount(), 0);

    SurfaceMesh empty("empty");
    empty.SetVertices({}, 4);
    EXPECT_TRUE(empty.RemovePaintedVertices());
    auto freed = InMemory(grid);
    freed->FreeCpuData();
    EXPECT_FALSE(freed->RemovePaintedVertices());
}
