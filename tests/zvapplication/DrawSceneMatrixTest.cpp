#include "zvapplication/DrawSceneMatrix.h"

#include "tqframework/tqvr/VRTypes.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace
{
TEST(DrawSceneMatrixTest, DesktopViewsAreRotationsAndLevelOnesMatchTheHeadsetBasis)
{
    // A level camera sees the world as a headset's y-up tracking frame maps onto it.
    for (const glm::vec3& level : {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(-0.6f, 0.8f, 0)})
    {
        const glm::mat4 m = DesktopSceneMatrix(level);
        const glm::mat4 expected = TQ::VR::RuntimeToWorld();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(m[c][r], expected[c][r], 1e-6f) << c << "," << r;
    }
    // Pitched cameras keep an orthonormal, right-handed basis.
    for (const glm::vec3& d : {glm::vec3(0, 0, -1), glm::vec3(0, 0.6f, 0.8f), glm::vec3(0.48f, 0.64f, -0.6f)})
    {
        const glm::mat3 m(DesktopSceneMatrix(d));
        EXPECT_NEAR(glm::determinant(m), 1.0f, 1e-5f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(glm::length(m[i]), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(m[0], m[1]), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(m[1], m[2]), 0.0f, 1e-5f);
    }
}
} // namespace
