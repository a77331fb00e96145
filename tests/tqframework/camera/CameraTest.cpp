#include "tqframework/camera/Camera.h"
#include "support/GlmExpect.h"

#include <glm/vec4.hpp>
#include <gtest/gtest.h>

using ZvTest::ExpectNear;

TEST(Camera, SymmetricPerspectiveGivesTheOpenGLFrustum)
{
    TQ::Camera camera;
    camera.SetUp(glm::vec3(0, 0, 1));
    camera.SetNearFar(1.0f, 3.0f);
    camera.SetPerspective(90.0f, 2.0f);
    camera.SetFrustum();

    EXPECT_NEAR(camera.GetTop(), 1.0f, 1e-6f);
    EXPECT_NEAR(camera.GetBottom(), 1.0f, 1e-6f);
    EXPECT_NEAR(camera.GetLeft(), 2.0f, 1e-6f);
    EXPECT_NEAR(camera.GetRight(), 2.0f, 1e-6f);
    const glm::mat4& p = camera.GetProjection();
    EXPECT_NEAR(p[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(p[1][1], 1.0f, 1e-6f);
    EXPECT_EQ(p[2][0], 0.0f);
    EXPECT_EQ(p[2][1], 0.0f);
    EXPECT_FLOAT_EQ(p[2][2], -2.0f);
    EXPECT_EQ(p[2][3], -1.0f);
    EXPECT_FLOAT_EQ(p[3][2], -3.0f);
    EXPECT_EQ(p[3][3], 0.0f);

    // A point on the near plane at the window's corner lands on the clip corner.
    const glm::vec4 clip = p * glm::vec4(2.0f, 1.0f, -1.0f, 1.0f);
    ExpectNear(glm::vec3(clip) / clip.w, glm::vec3(1.0f, 1.0f, -1.0f));
}

TEST(Camera, UnequalExtentsShiftTheWindow)
{
    TQ::Camera camera;
    camera.SetUp(glm::vec3(0, 0, 1));
    camera.SetFrustumBounds(1.0f, 3.0f, 1.0f, 1.0f);
    camera.SetFrustum();
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(camera.GetProjection()[2][0], 0.5f);
    EXPECT_FLOAT_EQ(camera.GetProjection()[0][0], 0.5f);
}

TEST(Camera, ViewLooksAlongTheDirectionWithZUp)
{
    TQ::Camera camera;
    camera.SetUp(glm::vec3(0, 0, 1));
    camera.UpdateMatrices();
    ExpectNear(glm::vec3(camera.GetView() * glm::vec4(0, 5, 0, 1)), glm::vec3(0, 0, -5));
    ExpectNear(glm::vec3(camera.GetView() * glm::vec4(1, 0, 2, 1)), glm::vec3(1, 2, 0));

    camera.SetPosition(glm::vec3(1, 2, 3));
    camera.SetDirection(glm::vec3(-4, 0, 0));
    camera.UpdateMatrices();
    ExpectNear(camera.GetTarget(), glm::vec3(-3, 2, 3));
    ExpectNear(glm::vec3(camera.GetView() * glm::vec4(-1, 2, 3, 1)), glm::vec3(0, 0, -2));
    // The transform is the view's inverse: it takes the camera's origin to the eye.
    ExpectNear(glm::vec3(camera.GetTransform() * camera.GetView() * glm::vec4(7, 8, 9, 1)), glm::vec3(7, 8, 9));
}

TEST(Camera, ALockedTargetKeepsTheCameraAimedWhenItMoves)
{
    TQ::Camera camera;
    camera.SetUp(glm::vec3(0, 0, 1));
    camera.LookAt(glm::vec3(0, 10, 0));

    camera.SetPosition(glm::vec3(10, 0, 0));
    ExpectNear(camera.GetDirection(), glm::vec3(0, 1, 0));

    camera.SetTargetLocked(true);
    camera.SetPosition(glm::vec3(10, 10, 10));
    ExpectNear(camera.GetDirection(), glm::normalize(glm::vec3(-10, 0, -10)));
}
