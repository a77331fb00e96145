#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

TEST(InteractiveObjectTest, ASphereContainsPointsWithinRadiusAndTolerance)
{
    InteractiveSphere sphere;
    EXPECT_TRUE(sphere.Contains({0.15f, 0.0f, 0.0f}, 0.06f));
    EXPECT_FALSE(sphere.Contains({0.15f, 0.0f, 0.0f}, 0.05f));
    sphere.m_enabled = false;
    EXPECT_FALSE(sphere.Contains({0.0f, 0.0f, 0.0f}, 0.06f));

    // The placement moves the centre; the radius follows SetRadius.
    InteractiveFixedSphere fixed;
    fixed.SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)));
    fixed.SetRadius(0.5f);
    EXPECT_TRUE(fixed.Contains({1.0f, 2.4f, 3.0f}, 0.0f));
    EXPECT_FALSE(fixed.IsGrabbable());
    EXPECT_FALSE(fixed.IsBox());
    EXPECT_EQ(fixed.GetTransform(), glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)));
}

TEST(InteractiveObjectTest, ABoxContainsPointsWithinItsMarginInItsUnscaledFrame)
{
    InteractiveBox box;
    box.SetSize(glm::vec3(1.0f));
    EXPECT_TRUE(box.Contains({0.5f, 0.5f, 0.5f}, 0.0f));
    EXPECT_TRUE(box.Contains({1.04f, 0.5f, 0.5f}, 0.0f));
    EXPECT_FALSE(box.Contains({1.1f, 0.5f, 0.5f}, 0.0f));
    EXPECT_TRUE(box.Contains({1.1f, 0.5f, 0.5f}, 0.06f));

    // Scaled by 2 and turned a quarter about z: the box spans x from -2 to 0.
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    box.SetTransform(glm::scale(turn, glm::vec3(2.0f)));
    EXPECT_FLOAT_EQ(box.GetScale(), 2.0f);
    EXPECT_NEAR(glm::length(glm::vec3(box.GetRotation()[0])), 1.0f, 1e-6f) << "the rotation keeps no scale";
    EXPECT_TRUE(box.Contains({-1.0f, 1.0f, 1.0f}, 0.0f));
    EXPECT_FALSE(box.Contains({1.0f, 1.0f, 1.0f}, 0.0f));
    const glm::mat4 back = box.GetTransform();
    EXPECT_NEAR(back[0][1], 2.0f, 1e-5f);
    EXPECT_TRUE(box.IsBox());
}

TEST(ObjectSceneTest, FindNearestSkipsDisabledObjectsAndPrefersTheNearerOrHigherPriority)
{
    ObjectScene scene;
    auto far = std::make_shared<InteractiveSphere>();
    far->SetRadius(1.0f);
    far->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.0f, 0.0f)));
    far->m_priority = 1;
    auto near = std::make_shared<InteractiveSphere>();
    near->SetRadius(1.0f);
    near->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, 0.0f)));
    scene.Add(far, "Default");
    scene.Add(near, "Default");

    // Visited first with priority 1, the farther one still loses to the nearer.
    EXPECT_EQ(scene.FindNearest(glm::vec3(0.0f), 0.0f), near);

    near->m_enabled = false;
    EXPECT_EQ(scene.FindNearest(glm::vec3(0.0f), 0.0f), far);
    far->m_enabled = false;
    EXPECT_EQ(scene.FindNearest(glm::vec3(0.0f), 0.0f), nullptr);

    // A higher priority visited later wins over a nearer one.
    ObjectScene ordered;
    near->m_enabled = far->m_enabled = true;
    ordered.Add(near, "Default");
    ordered.Add(far, "Default");
    EXPECT_EQ(ordered.FindNearest(glm::vec3(0.0f), 0.0f), far);
    EXPECT_EQ(ordered.FindNearest(glm::vec3(5.0f), 0.0f), nullptr);
}

TEST(ObjectSceneTest, RemoveMovesTheLastEntryAndUnreferencedObjectsAreDropped)
{
    ObjectScene scene;
    auto a = std::make_shared<InteractiveSphere>();
    auto b = std::make_shared<InteractiveSphere>();
    auto c = std::make_shared<InteractiveSphere>();
    for (const auto& object : {a, b, c})
        object->SetRadius(1.0f);
    b->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f)));
    b->m_priority = 1;
    c->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.55f, 0.0f, 0.0f)));
    scene.AddList({a, b, c}, "Default");

    EXPECT_TRUE(scene.Remove(a, "Default"));
    EXPECT_FALSE(scene.Remove(a, "Default"));
    EXPECT_FALSE(scene.Remove(b, "Other"));
    // c took a's place ahead of b: the nearer c is found first, then b's higher
    // priority replaces it. In the order b, c the nearer c would win.
    EXPECT_EQ(scene.FindNearest(glm::vec3(0.6f, 0.0f, 0.0f), 0.0f), b);

    // An object its owner has let go disappears at the next sweep.
    std::weak_ptr<InteractiveObject> released = c;
    c.reset();
    scene.RemoveUnreferenced();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(scene.FindNearest(glm::vec3(0.6f, 0.0f, 0.0f), 0.0f), b) << "an object still held stays";

    scene.RemoveAll("Default");
    EXPECT_EQ(scene.FindNearest(glm::vec3(0.6f, 0.0f, 0.0f), 0.0f), nullptr);
    scene.Add(b, "Default");
    EXPECT_EQ(scene.FindNearest(glm::vec3(0.6f, 0.0f, 0.0f), 0.0f), b) << "the key stays usable";
}
