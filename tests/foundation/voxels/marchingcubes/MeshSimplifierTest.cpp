#include "MeshTestSupport.h"

#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "foundation/voxels/marchingcubes/MeshSimplifier.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MarchingCubes;

TEST(MeshSimplifier, AMarchingCubesSphereKeepsAThirdStaysClosedAndFacesOutward)
{
    const glm::ivec3 lattice(26);
    const glm::vec3 centre(12.4f, 12.7f, 12.2f);
    const Raster mask = ZvTest::MakeMask(Raster::R8, lattice, [&](int x, int y, int z)
                                         { return glm::length(glm::vec3(x, y, z) - centre) < 10.0f ? 1 : 0; });
    LabelResults results;
    results.Reset(false);
    PolygoniseRaster(mask, {{0, 0, 0}, lattice - 1}, {0, 0, 0}, lattice, results, 0);
    const auto whole = BuildLabelMesh(results, false, 1);
    ASSERT_GT(whole->triangleCount, 2000u);

    const auto simplified = BuildSimplifiedLabelMesh(results, false, 1);
    EXPECT_LE(simplified->triangleCount, whole->triangleCount / 3);
    EXPECT_GT(simplified->triangleCount, whole->triangleCount / 4);
    EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(*simplified)));
    // Voxel centres sit at +0.5: the surface's centre is the ball's plus 0.5.
    const glm::vec3 surfaceCentre = centre + glm::vec3(0.5f);
    for (uint64_t t = 0; t < simplified->triangleCount; ++t)
    {
        const glm::vec3 normal = ZvTest::FaceNormal(*simplified, t);
        EXPECT_GT(glm::dot(glm::normalize(normal), glm::normalize(ZvTest::Centroid(*simplified, t) - surfaceCentre)),
                  0.2f)
            << "triangle " << t;
        const float distance = glm::length(ZvTest::Centroid(*simplified, t) - surfaceCentre);
        EXPECT_NEAR(distance, 10.0f, 1.5f) << "triangle " << t;
    }
}

TEST(MeshSimplifier, AnOpenGridNeverCollapsesAnEdgeBetweenBorderAndInterior)
{
    // A flat 2 x 2 square fanned around its one interior vertex: eight triangles
    // facing +z. Every edge from the centre joins it to a border vertex.
    const std::vector<glm::vec3> ring = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0},
                                         {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}};
    MeshSimplifier simplifier;
    simplifier.AddVertex(glm::vec3(1, 1, 0));
    for (const glm::vec3& p : ring)
        simplifier.AddVertex(p);
    for (int32_t i = 0; i < 8; ++i)
        simplifier.AddTriangle(0, 1 + i, 1 + (i + 1) % 8);
    simplifier.Simplify(1, 7.0, false);

    const auto& vertices = simplifier.GetVertices();
    const auto& triangles = simplifier.GetTriangles();
    ASSERT_LT(triangles.size(), 8u) << "edges along the border collapse";
    ASSERT_FALSE(triangles.empty());
    // The centre neither moved nor merged: every triangle still has it.
    for (const auto& t : triangles)
    {
        int centres = 0;
        for (int32_t c : t.corners)
            centres += vertices[c].position == glm::vec3(1, 1, 0) ? 1 : 0;
        EXPECT_EQ(centres, 1);
        const glm::vec3 p0 = vertices[t.corners[0]].position;
        EXPECT_GT(glm::cross(vertices[t.corners[1]].position - p0, vertices[t.corners[2]].position - p0).z, 0.0f);
    }
}

TEST(MeshSimplifier, ATargetAtOrAboveTheCountOnlyDropsUnusedVertices)
{
    // A tetrahedron whose vertex 2 no triangle uses.
    const std::vector<glm::vec3> positions = {{0, 0, 0}, {1, 0, 0}, {9, 9, 9}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<std::array<int32_t, 3>> corners = {{0, 3, 1}, {0, 1, 4}, {0, 4, 3}, {1, 3, 4}};
    for (const int32_t target : {4, 10})
    {
        MeshSimplifier simplifier;
        for (const glm::vec3& p : positions)
            simplifier.AddVertex(p);
        for (const auto& c : corners)
            simplifier.AddTriangle(c[0], c[1], c[2]);
        simplifier.Simplify(target, 7.0, false);

        ASSERT_EQ(simplifier.GetVertices().size(), 4u);
        ASSERT_EQ(simplifier.GetTriangles().size(), 4u);
        for (size_t t = 0; t < corners.size(); ++t)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(simplifier.GetVertices()[simplifier.GetTriangles()[t].corners[j]].position,
                          positions[corners[t][j]]);

        std::vector<MeshVertex> written(4, MeshVertex{0, 0, 0, 77});
        std::vector<uint64_t> indices(12);
        simplifier.WriteMesh(written, indices);
        EXPECT_EQ(indices, (std::vector<uint64_t>{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
        EXPECT_EQ(written[2].x, 0.0f);
        EXPECT_EQ(written[2].y, 1.0f);
        EXPECT_EQ(written[2].normal, 77u) << "the normal word is left alone";
    }
}

TEST(MeshSimplifier, TheThresholdRisesWithThePass)
{
    EXPECT_DOUBLE_EQ(MeshSimplifier::PassThreshold(0, 7.0), 1e-9 * 2187.0);
    EXPECT_DOUBLE_EQ(MeshSimplifier::PassThreshold(99, 7.0), 1e-9 * std::pow(102.0, 7.0));
}

TEST(MeshSimplifier, TwoTrianglesWithTargetZeroEndAsAValidMesh)
{
    MeshSimplifier simplifier;
    for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 1, 0), glm::vec3(0, 1, 0)})
        simplifier.AddVertex(p);
    simplifier.AddTriangle(0, 1, 2);
    simplifier.AddTriangle(0, 2, 3);
    simplifier.Simplify(0, 7.0, false);
    for (const auto& t : simplifier.GetTriangles())
        for (int32_t c : t.corners)
        {
            EXPECT_GE(c, 0);
            EXPECT_LT(c, static_cast<int32_t>(simplifier.GetVertices().size()));
        }
}
