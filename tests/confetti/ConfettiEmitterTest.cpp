#include "confetti/ConfettiEmitter.h"

#include "foundation/pointtracemanager/IndexedColor.h"
#include "geometryrenderer/GeometryRenderer.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cstdlib>

namespace
{
// Five equal steps of 0.2 t, each changing the upward speed by -49 x 0.2 t before
// the position moves.
glm::vec3 Integrated(const glm::vec3& start, const glm::vec3& velocity, float t)
{
    const float step = 0.2f * t;
    glm::vec3 position = start;
    glm::vec3 v = velocity;
    for (int i = 0; i < 5; ++i)
    {
        v.z -= 49.0f * step;
        position += step * v;
    }
    return position;
}

TEST(ConfettiEmitter, TheBurstStartsAtItsPointAndFliesAsTheStepwiseFlightDoes)
{
    std::srand(7);
    const glm::vec3 start(0.5f, -0.25f, 1.0f);
    const glm::vec3 direction(0.0f, 0.0f, 2.0f);
    ConfettiEmitter burst(start, direction);
    for (const glm::vec3& offset : burst.GetOffsets())
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(offset[axis], -0.25f);
            EXPECT_LE(offset[axis], 0.25f);
        }
    EXPECT_EQ(burst.GetOffsets()[19].z, 0.25f);
    EXPECT_FLOAT_EQ(ConfettiEmitter::Speed(0.0f), 110.0f);

    GeometryRenderer renderer(0);
    EXPECT_FALSE(burst.Update(&renderer, 0.0f));
    ASSERT_EQ(renderer.GetVertices().size(), 20u);
    for (int j = 0; j < 20; ++j)
    {
        const GeometryVertex& v = renderer.GetVertices()[size_t(j)];
        EXPECT_EQ(glm::vec3(v.x, v.y, v.z), start) << j;
        EXPECT_FLOAT_EQ(v.size, 0.005f);
        EXPECT_EQ(glm::ivec3(v.r, v.g, v.b), glm::ivec3(GetIndexedColor(j))) << j;
    }
    EXPECT_EQ(renderer.GetPointIndices().size(), 20u);

    for (const float t : {0.05f, 0.2f, 0.4f})
        for (int j = 0; j < 20; ++j)
        {
            const glm::vec3 velocity = (burst.GetOffsets()[size_t(j)] + glm::normalize(direction)) *
                                       ConfettiEmitter::Speed(t);
            const glm::vec3 expected = Integrated(start, velocity, t);
            const glm::vec3 actual = burst.ParticlePosition(j, t);
            EXPECT_NEAR(glm::length(actual - expected), 0.0f, 1e-3f) << t << " " << j;
        }
}

TEST(ConfettiEmitter, FallenParticlesVanishAndTheBurstEndsWithTheLastOne)
{
    std::srand(3);
    ConfettiEmitter burst(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    bool sawPartial = false;
    bool finished = false;
    for (int frame = 0; frame < 2000 && !finished; ++frame)
    {
        GeometryRenderer renderer(0);
        finished = burst.Update(&renderer, 0.016f);
        const size_t drawn = renderer.GetVertices().size();
        const bool lastUp = burst.ParticlePosition(19, burst.GetTime()).z > ConfettiEmitter::kFloor;
        EXPECT_EQ(finished, !lastUp);
        for (const GeometryVertex& v : renderer.GetVertices())
            EXPECT_GT(v.z, ConfettiEmitter::kFloor);
        sawPartial = sawPartial || (drawn > 0 && drawn < 20);
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(sawPartial);
}
} // namespace
