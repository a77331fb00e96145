#include "toolchain/components/cutplane/CutPlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace CutPlaneGeometry;

namespace
{
const glm::vec3 kMin(0.0f), kMax(1.0f);

int DifferingComponents(const glm::vec3& a, const glm::vec3& b)
{
    int count = 0;
    for (int k = 0; k < 3; ++k)
        count += a[k] != b[k] ? 1 : 0;
    return count;
}

TEST(CutPlaneGeometry, FaceParallelPlaneCrossesOnlyTheEdgesAcrossIt)
{
    const glm::vec4 plane(1.0f, 0.0f, 0.0f, -0.5f);
    EXPECT_EQ(IntersectPlaneBox(plane, kMin, kMax),
              (std::vector<glm::vec3>{{0.5f, 0, 0}, {0.5f, 1, 0}, {0.5f, 0, 1}, {0.5f, 1, 1}}));

    // The outline walks around the face instead of across it.
    const std::vector<glm::vec3> outline = PlaneOutline(plane, kMin, kMax, false);
    ASSERT_EQ(outline.size(), 4u);
    for (size_t i = 0; i < outline.size(); ++i)
        EXPECT_EQ(DifferingComponents(outline[i], outline[(i + 1) % outline.size()]), 1) << i;
}

TEST(CutPlaneGeometry, CornerCrossingsCountAtTheEndOfAnEdgeNotAtItsStart)
{
    // Through the three corners next to the origin: each is the end of one edge and
    // the start of two others, so each comes once.
    EXPECT_EQ(IntersectPlaneBox({1, 1, 1, -1}, kMin, kMax),
              (std::vector<glm::vec3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // Touching the box only at its first corner: that corner starts all its edges.
    EXPECT_TRUE(IntersectPlaneBox({1, 1, 1, 0}, kMin, kMax).empty());
    // Touching only at the far corner: three edges end there; the outline keeps one.
    EXPECT_EQ(IntersectPlaneBox({1, 1, 1, -3}, kMin, kMax), (std::vector<glm::vec3>(3, glm::vec3(1.0f))));
    EXPECT_EQ(PlaneOutline({1, 1, 1, -3}, kMin, kMax, false), (std::vector<glm::vec3>{glm::vec3(1.0f)}));
}

TEST(CutPlaneGeometry, PlaneMissingTheBoxIsOutlinedOnTheNearestFaceOnlyWhenSnapping)
{
    const glm::vec4 above(0.0f, 0.0f, 1.0f, -2.0f);
    EXPECT_TRUE(PlaneOutline(above, kMin, kMax, false).empty());
    const std::vector<glm::vec3> face = PlaneOutline(above, kMin, kMax, true);
    ASSERT_EQ(face.size(), 4u);
    for (const glm::vec3& corner : face)
        EXPECT_EQ(corner.z, 1.0f);
    for (size_t i = 0; i < face.size(); ++i)
        EXPECT_EQ(DifferingComponents(face[i], face[(i + 1) % face.size()]), 1) << i;

    // Below the box, the bottom face.
    for (const glm::vec3& corner : NearestBoxCorners({0, 0, -2, -1}, kMin, kMax))
        EXPECT_EQ(corner.z, 0.0f);
}

TEST(CutPlaneGeometry, EmptyAndNonFinitePlanesHaveNoOutline)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const glm::vec4& plane : {glm::vec4(0.0f), glm::vec4(nan, 0, 1, 0), glm::vec4(0, 0, 1, inf)})
        EXPECT_TRUE(PlaneOutline(plane, kMin, kMax, true).empty()) << plane.x << " " << plane.w;
}

TEST(CutPlaneGeometry, DominantAxisTakesTheFirstOfEqualComponentsAndMinusOneForZero)
{
    struct Case
    {
        glm::vec3 v, axis;
    };
    const Case cases[] = {
        {{0.2f, -0.9f, 0.1f}, {0, -1, 0}}, {{0.5f, 0.5f, 0.0f}, {1, 0, 0}}, {{0.0f, -0.5f, 0.5f}, {0, -1, 0}},
        {{0.0f, 0.0f, 0.0f}, {-1, 0, 0}},  {{0.0f, 0.0f, 2.0f}, {0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DominantAxis(c.v), c.axis) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(CutPlaneGeometry, SliceNumberRunsFromTheNearFaceToTheFarFaceAndIsClamped)
{
    const glm::ivec3 dims(100, 50, 21);
    const glm::vec3 voxel(0.5f, 0.5f, 2.0f);
    struct Case
    {
        float position;
        int axis;
        int slice;
    };
    const Case cases[] = {
        {-25.0f, 0, 0},  {25.0f, 0, 100}, {-30.0f, 0, 0}, {40.0f, 0, 100}, {0.0f, 0, 50},
        // 21 / 2 is 10; 1 / 2 + 10 = 10.5 rounds away from zero.
        {1.0f, 2, 11}, {-21.0f, 2, 0}, {22.0f, 2, 21},
    };
    for (const Case& c : cases)
    {
        glm::vec3 point(0.0f);
        point[c.axis] = c.position;
        EXPECT_EQ(SliceNumber(point, c.axis, dims, voxel), c.slice) << c.position << " on axis " << c.axis;
    }
}

TEST(CutPlaneGeometry, SliceLabelNamesThePlaneOfTheSnappedNormal)
{
    EXPECT_EQ(SliceAxis({0, 0, -1}), 2);
    EXPECT_EQ(SliceAxis({1, 0, 0}), 0);
    EXPECT_EQ(SliceAxis({0, 0, 0}), -1);
    EXPECT_EQ(SliceLabelText(SliceAxis({0, 0, -1}), 7), "XY Slice 7");
    EXPECT_EQ(SliceLabelText(0, 12), "YZ Slice 12");
    EXPECT_EQ(SliceLabelText(1, 0), "XZ Slice 0");
}
} // namespace
