#include "sharedconstants/ControllerConstants.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <gtest/gtest.h>

namespace
{
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << what << " component " << i;
}
} // namespace

TEST(ControllerConstants, TiltRotatesMinusThirtyDegreesAboutX)
{
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), glm::radians(-30.0f), glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(ControllerTiltCos, glm::cos(glm::radians(30.0f)));

    for (const glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
    {
        const glm::vec3 expected(rotation * glm::vec4(axis, 0.0f));
        ExpectNear(glm::vec3(ControllerTilt * glm::vec4(axis, 0.0f)), expected, "4x4");
        ExpectNear(ControllerTilt3 * axis, expected, "3x3");
    }
    ExpectNear(ControllerTilt3 * glm::vec3(0, 1, 0), glm::vec3(0, ControllerTiltCos, -0.5f), "+y");
}

TEST(ControllerConstants, TiltedTransformHasZeroFourthColumnAtAnyPosition)
{
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), glm::vec3(1.5f, -2.0f, 0.75f)) *
                           glm::mat4_cast(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3))));
    const glm::mat4 tilted = pose * ControllerTilt;
    EXPECT_EQ(tilted[3], glm::vec4(0.0f));
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(tilted[column][row], (pose * glm::mat4(ControllerTilt3))[column][row], 1e-6f);
}

TEST(ControllerConstants, TrackingSpaceYUpBecomesWorldZUp)
{
    ExpectNear(glm::vec3(TrackingToWorld * glm::vec4(0, 1, 0, 0)), glm::vec3(0, 0, 1), "+y");
    ExpectNear(glm::vec3(TrackingToWorld * glm::vec4(0, 0, 1, 0)), glm::vec3(0, -1, 0), "+z");
    ExpectNear(glm::vec3(TrackingToWorld * glm::vec4(2, 3, 4, 1)), glm::vec3(2, -4, 3), "point");
}
