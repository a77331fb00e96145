#pragma once

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace ZvTest
{
// Component-wise EXPECT_NEAR that names the component that is off.
template <glm::length_t N>
void ExpectNear(const glm::vec<N, float>& actual, const glm::vec<N, float>& expected, float tolerance = 1e-5f)
{
    for (glm::length_t i = 0; i < N; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

inline void ExpectNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "[" << c << "][" << r << "]";
}

// A point carried through a transform.
inline glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}
} // namespace ZvTest
