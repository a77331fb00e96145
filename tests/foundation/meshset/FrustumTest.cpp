#include "foundation/meshset/Frustum.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{
// A 90-degree frustum at the origin looking down -z, from 1 to 10.
Frustum MakeFrustum()
{
    const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    return Frustum(projection * view);
}

TEST(FrustumTest, PlanesAreNormalisedAndCornersSpanTheViewVolume)
{
    const Frustum frustum = MakeFrustum();
    for (const glm::vec4& plane : frustum.GetPlanes())
        EXPECT_NEAR(glm::length(glm::vec3(plane)), 1.0f, 1e-5f);
    // Right plane first: x <= -z.
    EXPECT_NEAR(frustum.GetPlanes()[Frustum::Right].x, -std::sqrt(0.5f), 1e-5f);
    const glm::vec3 nearCorner = frustum.GetCorners()[1 | 2]; // right, top, near
    EXPECT_NEAR(nearCorner.x, 1.0f, 1e-4f);
    EXPECT_NEAR(nearCorner.y, 1.0f, 1e-4f);
    EXPECT_NEAR(nearCorner.z, -1.0f, 1e-4f);
    const glm::vec3 farCorner = frustum.GetCorners()[4]; // left, bottom, far
    EXPECT_NEAR(farCorner.x, -10.0f, 1e-3f);
    EXPECT_NEAR(farCorner.z, -10.0f, 1e-3f);
}

TEST(FrustumTest, BoxTests)
{
    const Frustum frustum = MakeFrustum();
    struct Case
    {
        glm::vec3 min;
        glm::vec3 max;
        bool meets;
        const char* what;
    };
    const Case cases[] = {
        {glm::vec3(-0.5f, -0.5f, -5.0f), glm::vec3(0.5f, 0.5f, -4.0f), true, "inside"},
        {glm::vec3(-0.5f, -0.5f, 1.0f), glm::vec3(0.5f, 0.5f, 2.0f), false, "behind"},
        {glm::vec3(-0.5f, -0.5f, -20.0f), glm::vec3(0.5f, 0.5f, -12.0f), false, "beyond far"},
        {glm::vec3(-100.0f), glm::vec3(100.0f), true, "enclosing"},
        {glm::vec3(4.0f, -1.0f, -2.0f), glm::vec3(5.0f, 1.0f, -1.5f), false, "right of it"},
        {glm::vec3(0.9f, 0.9f, -1.5f), glm::vec3(3.0f, 3.0f, -1.1f), true, "over a corner"},
        // A large box next to the frustum that no single plane rejects: every
        // frustum corner lies below its minimum x.
        {glm::vec3(12.0f, -50.0f, -60.0f), glm::vec3(50.0f, 50.0f, 60.0f), false, "beside, only corners reject"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.IntersectsBox(c.min, c.max), c.meets) << c.what;
}
} // namespace
