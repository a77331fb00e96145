#include "interactiveobject/InteractiveCuboidDualTransformation.h"
#include "interactiveobject/InteractivePointDualTransformation.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>

TEST(InteractivePointDualTransformation, ThePlacementHookSeesEveryNewPlacement)
{
    InteractivePointDualTransformation point(3);
    EXPECT_EQ(point.GetNumber(), 3);
    EXPECT_FALSE(point.IsBox());
    // Placing without a hook is a programming error the object does not hide.
    EXPECT_THROW(point.SetTransform(glm::mat4(1.0f)), std::bad_function_call);

    point.SetPlacementHook([&point] { point.SetSecondTransform(point.GetPosition() * 2.0f, glm::mat4(1.0f)); });
    point.SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
    EXPECT_EQ(point.GetPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(point.GetSecondPosition(), glm::vec3(2, 4, 6));
}

TEST(InteractiveCuboidDualTransformation, TheBoxScalesUniformlyAndComposesItsSecondTransform)
{
    InteractiveCuboidDualTransformation box;
    EXPECT_TRUE(box.IsBox());
    // No hook is needed.
    box.SetTransform(glm::scale(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
    EXPECT_FLOAT_EQ(box.GetScale(), 2.0f);

    int hooks = 0;
    box.SetPlacementHook([&hooks] { ++hooks; });
    box.SetTransform(glm::mat4(1.0f));
    EXPECT_EQ(hooks, 1);

    box.m_secondPosition = glm::vec3(1, 0, 0);
    box.m_secondRotation = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    box.m_secondScale = 2.0f;
    const glm::vec3 tip(box.GetSecondTransform() * glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(tip.x, 1.0f, 1e-6f);
    EXPECT_NEAR(tip.y, 2.0f, 1e-6f);
    EXPECT_NEAR(tip.z, 0.0f, 1e-6f);
}
