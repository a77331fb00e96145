#include "projects/TransformationVolumePlacement.h"
#include "projects/UserCoordinateFrameTransformation.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "support/GlmExpect.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

using ZvTest::ExpectNear;

namespace
{
TEST(UserCoordinateFrameTransformation, ConstructionGivesTheIdentity)
{
    UserCoordinateFrameTransformation t;
    ExpectNear(t.GetTransform(), glm::mat4(1.0f));
    ExpectNear(t.GetCorrectedTransform(), glm::mat4(1.0f));
    EXPECT_FALSE(t.GetUsePosition());
}

TEST(UserCoordinateFrameTransformation, ResetFitsTheBoxInFrontOfTheUser)
{
    struct Case
    {
        bool usePosition;
        glm::vec3 translation;
        glm::vec3 position;
    };
    for (const Case& c : {Case{false, {0, 0.25f, 1.4f}, {0, 0, 0}}, Case{true, {0, 0.3f, 1.4f}, {0, 0.3f, 1.4f}}})
    {
        UserCoordinateFrameTransformation t;
        if (c.usePosition)
            EXPECT_TRUE(t.SetUsePosition(true)); // resets on change
        else
            t.Reset();
        EXPECT_FLOAT_EQ(t.GetScale(), 0.5f);
        ExpectNear(t.GetTranslation(), c.translation);
        ExpectNear(t.GetPosition(), c.position);
        ExpectNear(t.GetTransform(), glm::translate(glm::mat4(1.0f), c.translation) *
                                         glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)));
        EXPECT_FALSE(t.SetUsePosition(c.usePosition));
    }
}

TEST(UserCoordinateFrameTransformation, InverseMaxExtent)
{
    struct Case
    {
        glm::vec3 min, max;
        float expected;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 5, 2}, 0.2f}, Case{{0, 0, 0}, {0, 0, 0}, 0.01f},
                          Case{{-1, -1, -1}, {1, 1, 1}, 0.5f}})
    {
        UserCoordinateFrameTransformation t;
        t.SetBoundingBox({c.min, c.max});
        EXPECT_FLOAT_EQ(t.GetInverseMaxExtent(), c.expected);
    }
}

TEST(UserCoordinateFrameTransformation, SplittingMatrices)
{
    UserCoordinateFrameTransformation t;
    t.SetVolumeTransform(glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1)));
    EXPECT_FLOAT_EQ(t.GetScale(), 4.0f / 3.0f);

    // A placement under a position and a room matrix comes back as it was given.
    UserCoordinateFrameTransformation placed;
    placed.SetPosition({0.5f, 0, 0});
    placed.SetParentTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)));
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(1.5f, 3, 4)) *
                            glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 0, 1)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(0.25f));
    placed.SetTransform(world);
    EXPECT_FLOAT_EQ(placed.GetScale(), 0.25f);
    ExpectNear(placed.GetVolumeTransform(), glm::translate(glm::mat4(1.0f), glm::vec3(1, 1, 4)) *
                                               glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 0, 1)) *
                                               glm::scale(glm::mat4(1.0f), glm::vec3(0.25f)));

    // A degenerate scale leaves the placement as it was.
    const glm::mat4 before = placed.GetVolumeTransform();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const glm::mat4& bad : {glm::mat4(0.0f), glm::mat4(nan), glm::scale(glm::mat4(1.0f), glm::vec3(INFINITY))})
    {
        placed.SetVolumeTransform(bad);
        placed.SetTransform(bad);
        ExpectNear(placed.GetVolumeTransform(), before);
    }
}

TEST(UserCoordinateFrameTransformation, ARotationReadBackAndSetAgainKeepsThePlacement)
{
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.4f, glm::vec3(1, 0, 0));
    const glm::mat4 quarterAboutZ = glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0, 0, 1));
    for (const glm::mat4& parent : {glm::mat4(1.0f), quarterAboutZ,
                                    glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)) * quarterAboutZ})
    {
        UserCoordinateFrameTransformation t;
        t.SetParentTransform(parent);
        t.SetVolumeTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.3f, 1.4f)) * turn *
                             glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)));
        const glm::mat4 before = t.GetTransform();
        t.SetRotation(t.GetRotation());
        ExpectNear(t.GetTransform(), before);

        // What is set is what is read, whatever the room's matrix.
        t.SetRotation(quarterAboutZ);
        ExpectNear(t.GetRotation(), quarterAboutZ);
    }

    // Under an unrotated room a room rotation is the volume's own, as the placement
    // in front of the user expects.
    UserCoordinateFrameTransformation plain;
    plain.SetRotation(turn);
    ExpectNear(plain.GetVolumeTransform(), turn);
}

TEST(UserCoordinateFrameTransformation, PointsAndDistances)
{
    UserCoordinateFrameTransformation t;
    t.SetDimensions({1, 1, 2});
    t.Reset();
    t.SetTranslation({1, 2, 3});
    ExpectNear(t.GetTranslation(), {1, 2, 3});
    const glm::vec3 local(0.2f, -0.4f, 0.6f);
    ExpectNear(t.TransformPointToLocal(t.TransformPointToWorld(local)), local);
    EXPECT_NEAR(t.ToLocalDistance(1.0f), 2.0f, 1e-5f); // scale 0.5
    t.SetPosition({1, 0, 0});
    ExpectNear(t.TransformPoint({3, 0, 0}), {2, 0, 0});
    const TransformationRay ray = t.TransformRay({{3, 0, 0}, {0, 2, 0}});
    ExpectNear(ray.origin, {2, 0, 0});
    ExpectNear(ray.direction, {0, 2, 0});

    const TransformationVolumePlacement placement(t);
    ExpectNear(placement.GetCorrectedTransform(), t.GetCorrectedTransform());
    EXPECT_EQ(placement.GetBoundingBox().max, glm::vec3(1.0f));
}

TEST(UserCoordinateFrameTransformation, BoundingBoxDrawing)
{
    struct Case
    {
        glm::vec3 max;
        float scale;
        bool drawn;
    };
    for (const Case& c : {Case{{1, 1, 1}, 0.5f, true}, Case{{-1, -1, -1}, 0.5f, false}, Case{{99, 1, 1}, 1.0f, false}})
    {
        UserCoordinateFrameTransformation t;
        t.SetBoundingBox({glm::vec3(-1.0f), c.max});
        t.SetScale(c.scale);
        GeometryRenderer renderer(10);
        t.DrawBoundingBox(renderer, {1, 2, 3, 4});
        EXPECT_EQ(renderer.GetLineIndices().size(), c.drawn ? 24u : 0u) << c.max.x;
    }
}
} // namespace
