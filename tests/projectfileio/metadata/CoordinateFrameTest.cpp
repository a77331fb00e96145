#include "projectfileio/metadata/CoordinateFrame.h"
#include "support/GlmExpect.h"

#include <gtest/gtest.h>

#include <vector>

using ZvTest::ExpectNear;

using ProjectIO::CoordinateFrame;

namespace
{
CoordinateFrame MakeFrame(CoordinateFrame::Origin origin, CoordinateFrame::Units units)
{
    CoordinateFrame frame({0.5f, 0.5f, 2.0f}, {100.0f, 200.0f, 10.0f});
    frame.SetOrigin(origin);
    frame.SetUnits(units);
    return frame;
}

constexpr float kTolerance = 1e-4f;
} // namespace

TEST(CoordinateFrame, PointConversionsFollowTheCaseTable)
{
    using O = CoordinateFrame;
    struct Case
    {
        CoordinateFrame::Origin frameOrigin;
        CoordinateFrame::Units frameUnits;
        glm::vec3 point;
        CoordinateFrame::Origin pointOrigin;
        CoordinateFrame::Units pointUnits;
        glm::vec3 expected;
    };
    const std::vector<Case> cases = {
        // Centred voxels into corner-based physical units: move by half the extent, then scale.
        {O::BottomLeft, O::PhysicalUnits, {0, 0, 0}, O::Center, O::Voxels, {25, 50, 10}},
        {O::Center, O::PhysicalUnits, {0, 0, 0}, O::BottomLeft, O::Voxels, {-25, -50, -10}},
        {O::BottomLeft, O::PhysicalUnits, {10, 10, 10}, O::BottomLeft, O::PhysicalUnits, {10, 10, 10}},
        // Corner-based physical units into centred voxels: scale, then move.
        {O::Center, O::Voxels, {5, 5, 4}, O::BottomLeft, O::PhysicalUnits, {-40, -90, -3}},
        {O::BottomLeft, O::Voxels, {5, 5, 4}, O::Center, O::PhysicalUnits, {60, 110, 7}},
        {O::Center, O::Voxels, {5, 5, 4}, O::Center, O::PhysicalUnits, {10, 10, 2}},
        // Same units, other origin: half the extent, in the frame's units.
        {O::BottomLeft, O::PhysicalUnits, {1, 1, 1}, O::Center, O::PhysicalUnits, {26, 51, 11}},
        {O::Center, O::Voxels, {1, 1, 1}, O::BottomLeft, O::Voxels, {-49, -99, -4}},
        {O::BottomLeft, O::Voxels, {1, 1, 1}, O::Center, O::Voxels, {51, 101, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameOrigin << "/" << c.frameUnits << " point "
                                        << c.pointOrigin << "/" << c.pointUnits);
        const CoordinateFrame frame = MakeFrame(c.frameOrigin, c.frameUnits);
        const glm::vec3 converted = frame.ToCustomFrame(c.point, c.pointOrigin, c.pointUnits);
        ExpectNear(converted, c.expected, kTolerance);
        // Converting back gives the point it came from.
        ExpectNear(frame.FromCustomFrame(converted, c.pointOrigin, c.pointUnits), c.point, kTolerance);
    }
}

TEST(CoordinateFrame, RoundTripsBetweenEveryPairOfConventions)
{
    const CoordinateFrame::Origin origins[] = {CoordinateFrame::Center, CoordinateFrame::BottomLeft};
    const CoordinateFrame::Units units[] = {CoordinateFrame::Voxels, CoordinateFrame::PhysicalUnits};
    const glm::vec3 point(3.5f, -7.25f, 12.0f);
    for (auto frameOrigin : origins)
        for (auto frameUnits : units)
            for (auto otherOrigin : origins)
                for (auto otherUnits : units)
                {
                    const CoordinateFrame frame = MakeFrame(frameOrigin, frameUnits);
                    ExpectNear(frame.ToCustomFrame(frame.FromCustomFrame(point, otherOrigin, otherUnits),
                                                           otherOrigin, otherUnits),
                                       point, kTolerance);
                    if (frameOrigin == otherOrigin && frameUnits == otherUnits)
                    {
                        EXPECT_EQ(frame.ToCustomFrame(point, otherOrigin, otherUnits), point);
                    }
                }
}

TEST(CoordinateFrame, LengthsScaleByTheMeanVoxelSize)
{
    CoordinateFrame physical({1, 2, 3}, {10, 10, 10});
    EXPECT_FLOAT_EQ(physical.ToCustomFrame(3.0f, CoordinateFrame::Voxels), 6.0f);
    EXPECT_FLOAT_EQ(physical.ToCustomFrame(3.0f, CoordinateFrame::PhysicalUnits), 3.0f);
    EXPECT_FLOAT_EQ(physical.FromCustomFrame(6.0f, CoordinateFrame::Voxels), 3.0f);
    EXPECT_FLOAT_EQ(physical.FromCustomFrame(6.0f, CoordinateFrame::PhysicalUnits), 6.0f);

    CoordinateFrame voxels({1, 2, 3}, {10, 10, 10});
    voxels.SetUnits(CoordinateFrame::Voxels);
    EXPECT_FLOAT_EQ(voxels.ToCustomFrame(6.0f, CoordinateFrame::PhysicalUnits), 3.0f);
    EXPECT_FLOAT_EQ(voxels.FromCustomFrame(3.0f, CoordinateFrame::PhysicalUnits), 6.0f);
    EXPECT_FLOAT_EQ(voxels.FromCustomFrame(3.0f, CoordinateFrame::Voxels), 3.0f);
}

TEST(CoordinateFrame, DefaultFrameChangesNothing)
{
    const CoordinateFrame frame;
    const glm::vec3 point(4, 5, 6);
    for (auto origin : {CoordinateFrame::Center, CoordinateFrame::BottomLeft})
        for (auto units : {CoordinateFrame::Voxels, CoordinateFrame::PhysicalUnits})
        {
            EXPECT_EQ(frame.ToCustomFrame(point, origin, units), point);
            EXPECT_EQ(frame.FromCustomFrame(point, origin, units), point);
            EXPECT_FLOAT_EQ(frame.ToCustomFrame(2.5f, units), 2.5f);
            EXPECT_FLOAT_EQ(frame.FromCustomFrame(2.5f, units), 2.5f);
        }
}
