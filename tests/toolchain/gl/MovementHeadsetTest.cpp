#include "toolchain/components/locomotion/MovementComponent.h"

#include "support/GlmExpect.h"
#include "tqframework/tqvr/VRTypes.h"
#include "LocomotionHeadset.h"

#include <functional>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedVRDevice;

class MovementHeadsetTest : public ZvTest::LocomotionHeadsetTest
{
public:
    void SetUp() override
    {
        LocomotionHeadsetTest::SetUp();
        UseHeadset(TQ::VR::Vive);
        World().SetRotation(0.5f);
        World().SetPosition(glm::vec3(1.0f, -1.0f, 0.0f));
        m_right->SetPose(glm::vec3(0.3f, 0.2f, 1.0f), ZvTest::Pointing(glm::vec3(1.0f, 0.0f, 0.0f)));
        m_left->SetPose(glm::vec3(-0.3f, 0.2f, 1.0f), ZvTest::Pointing(glm::vec3(1.0f, 0.0f, 0.0f)));
        Frame(0.01f);
    }

    void PressTrigger(const std::shared_ptr<ZvTest::ScriptedController>& controller)
    {
        controller->SetButton(IController::Trigger, IController::kTouched | IController::kPressed);
        Send(ScriptedVRDevice::Pressed, controller, IController::Trigger);
    }

    glm::vec3 HeldPoint(const ZvTest::ScriptedController& controller) const
    {
        return World().TransformPoint(controller.GetPosition());
    }
};
} // namespace

TEST_F(MovementHeadsetTest, TheHeldPointStaysUnderTheHand)
{
    PressTrigger(m_right);
    ASSERT_TRUE(MovementComponent::IsGrabbing());
    EXPECT_TRUE(MovementComponent::GetGrabHand());
    const glm::vec3 held = HeldPoint(*m_right);
    for (const glm::vec3& hand : {glm::vec3(0.8f, 0.2f, 1.0f), glm::vec3(0.1f, -0.6f, 1.4f)})
    {
        m_right->SetPosition(hand);
        Frame(0.01f);
        ZvTest::ExpectNear(HeldPoint(*m_right), held, 1e-5f);
    }
    EXPECT_NEAR(World().GetRotation(), 0.5f, 1e-6f) << "a grab does not turn";
}

TEST_F(MovementHeadsetTest, AReleaseTheDeviceDidNotReportStillEndsTheGrab)
{
    PressTrigger(m_right);
    m_right->SetButton(IController::Trigger, IController::kTouched);
    Frame(0.01f);
    EXPECT_FALSE(MovementComponent::IsGrabbing());
    const glm::vec3 position = World().GetPosition();
    m_right->SetPosition(glm::vec3(0.9f, 0.2f, 1.0f));
    Frame(0.01f);
    ZvTest::ExpectNear(World().GetPosition(), position);
}

TEST_F(MovementHeadsetTest, TheGrabPassesToTheOtherHandWhileItsTriggerIsHeld)
{
    PressTrigger(m_right);
    m_left->SetButton(IController::Trigger, IController::kPressed);
    m_right->SetPosition(glm::vec3(0.5f, 0.2f, 1.0f));
    Frame(0.01f);

    m_right->SetButton(IController::Trigger, 0);
    Send(ScriptedVRDevice::Released, m_right, IController::Trigger);
    EXPECT_TRUE(MovementComponent::IsGrabbing());
    EXPECT_FALSE(MovementComponent::GetGrabHand()) << "hand 0 holds it now";

    // Hand 0 pulls from where it took over; hand 1 moves nothing any more.
    const glm::vec3 held = HeldPoint(*m_left);
    m_left->SetPosition(glm::vec3(-0.6f, 0.5f, 1.2f));
    m_right->SetPosition(glm::vec3(0.9f, 0.9f, 0.9f));
    Frame(0.01f);
    ZvTest::ExpectNear(HeldPoint(*m_left), held, 1e-5f);

    // Released with the other trigger up, the grab ends.
    m_left->SetButton(IController::Trigger, 0);
    Send(ScriptedVRDevice::Released, m_left, IController::Trigger);
    EXPECT_FALSE(MovementComponent::IsGrabbing());
}

TEST_F(MovementHeadsetTest, MirrorModeAndTheSettingBlockGrabs)
{
    struct Case
    {
        const char* name;
        std::function<void(MovementHeadsetTest&)> set;
    };
    const Case cases[] = {
        {"mirror mode", [](MovementHeadsetTest& t) { t.m_session.mirror = true; }},
        {"grabMove off", [](MovementHeadsetTest&) { ConfigManager::SetBoolVariable("grabMove", false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(*this);
        Frame(0.01f);
        EXPECT_FALSE(MovementComponent::IsGrabMoveActive());
        PressTrigger(m_right);
        EXPECT_FALSE(MovementComponent::IsGrabbing());
        const glm::vec3 position = World().GetPosition();
        m_right->SetPosition(glm::vec3(0.9f, 0.2f, 1.0f));
        Frame(0.01f);
        ZvTest::ExpectNear(World().GetPosition(), position);
        m_right->SetButton(IController::Trigger, 0);
        m_session.mirror = false;
        ConfigManager::SetBoolVariable("grabMove", true);
    }
}
