#include "toolchain/components/transformationtool/PointSetFit.h"

#include "support/GlmExpect.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace
{
// Four points that span all three axes, away from the origin.
const std::vector<glm::vec3> kCorners = {
    {0.1f, 0.2f, 0.3f}, {0.9f, 0.1f, 0.2f}, {0.2f, 0.8f, 0.4f}, {0.3f, 0.3f, 0.95f}, {0.6f, 0.5f, 0.1f}};

std::vector<PointPair> Carried(const glm::mat4& m, const std::vector<glm::vec3>& points = kCorners)
{
    std::vector<PointPair> pairs;
    for (const glm::vec3& p : points)
        pairs.push_back({p, glm::vec3(m * glm::vec4(p, 1.0f))});
    return pairs;
}

float Determinant3(const glm::mat4& m)
{
    return glm::determinant(glm::mat3(m));
}
} // namespace

TEST(PointSetFitTest, RecoversTheSimilarityThatCarriesTheFirstPointsOntoTheSecond)
{
    const glm::mat4 known = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, -1.0f, 0.5f)) *
                            glm::rotate(glm::mat4(1.0f), 1.1f, glm::normalize(glm::vec3(1.0f, 2.0f, -0.5f))) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(1.7f));
    const glm::vec3 centroid(0.42f, 0.38f, 0.39f);
    struct Row
    {
        const char* name;
        glm::mat4 carry;
    };
    const Row rows[] = {
        {"a translation only", glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, -0.25f, 3.0f))},
        // Points spread twice as far from their centroid: g is 2.
        {"twice the spread", glm::translate(glm::mat4(1.0f), centroid) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)) *
                                 glm::translate(glm::mat4(1.0f), -centroid)},
        {"a turn, a scale and a move", known},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::optional<glm::mat4> fit = FitPointSetTransform(Carried(row.carry));
        ASSERT_TRUE(fit.has_value());
        ZvTest::ExpectNear(*fit, row.carry, 1e-5f);
        EXPECT_NEAR(Determinant3(*fit), Determinant3(row.carry), 1e-4f);
    }
}

TEST(PointSetFitTest, AMirroredSetGivesAProperRotation)
{
    const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    const std::optional<glm::mat4> fit = FitPointSetTransform(Carried(mirror));
    ASSERT_TRUE(fit.has_value());
    const glm::mat3 linear(*fit);
    const float g = glm::length(linear[0]);
    EXPECT_GT(Determinant3(*fit), 0.0f);
    // Still a similarity: the columns are orthogonal and of one length.
    ZvTest::ExpectNear(glm::mat4(glm::transpose(linear) * linear / (g * g)), glm::mat4(1.0f), 1e-5f);
}

TEST(PointSetFitTest, ASetWithoutSpreadHasNoFit)
{
    const glm::vec3 one(0.3f, 0.1f, 0.7f);
    struct Row
    {
        const char* name;
        std::vector<PointPair> pairs;
    };
    const Row rows[] = {
        {"empty", {}},
        {"first points coincide", {{one, {0, 0, 1}}, {one, {0, 1, 0}}, {one, {1, 0, 0}}, {one, {1, 1, 1}}}},
        {"second points coincide", {{{0, 0, 1}, one}, {{0, 1, 0}, one}, {{1, 0, 0}, one}, {{1, 1, 1}, one}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(FitPointSetTransform(row.pairs).has_value());
    }
}
