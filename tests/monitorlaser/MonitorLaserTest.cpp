#include "monitorlaser/MonitorLaser.h"

#include "support/GlmExpect.h"
#include "tqframework/tqvr/NullVR.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using ZvTest::ExpectNear;

namespace
{
// A mirror that shows both eyes side by side, or two eyes stacked.
class MirrorDevice : public TQ::VR::NullVR
{
public:
    MirrorDevice(bool split, int eyes) : m_split(split), m_eyes(eyes) {}
    bool GetSplitEyeDisplay() override { return m_split; }
    int GetEyeCount() override { return m_eyes; }

private:
    bool m_split;
    int m_eyes;
};

} // namespace

TEST(MonitorLaserTest, MapsTheCursorIntoTheEyeImageUnderIt)
{
    MirrorDevice sideBySide(true, 2);
    struct Case
    {
        glm::vec2 point;
        int eye;
        glm::vec2 mapped;
    };
    // Each half of the window spans -1 to 1 of its eye.
    const Case cases[] = {
        {{-1.0f, 0.3f}, 0, {-1.0f, 0.3f}},
        {{-0.5f, 0.3f}, 0, {0.0f, 0.3f}},
        {{-0.01f, 0.0f}, 0, {0.98f, 0.0f}},
        {{0.0f, 0.0f}, 1, {-1.0f, 0.0f}},
        {{0.5f, -0.2f}, 1, {0.0f, -0.2f}},
        {{1.0f, 0.0f}, 1, {1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        const auto [mapped, eye] = MonitorLaser::MapToEye(c.point, &sideBySide, 0);
        EXPECT_EQ(eye, c.eye) << c.point.x;
        ExpectNear(mapped, c.mapped);
    }

    // Two eyes stacked in one image halve the height; one eye is the window itself.
    MirrorDevice stacked(false, 2);
    ExpectNear(MonitorLaser::MapToEye({0.4f, 0.8f}, &stacked, 0).first, {0.4f, 0.4f});
    MirrorDevice single(false, 1);
    ExpectNear(MonitorLaser::MapToEye({0.4f, 0.8f}, &single, 0).first, {0.4f, 0.8f});
}

TEST(MonitorLaserTest, TheLensDistortionPullsPointsTowardsTheLensCentre)
{
    MirrorDevice sideBySide(true, 2);
    // The centre of eye 0's lens stays put (no division by a zero distance).
    const auto [centre, eye] = MonitorLaser::MapToEye({-0.335f, 0.37f}, &sideBySide, 2);
    EXPECT_EQ(eye, 0);
    ExpectNear(centre, {0.33f, 0.37f});

    // A point 0.5 from the centre moves to 0.5 / (1 + 0.55 * 0.25 - 0.25 * 0.0625).
    const auto [moved, eye0] = MonitorLaser::MapToEye({-0.085f, 0.37f}, &sideBySide, 2);
    EXPECT_EQ(eye0, 0);
    const float distance = 0.5f / (1.0f + 0.55f * 0.25f - 0.25f * 0.0625f);
    ExpectNear(moved, {0.33f + distance, 0.37f});

    // Without that headset the same point is not corrected.
    ExpectNear(MonitorLaser::MapToEye({-0.085f, 0.37f}, &sideBySide, 3).first, {0.83f, 0.37f});
}

TEST(MonitorLaserTest, TheRayStartsAtTheEyeAndRunsThroughTheCursor)
{
    MonitorLaser laser(nullptr);
    const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
    laser.SetEyeProjection(0, projection);
    laser.SetEyePosition(0, glm::vec3(1.0f, 2.0f, 3.0f));

    // A HiDPI screen: the framebuffer has twice the window's pixels. The window's
    // centre still points straight ahead (the camera looks along -z).
    TQ::ScreenBufferSizes sizes{1600, 1200, 800, 600};
    const auto cursorOf = [&](float x, float y) {
        return glm::vec2((2.0f * x - 800.0f) / 600.0f, 1.0f - 2.0f * y / 600.0f);
    };
    laser.OnMouseMove(cursorOf(400.0f, 299.5f), sizes);
    EXPECT_EQ(laser.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(laser.GetDirection().x, 0.0f, 1e-4f);
    EXPECT_NEAR(laser.GetDirection().y, 0.0f, 1e-4f);
    EXPECT_NEAR(laser.GetDirection().z, -1.0f, 1e-4f);

    // The right edge at a 90 degree field of view: 45 degrees to the right.
    laser.OnMouseMove(cursorOf(800.0f, 299.5f), sizes);
    EXPECT_NEAR(laser.GetDirection().x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(laser.GetDirection().z, -std::sqrt(0.5f), 1e-4f);

    // A window without area leaves the ray alone.
    const glm::vec3 before = laser.GetDirection();
    laser.OnMouseMove(cursorOf(0.0f, 0.0f), TQ::ScreenBufferSizes{0, 0, 0, 0});
    EXPECT_EQ(laser.GetDirection(), before);
}
