#include "MeshTestSupport.h"

#include "foundation/voxels/marchingcubes/CubeTables.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace MarchingCubes;

namespace
{
const CubeRange s_wholeOf3{{0, 0, 0}, {2, 2, 2}};

// All triangles the slot of a label holds, over every deposit.
TriangleList SlotTriangles(const LabelResults& results, int32_t label)
{
    TriangleList all;
    if (const LabelSlot* slot = results.GetSlot(label))
        for (const TriangleList& list : slot->triangleLists)
            all.insert(all.end(), list.begin(), list.end());
    return all;
}

VertexMap SlotVertices(const LabelResults& results, int32_t label)
{
    VertexMap all;
    if (const LabelSlot* slot = results.GetSlot(label))
        for (const VertexMap& map : slot->vertexMaps)
            all.insert(map.begin(), map.end());
    return all;
}

glm::vec3 KeyNormal(const VertexMap& vertices, const KeyTriangle& t)
{
    const glm::vec3 p0 = vertices.at(t[0]);
    return glm::cross(vertices.at(t[1]) - p0, vertices.at(t[2]) - p0);
}
} // namespace

TEST(MarchingCubesTables, EdgeMasksMatchTheTrianglesAndTheCornerSigns)
{
    static const int corners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    int triangles = 0;
    for (int cube = 0; cube < 256; ++cube)
    {
        uint16_t crossed = 0;
        for (int e = 0; e < 12; ++e)
            if (((cube >> corners[e][0]) & 1) != ((cube >> corners[e][1]) & 1))
                crossed |= static_cast<uint16_t>(1u << e);
        uint16_t used = 0;
        int i = 0;
        for (; TriangleTable[cube][i] != -1; ++i)
            used |= static_cast<uint16_t>(1u << TriangleTable[cube][i]);
        EXPECT_EQ(i % 3, 0) << cube;
        triangles += i / 3;
        EXPECT_EQ(EdgeTable[cube], crossed) << cube;
        EXPECT_EQ(used, crossed) << cube;
    }
    EXPECT_EQ(triangles, 820);
}

TEST(MarchingCubes, OneVoxelOrOneHoleGivesEightTrianglesFacingOutOfTheMask)
{
    const std::set<std::array<float, 3>> expected = {{1.0f, 1.5f, 1.5f}, {2.0f, 1.5f, 1.5f}, {1.5f, 1.0f, 1.5f},
                                                     {1.5f, 2.0f, 1.5f}, {1.5f, 1.5f, 1.0f}, {1.5f, 1.5f, 2.0f}};
    for (const bool hole : {false, true})
    {
        SCOPED_TRACE(hole ? "hole" : "voxel");
        const Raster mask = ZvTest::MakeMask(Raster::R8, {3, 3, 3}, [&](int x, int y, int z)
                                             { return (x == 1 && y == 1 && z == 1) != hole ? 1 : 0; });
        LabelResults results;
        results.Reset(false);
        PolygoniseRaster(mask, s_wholeOf3, {0, 0, 0}, {3, 3, 3}, results, 0);

        ASSERT_EQ(results.GetSlot(1)->depositCount, 1);
        const VertexMap vertices = SlotVertices(results, 1);
        std::set<std::array<float, 3>> positions;
        for (const auto& [key, p] : vertices)
            positions.insert({p.x, p.y, p.z});
        EXPECT_EQ(positions, expected);
        const TriangleList triangles = SlotTriangles(results, 1);
        ASSERT_EQ(triangles.size(), 8u);
        for (const KeyTriangle& t : triangles)
        {
            const glm::vec3 centre = (vertices.at(t[0]) + vertices.at(t[1]) + vertices.at(t[2])) / 3.0f;
            const float outward = glm::dot(KeyNormal(vertices, t), centre - glm::vec3(1.5f));
            EXPECT_EQ(outward > 0.0f, !hole);
        }
    }
}

TEST(MarchingCubes, NoSurfaceDepositsNothing)
{
    const auto filled = [](Raster::DataType type, uint16_t value)
    { return ZvTest::MakeMask(type, {3, 3, 3}, [=](int, int, int) { return value; }); };
    const Raster voxel =
        ZvTest::MakeMask(Raster::R8, {3, 3, 3}, [](int x, int y, int z) { return x == 1 && y == 1 && z == 1; });
    struct Case
    {
        const char* name;
        Raster raster;
        CubeRange range;
    };
    const std::vector<Case> cases = {
        {"empty", filled(Raster::R8, 0), s_wholeOf3},
        {"full", filled(Raster::R8, 255), s_wholeOf3},
        {"full of label 7", filled(Raster::R16, 7), s_wholeOf3},
        {"empty cube range", voxel, {{1, 0, 0}, {1, 2, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabelResults results;
        results.Reset(true);
        PolygoniseRaster(c.raster, c.range, {0, 0, 0}, {3, 3, 3}, results, 0);
        if (c.raster.GetDataType() == Raster::R16)
            PolygoniseRasterLabels(c.raster, c.range, {7}, {0, 0, 0}, {3, 3, 3}, results, 0);
        EXPECT_EQ(results.GetSlot(1)->depositCount, 0);
        EXPECT_EQ(results.GetSlot(7)->depositCount, 0);
    }
}

TEST(MarchingCubes, RandomMasksAwayFromTheFacesGiveClosedConsistentlyWoundSurfaces)
{
    const glm::ivec3 size(10, 9, 11);
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const Raster mask = ZvTest::MakeMask(Raster::R8, size, [&](int x, int y, int z)
        {
            const bool interior = x > 0 && y > 0 && z > 0 && x < size.x - 1 && y < size.y - 1 && z < size.z - 1;
            return interior && random() % 2 ? 255 : 0;
        });
        LabelResults results;
        results.Reset(false);
        PolygoniseRaster(mask, {{0, 0, 0}, size - 1}, {0, 0, 0}, size, results, 0);

        const TriangleList triangles = SlotTriangles(results, 1);
        const VertexMap vertices = SlotVertices(results, 1);
        EXPECT_TRUE(ZvTest::ClosedAndWound(triangles));
        std::set<VertexKey> used;
        for (const KeyTriangle& t : triangles)
            used.insert(t.begin(), t.end());
        // Every vertex made is used, and every key used was made.
        EXPECT_EQ(used.size(), vertices.size());
        for (VertexKey key : used)
            EXPECT_EQ(vertices.count(key), 1u) << key;
    }
}

TEST(MarchingCubes, RastersMeetingAtALatticePlaneAgreeWithTheWholeRaster)
{
    // A ball crossing the plane x = 5 of a 12 x 10 x 10 lattice.
    const glm::ivec3 lattice(12, 10, 10);
    const auto ball = [](int x, int y, int z)
    { return glm::length(glm::vec3(x, y, z) - glm::vec3(5.2f, 4.6f, 4.9f)) < 3.4f ? 1 : 0; };
    const Raster whole = ZvTest::MakeMask(Raster::R8, lattice, ball);
    LabelResults wholeResults;
    wholeResults.Reset(false);
    PolygoniseRaster(whole, {{0, 0, 0}, lattice - 1}, {0, 0, 0}, lattice, wholeResults, 0);

    // Two rasters: cubes 0..4 along x (voxels 0..5), and cubes 5..10 from offset 5.
    const Raster left = whole.Crop({0, 0, 0}, {6, 10, 10});
    const Raster right = whole.Crop({5, 0, 0}, {7, 10, 10});
    LabelResults parts;
    parts.Reset(false);
    PolygoniseRaster(left, {{0, 0, 0}, {5, 9, 9}}, {0, 0, 0}, lattice, parts, 0);
    PolygoniseRaster(right, {{0, 0, 0}, {6, 9, 9}}, {5, 0, 0}, lattice, parts, 0);
    ASSERT_EQ(parts.GetSlot(1)->depositCount, 2);

    // The left raster's last cubes make the plane's vertices on edges 2 and 11;
    // the right raster's first cubes make the same keys on edges 0 and 8.
    const VertexMap& leftVertices = parts.GetSlot(1)->vertexMaps[0];
    const VertexMap& rightVertices = parts.GetSlot(1)->vertexMaps[1];
    int shared = 0;
    for (const auto& [key, p] : leftVertices)
        if (const auto other = rightVertices.find(key); other != rightVertices.end())
        {
            ++shared;
            EXPECT_EQ(p, other->second);
            EXPECT_EQ(p.x, 5.5f) << "only the plane's vertices are shared";
        }
    EXPECT_GT(shared, 0);

    EXPECT_EQ(SlotVertices(parts, 1), SlotVertices(wholeResults, 1));
    TriangleList split = SlotTriangles(parts, 1);
    TriangleList joined = SlotTriangles(wholeResults, 1);
    std::sort(split.begin(), split.end());
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(split, joined);
}

TEST(MarchingCubes, TheLastCubeAlongXOwnsTheEdgesTheNextCubeWouldMake)
{
    // Corners 0 and 3 inside (voxels (0,0,0) and (1,0,0)) cross edges 0, 2, 8 and 11.
    const int cubeIndex = (1 << 0) | (1 << 3);
    ASSERT_EQ(EdgeTable[cubeIndex], (1u << 0) | (1u << 2) | (1u << 8) | (1u << 11));
    const glm::ivec3 lattice(8, 8, 8);
    const glm::ivec3 cube(3, 2, 4);

    VertexMap inner;
    TriangleList innerTriangles;
    PolygoniseCube(inner, innerTriangles, cubeIndex, cube, lattice, {6, 6, 6});
    EXPECT_EQ(inner.size(), 2u) << "edges 0 and 8 only";

    VertexMap last;
    TriangleList lastTriangles;
    PolygoniseCube(last, lastTriangles, cubeIndex, cube, lattice, {4, 6, 6});
    ASSERT_EQ(last.size(), 4u);
    const glm::ivec3 next = cube + glm::ivec3(1, 0, 0);
    for (const auto& [own, neighbours] : {std::pair{2, 0}, std::pair{11, 8}})
    {
        const VertexKey key = EdgeKey(cube, own, lattice.x, lattice.y);
        EXPECT_EQ(key, EdgeKey(next, neighbours, lattice.x, lattice.y));
        ASSERT_EQ(last.count(key), 1u);
        EXPECT_EQ(last.at(key), EdgeVertex(next, neighbours));
    }
    EXPECT_EQ(innerTriangles, lastTriangles);
    EXPECT_EQ(EdgeKey(cube, 12, lattice.x, lattice.y), ~VertexKey(0));
    EXPECT_EQ(EdgeKey(cube, -1, lattice.x, lattice.y), ~VertexKey(0));
}

TEST(MarchingCubes, LabelsSelectVoxelsByValueOrByBit)
{
    // Values along x: 3, 7 (bits 0..2), 2, 4 (bit 2 only), 11 (bits 0, 1, 3).
    const std::vector<uint16_t> values = {3, 7, 2, 4, 11};
    const glm::ivec3 size(7, 3, 3);
    const Raster mask = ZvTest::MakeMask(Raster::R16, size, [&](int x, int y, int z)
                                         { return y == 1 && z == 1 && x >= 1 && x <= 5 ? values[x - 1] : 0; });
    struct Case
    {
        uint8_t bitLabels;
        std::set<int> insideX;
    };
    for (const Case& c : {Case{0, {1}}, Case{1, {2, 4}}})
    {
        SCOPED_TRACE(int(c.bitLabels));
        LabelResults results;
        results.Reset(true);
        PolygoniseRasterLabels(mask, {{0, 0, 0}, size - 1}, {3}, {0, 0, 0}, size, results, c.bitLabels);
        // Each inside voxel contributes its two x faces' vertices at x ± 0.5 from its centre.
        std::set<float> xs;
        for (const auto& [key, p] : SlotVertices(results, 3))
            if (p.y == 1.5f && p.z == 1.5f)
                xs.insert(p.x);
        std::set<float> expected;
        for (int x : c.insideX)
            expected.insert({static_cast<float>(x), static_cast<float>(x) + 1.0f});
        EXPECT_EQ(xs, expected);
        EXPECT_TRUE(ZvTest::ClosedAndWound(SlotTriangles(results, 3)));
    }
}

TEST(MarchingCubes, TheByteOffsetSelectsTheChannel)
{
    // Two 8-bit channels: the first marks x = 1, the second x = 2.
    Raster mask = Raster::ConstructEmpty(Raster::RG8, {4, 3, 3});
    mask.GetScanLinePtr(1, 1, true)[1 * 2 + 0] = 9;
    mask.GetScanLinePtr(1, 1, true)[2 * 2 + 1] = 9;
    for (const int channel : {0, 1})
    {
        LabelResults results;
        results.Reset(false);
        PolygoniseRaster(mask, {{0, 0, 0}, {3, 2, 2}}, {0, 0, 0}, {4, 3, 3}, results, channel);
        const VertexMap vertices = SlotVertices(results, 1);
        ASSERT_EQ(vertices.size(), 6u);
        const float centre = channel == 0 ? 1.5f : 2.5f;
        for (const auto& [key, p] : vertices)
            EXPECT_NEAR(glm::length(p - glm::vec3(centre, 1.5f, 1.5f)), 0.5f, 1e-6f) << channel;
    }
}

TEST(MarchingCubes, MisuseIsReportedAndReadsNothing)
{
    const Raster mask = ZvTest::MakeMask(Raster::R8, {3, 3, 3}, [](int, int, int) { return 1; });
    const Raster labels = ZvTest::MakeMask(Raster::R16, {3, 3, 3}, [](int x, int, int) { return x == 1 ? 5 : 0; });
    LabelResults results;
    results.Reset(false);
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"range past the raster", [&] { PolygoniseRaster(mask, {{0, 0, 0}, {3, 2, 2}}, {}, {3, 3, 3}, results, 0); }},
        {"negative range", [&] { PolygoniseRaster(mask, {{-1, 0, 0}, {2, 2, 2}}, {}, {3, 3, 3}, results, 0); }},
        {"empty raster", [&] { PolygoniseRaster(Raster(), s_wholeOf3, {}, {3, 3, 3}, results, 0); }},
        {"byte offset past the voxel", [&] { PolygoniseRaster(mask, s_wholeOf3, {}, {3, 3, 3}, results, 1); }},
        {"labels from bytes", [&] { PolygoniseRasterLabels(mask, s_wholeOf3, {1}, {}, {3, 3, 3}, results, 0); }},
        {"label 0", [&] { PolygoniseRasterLabels(labels, s_wholeOf3, {0}, {}, {3, 3, 3}, results, 0); }},
        {"label without a slot", [&] { PolygoniseRasterLabels(labels, s_wholeOf3, {5}, {}, {3, 3, 3}, results, 0); }},
        {"deposit without a slot", [&] { DepositRasterResult(results, {{1, {}}}, {{1, 1, 1}}, 2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::ScriptedMessageBoxes boxes;
        c.call();
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(results.GetSlot(1)->depositCount, 0);
    }
}
