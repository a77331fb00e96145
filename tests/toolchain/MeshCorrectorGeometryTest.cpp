#include "foundation/meshmanager/SurfaceMesh.h"
#include "toolchain/components/meshcorrector/MeshCorrectorGeometry.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Word 3 of a test vertex: a NaN pattern for vertex 0, a finite one for the others,
// so that a blend shows either as a lost payload or as a changed number.
uint32_t NormalBits(uint32_t vertex)
{
    return vertex == 0 ? 0x7fc00001u : 0x40000000u + vertex;
}

// A mesh of the given corners (x, y, z), every vertex padded to f floats with
// word 3 = NormalBits(vertex) and words 4.. = 10 * vertex + word.
std::unique_ptr<SurfaceMesh> MakeMesh(const std::vector<glm::vec3>& corners, const std::vector<uint32_t>& indices,
                                      int f = 4, bool shortIndices = true)
{
    auto made = std::make_unique<SurfaceMesh>("source.obj");
    SurfaceMesh& mesh = *made;
    std::vector<float> vertices;
    for (size_t v = 0; v < corners.size(); ++v)
    {
        vertices.insert(vertices.end(), {corners[v].x, corners[v].y, corners[v].z});
        vertices.push_back(FromBits(NormalBits(static_cast<uint32_t>(v))));
        for (int k = 4; k < f; ++k)
            vertices.push_back(10.0f * static_cast<float>(v) + static_cast<float>(k));
    }
    mesh.SetVertices(std::move(vertices), f);
    if (shortIndices)
        mesh.SetIndices16(std::vector<uint16_t>(indices.begin(), indices.end()));
    else
        mesh.SetIndices32(indices);
    return made;
}

std::vector<uint32_t> IndicesOf(const SurfaceMesh& mesh)
{
    if (!mesh.GetIndices16().empty())
        return std::vector<uint32_t>(mesh.GetIndices16().begin(), mesh.GetIndices16().end());
    return mesh.GetIndices32();
}

glm::vec3 Position(const SurfaceMesh& mesh, uint32_t v)
{
    const float* p = mesh.GetVertices().data() + static_cast<size_t>(v) * static_cast<size_t>(mesh.GetFloatsPerVertex());
    return glm::vec3(p[0], p[1], p[2]);
}

float Word(const SurfaceMesh& mesh, uint32_t v, int k)
{
    return mesh.GetVertices()[static_cast<size_t>(v) * static_cast<size_t>(mesh.GetFloatsPerVertex()) + static_cast<size_t>(k)];
}

// The z of each triangle's face normal: the winding seen from +z.
std::vector<float> FacingZ(const SurfaceMesh& mesh)
{
    std::vector<float> facing;
    const std::vector<uint32_t> indices = IndicesOf(mesh);
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const glm::vec3 a = Position(mesh, indices[t]), b = Position(mesh, indices[t + 1]), c = Position(mesh, indices[t + 2]);
        facing.push_back(glm::cross(b - a, c - a).z);
    }
    return facing;
}

const SplitPlane kPlaneX{glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f)};
} // namespace

TEST(MeshCorrectorGeometry, AStraddlingTriangleGivesTwoTrianglesToThePairSideAndOneToTheLoneSide)
{
    // Each row puts the lone corner at another place and on another side.
    struct Case
    {
        std::vector<glm::vec3> corners;
        size_t positiveTriangles, negativeTriangles;
    };
    const Case cases[] = {
        {{{-1, 0, 0}, {-1, 1, 0}, {1, 0, 0}}, 1, 2},  // lone positive, last
        {{{1, 0, 0}, {-1, 0, 0}, {-1, -1, 0}}, 1, 2}, // lone positive, first
        {{{1, 0, 0}, {1, 1, 0}, {-1, 0, 0}}, 2, 1},   // lone negative, last
        {{{1, 1, 0}, {-1, 0, 0}, {1, -1, 0}}, 2, 1},  // lone negative, middle
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lone side has " << std::min(c.positiveTriangles, c.negativeTriangles));
        auto source = MakeMesh(c.corners, {0, 1, 2});
        const float sourceFacing = FacingZ(*source)[0];
        SurfaceMesh positive("p"), negative("n");
        ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*source, positive, negative, kPlaneX));
        EXPECT_EQ(IndicesOf(positive).size(), 3 * c.positiveTriangles);
        EXPECT_EQ(IndicesOf(negative).size(), 3 * c.negativeTriangles);
        // Both halves hold their own corners and the two cut vertices, on the plane.
        const int positiveCorners = static_cast<int>(c.positiveTriangles == 1 ? 1 : 2);
        EXPECT_EQ(positive.GetVertexCount(), positiveCorners + 2);
        EXPECT_EQ(negative.GetVertexCount(), 3 - positiveCorners + 2);
        for (const SurfaceMesh* half : {&positive, &negative})
        {
            for (int v = half->GetVertexCount() - 2; v < half->GetVertexCount(); ++v)
                EXPECT_NEAR(Position(*half, static_cast<uint32_t>(v)).x, 0.0f, 1e-6f);
            for (const float facing : FacingZ(*half))
                EXPECT_GT(facing * sourceFacing, 0.0f) << "a half's triangle turned over";
        }
    }
}

TEST(MeshCorrectorGeometry, OrderingMovesTheLoneCornerLastKeepingTheWinding)
{
    struct Case
    {
        std::array<bool, 3> sides;
        std::array<uint32_t, 3> expected;
        bool lonePositive;
    };
    const Case cases[] = {
        {{false, false, true}, {0, 1, 2}, true},
        {{true, true, false}, {0, 1, 2}, false},
        {{true, false, false}, {1, 2, 0}, true},
        {{false, true, true}, {1, 2, 0}, false},
        {{false, true, false}, {2, 0, 1}, true},
        {{true, false, true}, {2, 0, 1}, false},
    };
    for (const Case& c : cases)
    {
        std::array<uint32_t, 3> corners{0, 1, 2};
        EXPECT_EQ(MeshCorrectorGeometry::OrderTriangleByLoneVertex(c.sides, corners), c.lonePositive);
        EXPECT_EQ(corners, c.expected);
    }
}

TEST(MeshCorrectorGeometry, ASharedCrossingEdgeGetsOneCutVertexPerHalf)
{
    // Two triangles share the edge (0, 1), which crosses x = 0; corners 2 and 3 lie
    // on either side of it.
    auto source = MakeMesh({{-1, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}}, {0, 1, 2, 1, 0, 3});
    SurfaceMesh positive("p"), negative("n");
    ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*source, positive, negative, kPlaneX));
    // The three crossing edges (0,1), (0,2), (0,3) give three cut vertices per half.
    EXPECT_EQ(positive.GetVertexCount(), 3 + 3);
    EXPECT_EQ(negative.GetVertexCount(), 1 + 3);
    int onPlane = 0;
    for (int v = 0; v < positive.GetVertexCount(); ++v)
        if (Position(positive, static_cast<uint32_t>(v)) == glm::vec3(0.0f))
            ++onPlane;
    EXPECT_EQ(onPlane, 1) << "the shared edge's cut vertex is made once";
}

TEST(MeshCorrectorGeometry, ACornerOnThePlaneCountsAsNegativeAndItsCutVertexCoincidesWithIt)
{
    // Corner 0 lies on the plane (negative side) and pairs with corner 1 on the
    // negative side; corner 2 is alone on the positive side: t = 0 on edge (0, 2).
    auto source = MakeMesh({{0, 0, 0}, {-1, 1, 0}, {1, 1, 0}}, {0, 2, 1});
    SurfaceMesh positive("p"), negative("n");
    ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*source, positive, negative, kPlaneX));
    ASSERT_EQ(negative.GetVertexCount(), 2 + 2);
    EXPECT_EQ(Position(negative, 3), glm::vec3(0.0f)) << "t = 0: the cut vertex is the pair corner";
    // Corner on the plane as the lone negative corner: t = 1 on its edges.
    auto lone = MakeMesh({{0, 0, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 2, 1});
    SurfaceMesh positive2("p"), negative2("n");
    ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*lone, positive2, negative2, kPlaneX));
    ASSERT_EQ(negative2.GetVertexCount(), 1 + 2);
    EXPECT_EQ(Position(negative2, 1), glm::vec3(0.0f));
    EXPECT_EQ(Position(negative2, 2), glm::vec3(0.0f));
}

TEST(MeshCorrectorGeometry, BitPatternWordsAreCopiedFromThePairCornerAndFloatAttributesBlended)
{
    // Lone corner 2 (positive); the cut vertices come from pair corners 0 and 1.
    const std::vector<glm::vec3> corners{{-1, 0, 0}, {-1, 1, 0}, {1, 0, 0}};
    struct Case
    {
        int floatsPerVertex;
        bool hasColor;
    };
    for (const Case c : {Case{4, false}, Case{5, true}, Case{6, false}, Case{7, true}})
    {
        SCOPED_TRACE(testing::Message() << c.floatsPerVertex << " floats per vertex");
        auto source = MakeMesh(corners, {0, 1, 2}, c.floatsPerVertex);
        if (c.hasColor)
        {
            // Colour words whose float reading is a NaN: a blend would not survive.
            std::vector<float> vertices = source->GetVertices();
            for (uint32_t v = 0; v < 3; ++v)
                vertices[v * static_cast<uint32_t>(c.floatsPerVertex) + 4] = FromBits(0xffa0b0c0u - v);
            source->SetVertices(vertices, c.floatsPerVertex);
        }
        SurfaceMesh positive("p"), negative("n");
        ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*source, positive, negative, kPlaneX));
        ASSERT_EQ(positive.GetFloatsPerVertex(), c.floatsPerVertex);
        ASSERT_EQ(positive.GetVertexCount(), 1 + 2);
        ASSERT_EQ(negative.GetVertexCount(), 2 + 2);
        for (const SurfaceMesh* half : {&positive, &negative})
        {
            const uint32_t cutAc = static_cast<uint32_t>(half->GetVertexCount() - 2);
            const uint32_t cutBc = cutAc + 1;
            EXPECT_EQ(Bits(Word(*half, cutAc, 3)), NormalBits(0)) << "word 3 of corner 0";
            EXPECT_EQ(Bits(Word(*half, cutBc, 3)), NormalBits(1)) << "word 3 of corner 1";
            int k = 4;
            if (c.hasColor)
            {
                EXPECT_EQ(Bits(Word(*half, cutAc, 4)), 0xffa0b0c0u);
                EXPECT_EQ(Bits(Word(*half, cutBc, 4)), 0xffa0b0bfu);
                k = 5;
            }
            // t = 0.5 on both edges: halfway between the corners' attribute values.
            for (; k < c.floatsPerVertex; ++k)
            {
                EXPECT_FLOAT_EQ(Word(*half, cutAc, k), (0.0f + 20.0f) / 2.0f + static_cast<float>(k));
                EXPECT_FLOAT_EQ(Word(*half, cutBc, k), (10.0f + 20.0f) / 2.0f + static_cast<float>(k));
            }
        }
    }
}

TEST(MeshCorrectorGeometry, HalfBoxesEncloseTheirCutVertices)
{
    auto source = MakeMesh({{-1, -2, 0}, {-1, 2, 0}, {3, 0, 1}}, {0, 1, 2});
    SurfaceMesh positive("p"), negative("n");
    ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*source, positive, negative, kPlaneX));
    // The positive half's only source corner is (3, 0, 1); its cut vertices reach x = 0.
    EXPECT_EQ(positive.GetBoundingBox().first.x, 0.0f);
    EXPECT_EQ(positive.GetBoundingBox().second, glm::vec3(3, 1.5f, 1));
    EXPECT_EQ(negative.GetBoundingBox().second.x, 0.0f);
    EXPECT_FLOAT_EQ(negative.GetBoundingBox().second.z, 0.25f);
}

TEST(MeshCorrectorGeometry, AHalfPastTheShortIndexRangeTakes32BitIndices)
{
    // 65,534 vertices stay 16-bit; a strip of triangles across the plane adds cut
    // vertices that push the negative half past 65,535.
    const int strip = 16;
    std::vector<glm::vec3> corners(65534 - 2 * (strip + 1), glm::vec3(-5.0f, 0.0f, 0.0f));
    std::vector<uint32_t> indices;
    const uint32_t base = static_cast<uint32_t>(corners.size());
    for (int i = 0; i <= strip; ++i)
    {
        corners.push_back({-1.0f, static_cast<float>(i), 0.0f});
        corners.push_back({1.0f, static_cast<float>(i), 0.0f});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(strip); ++i)
    {
        const uint32_t l0 = base + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        indices.insert(indices.end(), {l0, r0, l1, r0, r1, l1});
    }
    auto source = MakeMesh(corners, indices);
    ASSERT_EQ(source->GetVertexCount(), 65534);
    SurfaceMesh positive("p"), negative("n");
    ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*source, positive, negative, kPlaneX));
    EXPECT_GT(negative.GetVertexCount(), SurfaceMesh::kMaxShortIndexVertices);
    EXPECT_TRUE(negative.GetIndices16().empty());
    EXPECT_EQ(negative.GetIndices32().size(), static_cast<size_t>(negative.GetIndexCount()));
    EXPECT_FALSE(positive.GetIndices16().empty()) << "the small half stays 16-bit";
    EXPECT_EQ(IndicesOf(positive).size() + IndicesOf(negative).size(), indices.size() / 3 * 9);
}

TEST(MeshCorrectorGeometry, AMissedPlaneLeavesOneHalfEmptyAndBadSourcesAreRefused)
{
    auto source = MakeMesh({{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {0, 1, 2});
    SurfaceMesh positive("p"), negative("n");
    ASSERT_TRUE(MeshCorrectorGeometry::SplitMesh(*source, positive, negative, kPlaneX));
    EXPECT_EQ(positive.GetIndexCount(), 3);
    EXPECT_EQ(negative.GetIndexCount(), 0);

    auto outside = MakeMesh({{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {0, 1, 7});
    auto freed = MakeMesh({{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {0, 1, 2});
    freed->FreeCpuData();
    for (SurfaceMesh* bad : {outside.get(), freed.get()})
    {
        SurfaceMesh p("p"), n("n");
        EXPECT_FALSE(MeshCorrectorGeometry::SplitMesh(*bad, p, n, kPlaneX));
        EXPECT_EQ(p.GetVertexCount() + n.GetVertexCount(), 0);
        SurfaceMesh merged("m");
        EXPECT_FALSE(MeshCorrectorGeometry::MergeMeshes(merged, *bad, *source));
        EXPECT_EQ(merged.GetVertexCount(), 0);
    }
}

TEST(MeshCorrectorGeometry, MergeOffsetsTheSecondIndicesAndWidensPastTheShortRange)
{
    struct Case
    {
        int verticesEach;
        bool expectShort;
    };
    for (const Case c : {Case{30000, true}, Case{40000, false}})
    {
        SCOPED_TRACE(c.verticesEach);
        std::vector<glm::vec3> corners(static_cast<size_t>(c.verticesEach));
        for (size_t v = 0; v < corners.size(); ++v)
            corners[v] = glm::vec3(static_cast<float>(v % 100), static_cast<float>(v / 100), 0.0f);
        const std::vector<uint32_t> indices{0, 1, 100, static_cast<uint32_t>(c.verticesEach - 1), 1, 0};
        auto first = MakeMesh(corners, indices);
        auto second = MakeMesh(corners, indices);
        first->SetBoundingBox(glm::vec3(-1.0f), glm::vec3(1.0f));
        second->SetBoundingBox(glm::vec3(0.0f, 0.0f, -3.0f), glm::vec3(2.0f, 0.5f, 0.0f));
        SurfaceMesh merged("a_m.obj");
        ASSERT_TRUE(MeshCorrectorGeometry::MergeMeshes(merged, *first, *second));
        EXPECT_EQ(merged.GetIndices16().empty(), !c.expectShort);
        EXPECT_EQ(merged.GetVertexCount(), 2 * c.verticesEach);
        EXPECT_EQ(merged.GetFloatsPerVertex(), 4);
        const std::vector<uint32_t> merged32 = IndicesOf(merged);
        ASSERT_EQ(merged32.size(), 12u);
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(merged32[i], indices[i]);
            EXPECT_EQ(merged32[6 + i], indices[i] + static_cast<uint32_t>(c.verticesEach));
        }
        EXPECT_EQ(Position(merged, static_cast<uint32_t>(c.verticesEach) + 101), Position(*second, 101));
        EXPECT_EQ(Bits(Word(merged, static_cast<uint32_t>(c.verticesEach) + 5, 3)), NormalBits(5));
        EXPECT_EQ(merged.GetBoundingBox().first, glm::vec3(-1.0f, -1.0f, -3.0f));
        EXPECT_EQ(merged.GetBoundingBox().second, glm::vec3(2.0f, 1.0f, 1.0f));
    }
}

TEST(MeshCorrectorGeometry, MergeReadsFullLayoutsAndPositionOnlyCopiesAlike)
{
    // A new mesh keeps its seven-float layout; the merge takes its first four words.
    auto wide = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 7, false);
    auto narrow = MakeMesh({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {0, 2, 1}, 4, false);
    SurfaceMesh merged("m");
    ASSERT_TRUE(MeshCorrectorGeometry::MergeMeshes(merged, *wide, *narrow));
    EXPECT_TRUE(merged.GetIndices16().empty()) << "a 32-bit input keeps the result 32-bit";
    EXPECT_EQ(IndicesOf(merged), (std::vector<uint32_t>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(Position(merged, 2), glm::vec3(0, 1, 0));
    EXPECT_EQ(Bits(Word(merged, 2, 3)), NormalBits(2));
    EXPECT_EQ(Position(merged, 3), glm::vec3(5, 0, 0));
}
