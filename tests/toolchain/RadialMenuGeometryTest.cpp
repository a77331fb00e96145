#include "sharedconstants/RadialDirections.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/components/radialmenu/RadialMenuGeometry.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace RadialDirection;
using namespace RadialMenuGeometry;

void ExpectNearAxis(const glm::vec3& actual, const glm::vec3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(RadialDirectionsTest, EachDirectionHasItsNameSuffixAndOffsets)
{
    const struct
    {
        int direction;
        const char* name;
        const char* suffix;
        glm::vec2 offset2;
        glm::vec3 offset3;
    } cases[] = {
        {kUp, "Up", "_up", {0, 1}, {0, 0, -1}},
        {kDown, "Down", "_down", {0, -1}, {0, 0, 1}},
        {kLeft, "Left", "_left", {-1, 0}, {-1, 0, 0}},
        {kRight, "Right", "_right", {1, 0}, {1, 0, 0}},
        {kUpLeft, "UpLeft", "_upLeft", {-0.55f, 1}, {-0.55f, 0, -1}},
        {kUpRight, "UpRight", "_upRight", {0.55f, 1}, {0.55f, 0, -1}},
        {kDownLeft, "DownLeft", "_downLeft", {-0.55f, -1}, {-0.55f, 0, 1}},
        {kDownRight, "DownRight", "_downRight", {0.55f, -1}, {0.55f, 0, 1}},
        {kCenter, "Center", "_center", {0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RadialDirectionName(c.direction), c.name);
        EXPECT_EQ(ParseRadialDirectionSuffix(c.suffix), c.direction);
        EXPECT_EQ(RadialDirectionToVector2(c.direction), c.offset2);
        EXPECT_EQ(RadialDirectionToVector(c.direction), c.offset3);
    }
    for (const int none : {kNone, 42, -1})
    {
        EXPECT_EQ(RadialDirectionName(none), "None") << none;
        EXPECT_EQ(RadialDirectionToVector(none), glm::vec3(0.0f)) << none;
        EXPECT_EQ(RadialDirectionToVector2(none), glm::vec2(0.0f)) << none;
    }
    for (const char* unlisted : {"_Up", "_UP", "up", "_up ", "", "_none", "_upleft"})
        EXPECT_EQ(ParseRadialDirectionSuffix(unlisted), kNone) << '"' << unlisted << '"';
}

TEST(RadialMenuGeometryTest, TheThumbPicksTheBestScoringDirectionOrTheCentre)
{
    const struct
    {
        glm::vec2 thumb;
        int four;
        int six;
    } cases[] = {
        {{0.0f, 0.0f}, kCenter, kCenter},
        {{0.2f, -0.25f}, kCenter, kCenter}, // 0.32 from the centre
        {{0.0f, 0.33f}, kUp, kUpRight},     // on the edge of the centre; UpLeft and UpRight tie
        {{0.5f, 0.5f}, kRight, kUpRight},   // Up and Right tie: the later candidate wins
        {{0.0f, -1.0f}, kDown, kDownRight}, // DownLeft and DownRight tie
        {{-1.0f, 0.0f}, kLeft, kLeft},
        {{1.0f, 0.0f}, kRight, kRight},
        {{-0.5f, 0.8f}, kUp, kUpLeft},
        {{-0.5f, -0.8f}, kDown, kDownLeft},
        {{0.5f, -0.8f}, kDown, kDownRight},
        {{std::nanf(""), 0.0f}, kCenter, kCenter},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.thumb.x) + ", " + std::to_string(c.thumb.y));
        EXPECT_EQ(FourDirectionFromTouchpad(c.thumb), c.four);
        EXPECT_EQ(SixDirectionFromTouchpad(c.thumb), c.six);
    }
}

TEST(RadialMenuGeometryTest, AButtonModeMenuStandsUprightFacingTheHeadAndSpacesItsSpheres)
{
    const glm::vec3 centre(1.0f, 2.0f, 1.2f);
    glm::mat4 orientation(1.0f);
    // The head straight along +y, a little higher: only the horizontal direction counts.
    ASSERT_TRUE(FacingOrientation(centre, centre + glm::vec3(0.0f, 3.0f, 0.4f), orientation));
    ExpectNearAxis(glm::vec3(orientation[0]), {-1, 0, 0}, "right axis");
    ExpectNearAxis(glm::vec3(orientation[1]), {0, 0, 1}, "up axis");
    ExpectNearAxis(glm::vec3(orientation[2]), {0, 1, 0}, "facing axis");
    EXPECT_EQ(orientation[3], glm::vec4(0, 0, 0, 1));

    ExpectNearAxis(SpherePosition(centre, orientation, kUp), centre + glm::vec3(0, 0, 0.1f), "Up");
    ExpectNearAxis(SpherePosition(centre, orientation, kDown), centre + glm::vec3(0, 0, -0.1f), "Down");
    ExpectNearAxis(SpherePosition(centre, orientation, kRight), centre + glm::vec3(-0.1f, 0, 0), "Right");
    ExpectNearAxis(SpherePosition(centre, orientation, kLeft), centre + glm::vec3(0.1f, 0, 0), "Left");
    ExpectNearAxis(SpherePosition(centre, orientation, kUpLeft), centre + glm::vec3(0.055f, 0, 0.1f), "UpLeft");
    ExpectNearAxis(SpherePosition(centre, orientation, kDownRight), centre + glm::vec3(-0.055f, 0, -0.1f), "DownRight");

    // Straight above or below, or nowhere, there is no side to face: the orientation stays.
    const glm::mat4 before = orientation;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const glm::vec3& head : {centre + glm::vec3(0, 0, 0.5f), centre - glm::vec3(0, 0, 0.5f), centre,
                                  glm::vec3(nan, 0.0f, 0.0f)})
    {
        EXPECT_FALSE(FacingOrientation(centre, head, orientation));
        EXPECT_EQ(orientation, before);
    }
}

TEST(RadialMenuGeometryTest, ATouchpadMenuSitsHalfSizeTiltedBackAboveThePad)
{
    const glm::vec3 tip(0.3f, -0.2f, 1.1f);
    const glm::mat4 placement = TouchpadMenuTransform(glm::mat4(1.0f), tip);
    const float c = std::cos(1.0471976f);
    const float s = std::sin(1.0471976f);
    ExpectNearAxis(glm::vec3(placement[0]), {0.5f, 0, 0}, "x axis");
    ExpectNearAxis(glm::vec3(placement[1]), 0.5f * glm::vec3(0, c, -s), "y axis tilted back");
    ExpectNearAxis(glm::vec3(placement[2]), 0.5f * glm::vec3(0, s, c), "z axis");
    ExpectNearAxis(glm::vec3(placement[3]), tip + 0.2f * glm::vec3(placement[1]) + 0.14f * glm::vec3(placement[2]),
               "lifted above the tip");
    EXPECT_FLOAT_EQ(placement[3].w, 1.0f);
}
} // namespace
