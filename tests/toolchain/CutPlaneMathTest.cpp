#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/cutplane/CutPlaneMath.h"

#include "support/GlmExpect.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

using namespace CutPlaneMath;

namespace
{
TEST(CutPlaneMath, CutPointLiesAheadOfTheControllerOrBesideItForAPatch)
{
    // A controller at p pointing along -z (its z axis points back), no tilt.
    const glm::mat4 m(1.0f);
    const glm::vec3 p(1.0f, 1.5f, 0.0f);
    ZvTest::ExpectNear(ComputeCutPose(m, p, 0.0f, 0.0f, true).roomPoint, glm::vec3(1.0f, 1.5f, -0.07f));

    // A 10 cm patch: its centre 7 cm beside and ahead, left of the right hand, right of the left.
    ZvTest::ExpectNear(ComputeCutPose(m, p, 0.0f, 0.1f, true).roomPoint, glm::vec3(1.0f - 0.07f, 1.5f, -0.14f));
    ZvTest::ExpectNear(ComputeCutPose(m, p, 0.0f, 0.1f, false).roomPoint, glm::vec3(1.0f + 0.07f, 1.5f, -0.14f));

    // A tilt of 90 degrees turns the plane's normal (the controller's -y) onto its +z... about X.
    const glm::mat4 tilted = ComputeCutPose(m, p, 90.0f, 0.0f, true).tilted;
    ZvTest::ExpectNear(glm::vec3(tilted * glm::vec4(0, -1, 0, 0)), glm::vec3(0, 0, -1), 1e-5f);
}

TEST(CutPlaneMath, NormalsAreTakenToTheDataFrameAndSnappedOnRequest)
{
    const glm::mat4 inverse(1.0f);
    const glm::vec3 dims(2.0f, 1.0f, 1.0f);
    const glm::vec3 tiltedNormal = glm::normalize(glm::vec3(0.3f, 1.0f, 0.0f));
    const glm::vec3 n = LocalNormal(tiltedNormal, inverse, dims, false);
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
    ZvTest::ExpectNear(n, glm::normalize(glm::vec3(0.6f, 1.0f, 0.0f)));
    ZvTest::ExpectNear(LocalNormal(tiltedNormal, inverse, dims, true), glm::vec3(0, 1, 0));
    // A zero normal stays zero instead of becoming NaN, and snaps to -x.
    ZvTest::ExpectNear(LocalNormal(glm::vec3(0.0f), inverse, dims, false), glm::vec3(0.0f));
    ZvTest::ExpectNear(LocalNormal(glm::vec3(0.0f), inverse, dims, true), glm::vec3(-1, 0, 0));
}

TEST(CutPlaneMath, PlaneAndSlabPassThroughTheirPointsAndFaceEachOther)
{
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    const glm::vec4 plane = PlaneThrough(n, {3.0f, 4.0f, 0.5f});
    EXPECT_EQ(plane, glm::vec4(0, 0, 1, -0.5f));

    const auto [near, far] = SlabPlanes(n, {0, 0, 0.5f}, {0, 0, 0.75f});
    EXPECT_EQ(near, glm::vec4(0, 0, 1, -0.5f));
    EXPECT_EQ(far, glm::vec4(0, 0, -1, 0.75f));
    // A point between the two is on the kept side of both.
    const glm::vec4 inside(0, 0, 0.6f, 1);
    EXPECT_GT(glm::dot(near, inside), 0.0f);
    EXPECT_GT(glm::dot(far, inside), 0.0f);
}

TEST(CutPlaneMath, DialStepsAcrossTheRingEndTurnTheRightWay)
{
    struct Case
    {
        int previous, current, step;
    };
    const Case cases[] = {
        {3, 4, 1}, {4, 3, -1}, {7, 7, 0}, {24, 0, 1}, {0, 24, -1}, {0, 1, 1}, {24, 23, -1}, {2, 9, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialStep(c.previous, c.current, 25), c.step) << c.previous << " -> " << c.current;
}

TEST(CutPlaneMath, SlabWidthIsPulledIntoItsRangeWithTheUpperBoundLast)
{
    const glm::vec3 voxel(0.5f, 0.25f, 1.0f);
    const glm::vec3 dims(30.0f, 40.0f, 0.0f); // diagonal 50, upper bound 10
    EXPECT_FLOAT_EQ(CutPlane::ClampSlabWidth(0.1f, voxel, dims), 0.25f);
    EXPECT_FLOAT_EQ(CutPlane::ClampSlabWidth(12.0f, voxel, dims), 10.0f);
    EXPECT_FLOAT_EQ(CutPlane::ClampSlabWidth(5.0f, voxel, dims), 5.0f);
    // Voxels larger than a fifth of the diagonal: the upper bound wins.
    EXPECT_FLOAT_EQ(CutPlane::ClampSlabWidth(1.0f, glm::vec3(20.0f), dims), 10.0f);
}

TEST(CutPlaneMath, BladeIsASquareBesideTheControllerTiltedWithTheAngle)
{
    const glm::mat4 m(1.0f);
    const glm::vec3 p(0.0f);
    const auto right = BladeCorners(0.0f, m, p, true);
    ZvTest::ExpectNear(right[2], glm::vec3(-0.15f, 0.0f, -0.07f));
    ZvTest::ExpectNear(right[0], glm::vec3(-0.15f, 0.0f, -0.22f));
    ZvTest::ExpectNear(right[1], glm::vec3(0.0f, 0.0f, -0.22f));
    const auto left = BladeCorners(0.0f, m, p, false);
    ZvTest::ExpectNear(left[2], glm::vec3(0.15f, 0.0f, -0.07f));
    ZvTest::ExpectNear(left[1], glm::vec3(0.0f, 0.0f, -0.22f));
    // Tilted by 90 degrees the blade stands up along +y.
    const auto up = BladeCorners(90.0f, m, p, true);
    ZvTest::ExpectNear(up[0], glm::vec3(-0.15f, 0.15f, -0.07f), 1e-5f);
}
} // namespace
