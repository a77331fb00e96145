#include "toolchain/components/TouchpadDial.h"

#include "support/ScriptedVRDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr float kFullTurn = 6.28318530718f;

glm::vec2 PadAt(float radians, float radius = 0.8f)
{
    return radius * glm::vec2(std::cos(radians), std::sin(radians));
}

class TouchpadDialTest : public ::testing::Test
{
protected:
    TouchpadDialTest() : m_controller(ZvTest::MakeScriptedController()) { m_controller->SetAxis(0, glm::vec2(0.0f)); }

    // A single ring of slotCount slots without momentum, counting its callbacks.
    TouchpadDial<1> MakeDial(int slotCount, bool wrap)
    {
        TouchpadDial<1> dial;
        dial.m_slotCount[0] = slotCount;
        dial.m_inertia[0] = false;
        dial.m_wrap = wrap;
        dial.m_onSlotChanged = [this] { ++m_callbacks; };
        return dial;
    }

    std::shared_ptr<ZvTest::ScriptedController> m_controller;
    int m_callbacks = 0;
};

TEST_F(TouchpadDialTest, WrappingRingBelowZeroReportsTheLastSlotAndTurnsOnToTheFirst)
{
    TouchpadDial<1> dial = MakeDial(25, true);
    dial.m_angle[0] = -0.01f;
    dial.Update(m_controller, 0.0f);
    EXPECT_EQ(dial.m_currentSlot[0], 24);
    EXPECT_EQ(m_controller->vibrations.size(), 1u);
    EXPECT_EQ(m_controller->vibrations[0].strength, 0.5f);
    EXPECT_EQ(m_controller->vibrations[0].axis, 0);

    // A small counter-clockwise turn of the finger carries the ring past the end.
    m_controller->SetAxis(0, PadAt(0.0f));
    dial.BeginTouch(m_controller);
    m_controller->SetAxis(0, PadAt(0.1f));
    dial.Update(m_controller, 0.016f);
    EXPECT_TRUE(dial.m_moved);
    EXPECT_NEAR(dial.m_delta, 0.4f * 0.1f, 1e-5f);
    EXPECT_EQ(dial.m_currentSlot[0], 0);
    EXPECT_EQ(m_callbacks, 2);
}

TEST_F(TouchpadDialTest, ClampedRingRestsInItsLastSlotWithoutFurtherPulses)
{
    TouchpadDial<1> dial = MakeDial(5, false);
    dial.m_angle[0] = 10.0f;
    for (int frame = 0; frame < 20; ++frame)
        dial.Update(m_controller, 0.05f);
    EXPECT_EQ(dial.m_currentSlot[0], 4);
    EXPECT_EQ(m_controller->vibrations.size(), 1u);
    EXPECT_EQ(m_callbacks, 1);
    // Snapping pushes up, the clamp pulls back to the slot's lower edge.
    EXPECT_NEAR(dial.m_angle[0], 4 * dial.SlotWidth(0) + 2 * 0.05f, 1e-5f);

    dial.m_angle[0] = -3.0f;
    dial.Update(m_controller, 0.05f);
    EXPECT_EQ(dial.m_currentSlot[0], 0);
}

TEST_F(TouchpadDialTest, PadLengthBandsDecideBetweenTurningRestingAndNoTouch)
{
    struct Case
    {
        const char* name;
        glm::vec2 pad;
        bool moved;
        float velocityAfter;
        glm::vec2 directionAfter;
    };
    const Case cases[] = {
        {"resting band at exactly 0.3", {0.3f, 0.0f}, false, 0.9f, {1.0f, 0.0f}},
        {"resting band just above no touch", {0.0f, 0.02f}, false, 0.9f, {0.0f, 1.0f}},
        {"no touch at exactly 0.01", {0.0f, 0.01f}, false, 1.0f, {0.0f, -1.0f}},
        {"turning beyond 0.3", {0.0f, -0.31f}, true, 0.7f, {0.0f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TouchpadDial<1> dial = MakeDial(25, true);
        dial.m_angle[0] = 0.5f * dial.SlotWidth(0);
        dial.m_velocity[0] = 1.0f;
        m_controller->SetAxis(0, {0.0f, -0.8f});
        dial.BeginTouch(m_controller);
        m_controller->SetAxis(0, c.pad);
        dial.Update(m_controller, 0.02f);
        EXPECT_EQ(dial.m_moved, c.moved);
        EXPECT_EQ(dial.m_delta, 0.0f) << "no band turns the ring here";
        EXPECT_NEAR(dial.m_velocity[0], c.velocityAfter, 1e-6f);
        EXPECT_NEAR(dial.m_lastDirection.x, c.directionAfter.x, 1e-6f);
        EXPECT_NEAR(dial.m_lastDirection.y, c.directionAfter.y, 1e-6f);
        EXPECT_NEAR(dial.m_angle[0], 0.5f * dial.SlotWidth(0), 1e-6f);
    }
}

TEST_F(TouchpadDialTest, FastSpinOverSeveralSlotsGivesOnePulseAndOneCallback)
{
    TouchpadDial<1> dial = MakeDial(25, true);
    dial.m_angle[0] = 0.5f * dial.SlotWidth(0);
    dial.Update(m_controller, 0.0f);
    ASSERT_EQ(dial.m_currentSlot[0], 0);
    ASSERT_TRUE(m_controller->vibrations.empty());

    m_controller->SetAxis(0, PadAt(0.0f));
    dial.BeginTouch(m_controller);
    m_controller->SetAxis(0, PadAt(1.2f));
    dial.Update(m_controller, 0.016f);
    // 0.4 x 1.2 radians is almost two slots of 25.
    EXPECT_EQ(dial.m_currentSlot[0], 2);
    EXPECT_EQ(m_controller->vibrations.size(), 1u);
    EXPECT_EQ(m_callbacks, 1);

    // Clockwise turns the ring back.
    m_controller->SetAxis(0, PadAt(0.0f));
    dial.Update(m_controller, 0.016f);
    EXPECT_EQ(dial.m_currentSlot[0], 0);
}

TEST_F(TouchpadDialTest, MomentumCarriesTheRingAfterTheFingerLifts)
{
    TouchpadDial<1> dial = MakeDial(25, true);
    dial.m_inertia[0] = true;
    m_controller->SetAxis(0, PadAt(0.0f));
    dial.BeginTouch(m_controller);
    m_controller->SetAxis(0, PadAt(0.2f));
    dial.Update(m_controller, 0.02f);
    const float velocity = 0.3f * 0.4f * 0.2f / 0.02f;
    EXPECT_NEAR(dial.m_velocity[0], velocity, 1e-4f);

    dial.m_touching = false;
    const float before = dial.m_angle[0];
    dial.Update(m_controller, 0.02f);
    EXPECT_NEAR(dial.m_velocity[0], velocity * 0.99f, 1e-4f);
    // The momentum turn, then the snap towards the slot's centre (the ring sits in the
    // lower half of slot 0).
    EXPECT_NEAR(dial.m_angle[0], before + 0.02f * velocity * 0.99f + 2 * 0.02f, 1e-4f);
}

TEST_F(TouchpadDialTest, InactiveRingStillSnapsAndReportsItsSlot)
{
    TouchpadDial<2> dial;
    dial.m_slotCount[0] = 4;
    dial.m_slotCount[1] = 50;
    dial.m_inertia[1] = false;
    dial.m_wrap = false;
    const float w = dial.SlotWidth(1);
    dial.m_angle[1] = 10.2f * w;
    dial.Update(m_controller, 0.01f);
    EXPECT_EQ(dial.m_activeRing, 0);
    EXPECT_EQ(dial.m_currentSlot[1], 10);
    EXPECT_EQ(m_controller->vibrations.size(), 1u);
    EXPECT_NEAR(dial.m_angle[1], 10.2f * w + 0.02f, 1e-5f);

    dial.m_angle[1] = 10.8f * w;
    dial.Update(m_controller, 0.01f);
    EXPECT_NEAR(dial.m_angle[1], 10.8f * w - 0.02f, 1e-5f);
}

TEST_F(TouchpadDialTest, RingSwitchCompletesOnTheSixteenthUpdate)
{
    TouchpadDial<2> dial;
    dial.m_slotCount[0] = 4;
    dial.m_slotCount[1] = 50;
    dial.m_targetRing = 1;
    for (int update = 1; update <= 15; ++update)
        dial.Update(m_controller, 0.01f);
    EXPECT_EQ(dial.m_activeRing, 0);
    dial.Update(m_controller, 0.01f);
    EXPECT_EQ(dial.m_activeRing, 1);

    // And back once the target is even again.
    dial.m_targetRing = 0;
    for (int update = 0; update < 16; ++update)
        dial.Update(m_controller, 0.01f);
    EXPECT_EQ(dial.m_activeRing, 0);
    EXPECT_NEAR(dial.m_switchAngle, 0.0f, 1e-4f);
}

TEST_F(TouchpadDialTest, WithoutAControllerNothingIsReported)
{
    TouchpadDial<1> dial = MakeDial(8, true);
    dial.m_angle[0] = 3.5f * kFullTurn / 8.0f;
    dial.BeginTouch(nullptr);
    dial.Update(nullptr, 0.016f);
    dial.m_touching = false;
    dial.Update(nullptr, 0.016f);
    EXPECT_EQ(dial.m_currentSlot[0], 0);
    EXPECT_EQ(m_callbacks, 0);
}
} // namespace
