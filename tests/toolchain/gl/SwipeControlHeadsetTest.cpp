#include "toolchain/components/locomotion/SwipeControlComponent.h"

#include "support/GlmExpect.h"
#include "toolchain/components/locomotion/ThumbstickSwipeState.h"
#include "toolchain/components/locomotion/TouchpadSwipeState.h"
#include "tqframework/tqvr/VRTypes.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "LocomotionHeadset.h"

#include <functional>
#include <string>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedVRDevice;

constexpr float kTurn = 0.7853982f;

class SwipeControlHeadsetTest : public ZvTest::LocomotionHeadsetTest
{
public:
    // The world placed off its origin and turned, the head away from the room's centre.
    void PlaceWorld()
    {
        World().SetRotation(0.3f);
        World().SetPosition(glm::vec3(1.0f, 2.0f, 0.0f));
        World().SetHeadPosition(glm::vec3(0.5f, 0.2f, 1.7f));
    }

    // Pushes the right stick to the side and lets it back to 0.5 from the centre.
    void FlickRight()
    {
        m_right->SetAxis(0, glm::vec2(0.9f, 0.0f));
        Frame(0.02f);
        m_right->SetAxis(0, glm::vec2(0.5f, 0.0f));
        Frame(0.02f);
    }

    // A touch of the right touchpad from one point to another over the seconds, in
    // steps of 0.01 s, with an optional action during it.
    void Swipe(const glm::vec2& from, const glm::vec2& to, float seconds,
               const std::function<void()>& during = nullptr)
    {
        m_right->SetAxis(0, from);
        m_right->SetButton(IController::Pad, IController::kTouched);
        Send(ScriptedVRDevice::Touched, m_right, IController::Pad);
        const int steps = int(std::lround(seconds / 0.01f));
        for (int i = 1; i <= steps; ++i)
        {
            m_right->SetAxis(0, from + (to - from) * (float(i) / float(steps)));
            if (during && i == steps / 2)
                during();
            Frame(0.01f);
            m_right->SetButton(IController::Pad, IController::kTouched);
        }
        m_right->SetButton(IController::Pad, 0);
        Send(ScriptedVRDevice::Untouched, m_right, IController::Pad);
        Settle();
    }

    SwipeControlComponent& Swipes() const { return *ToolOf(true)->GetSwipeControl(); }
};
} // namespace

TEST_F(SwipeControlHeadsetTest, TheControllerFamilyPicksTheGestures)
{
    struct Case
    {
        int family;
        bool thumbstick;
    };
    const Case cases[] = {
        {TQ::VR::Vive, false},  {TQ::VR::Oculus, true}, {TQ::VR::WindowsMR, false},
        {TQ::VR::Reverb, true}, {TQ::VR::Other, false}, {TQ::VR::None, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.family);
        UseHeadset(c.family);
        SwipeControlComponent& swipes = Swipes();
        EXPECT_EQ(swipes.GetCurrentState(), nullptr);
        EXPECT_FALSE(swipes.AllowsRadialMenuWithGrip());
        Frame(0.01f);
        SwipeState* expected = c.thumbstick ? static_cast<SwipeState*>(&swipes.GetThumbstickState())
                                            : static_cast<SwipeState*>(&swipes.GetTouchpadState());
        EXPECT_EQ(swipes.GetCurrentState(), expected);
        EXPECT_EQ(swipes.AllowsRadialMenuWithGrip(), c.thumbstick);
    }
}

TEST_F(SwipeControlHeadsetTest, WithoutAHeadsetNoGestureRuns)
{
    UseHeadset(TQ::VR::Oculus, VRSelector::Desktop);
    Frame(0.01f);
    EXPECT_EQ(Swipes().GetCurrentState(), nullptr);
    FlickRight();
    EXPECT_FALSE(World().IsTurning());
}

TEST_F(SwipeControlHeadsetTest, AStickFlickTurnsOnceAboutTheHeadWhenTheStickComesBack)
{
    UseHeadset(TQ::VR::Oculus);
    PlaceWorld();
    const glm::vec3 head = World().GetHeadPosition();

    m_right->SetAxis(0, glm::vec2(0.9f, 0.0f));
    for (int i = 0; i < 5; ++i)
        Frame(0.02f);
    EXPECT_FALSE(World().IsTurning()) << "a stick held to the side waits";
    EXPECT_FLOAT_EQ(World().GetRotation(), 0.3f);

    m_right->SetAxis(0, glm::vec2(0.5f, 0.0f));
    Frame(0.02f);
    EXPECT_TRUE(World().IsTurning());
    for (int i = 0; i < 10; ++i)
        Frame(0.02f);
    Settle();
    EXPECT_NEAR(World().GetRotation(), 0.3f - kTurn, 1e-5f) << "once, to the right";
    ZvTest::ExpectNear(World().GetHeadPosition(), head, 1e-5f);

    // To the left the angle grows.
    m_right->SetAxis(0, glm::vec2(-0.9f, 0.0f));
    Frame(0.02f);
    m_right->SetAxis(0, glm::vec2(0.0f));
    Frame(0.02f);
    Settle();
    EXPECT_NEAR(World().GetRotation(), 0.3f, 1e-5f);
    ZvTest::ExpectNear(World().GetHeadPosition(), head, 1e-5f);
}

TEST_F(SwipeControlHeadsetTest, DemoModeMirrorModeAndTheHandsSettingBlockTurns)
{
    struct Case
    {
        const char* name;
        std::function<void(SwipeControlHeadsetTest&)> set;
        bool turns;
    };
    const Case cases[] = {
        {"all allowed", [](SwipeControlHeadsetTest&) {}, true},
        {"demo mode", [](SwipeControlHeadsetTest&) { ConfigManager::SetBoolVariable("demoMode", true); }, false},
        {"mirror mode", [](SwipeControlHeadsetTest& t) { t.m_session.mirror = true; }, false},
        {"hand 1 reads the primary setting",
         [](SwipeControlHeadsetTest&) { ConfigManager::SetBoolVariable("primarySwipeToRotate", false); }, false},
        {"the other hand's setting does not matter",
         [](SwipeControlHeadsetTest&) { ConfigManager::SetBoolVariable("secondarySwipeToRotate", false); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetBoolVariable("primarySwipeToRotate", true);
        ConfigManager::SetBoolVariable("secondarySwipeToRotate", true);
        m_session.mirror = false;
        UseHeadset(TQ::VR::Reverb);
        PlaceWorld();
        c.set(*this);
        FlickRight();
        Settle();
        EXPECT_NEAR(World().GetRotation(), c.turns ? 0.3f - kTurn : 0.3f, 1e-5f);
    }
    ConfigManager::SetBoolVariable("demoMode", false);
}

TEST_F(SwipeControlHeadsetTest, AfterACancelTheStickCountsOnlyOnceBackInTheCentre)
{
    UseHeadset(TQ::VR::Oculus);
    PlaceWorld();
    auto& stick = Swipes();
    Frame(0.01f);

    // A cancel drops a pending turn.
    m_right->SetAxis(0, glm::vec2(0.9f, 0.0f));
    Frame(0.02f);
    stick.CancelSwipe();
    m_right->SetAxis(0, glm::vec2(0.5f, 0.0f));
    Frame(0.02f);
    EXPECT_FALSE(World().IsTurning());

    // Near the centre but not within 0.2 on both axes: still waiting.
    for (const glm::vec2& resting : {glm::vec2(0.1f, 0.3f), glm::vec2(0.3f, 0.1f)})
    {
        m_right->SetAxis(0, resting);
        Frame(0.02f);
        FlickRight();
        EXPECT_FALSE(World().IsTurning());
    }
    EXPECT_TRUE(stick.GetThumbstickState().IsWaitingForCentre());

    m_right->SetAxis(0, glm::vec2(0.1f, -0.1f));
    Frame(0.02f);
    EXPECT_FALSE(stick.GetThumbstickState().IsWaitingForCentre());
    FlickRight();
    EXPECT_TRUE(World().IsTurning());
}

TEST_F(SwipeControlHeadsetTest, OnlyAShortLongHorizontalSwipeTurns)
{
    struct Case
    {
        const char* name;
        glm::vec2 from;
        glm::vec2 to;
        float seconds;
        float turn;
    };
    const float off35x = 0.8f * std::cos(glm::radians(35.0f));
    const float off35y = 0.8f * std::sin(glm::radians(35.0f));
    const Case cases[] = {
        {"a swipe to the right", {-0.4f, 0.0f}, {0.4f, 0.0f}, 0.2f, -kTurn},
        {"a swipe to the left", {0.4f, 0.1f}, {-0.4f, 0.0f}, 0.2f, kTurn},
        {"25 degrees off horizontal", {0.0f, 0.0f}, {0.8f * 0.9063f, 0.8f * 0.4226f}, 0.2f, -kTurn},
        {"a touch of 0.04 s", {-0.4f, 0.0f}, {0.4f, 0.0f}, 0.04f, 0.0f},
        {"a touch of 0.4 s", {-0.4f, 0.0f}, {0.4f, 0.0f}, 0.4f, 0.0f},
        {"0.39 long", {-0.2f, 0.0f}, {0.19f, 0.0f}, 0.2f, 0.0f},
        {"35 degrees off horizontal", {0.0f, 0.0f}, {off35x, off35y}, 0.2f, 0.0f},
        {"up", {0.0f, -0.4f}, {0.0f, 0.4f}, 0.2f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseHeadset(TQ::VR::Vive);
        PlaceWorld();
        Frame(0.01f);
        Swipe(c.from, c.to, c.seconds);
        EXPECT_NEAR(World().GetRotation(), 0.3f + c.turn, 1e-5f);
    }
}

TEST_F(SwipeControlHeadsetTest, AClickAnOpenRadialMenuOrACancelDuringTheTouchTurnsNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(SwipeControlHeadsetTest&)> during;
        float turn;
    };
    const Case cases[] = {
        {"nothing", [](SwipeControlHeadsetTest&) {}, -kTurn},
        {"a click",
         [](SwipeControlHeadsetTest& t) {
             t.m_right->SetButton(IController::Pad, IController::kTouched | IController::kPressed);
         },
         0.0f},
        // The move tool's own radial menu closes when the tip is away from it, unless it
        // sits on the controller.
        {"the hand's radial menu",
         [](SwipeControlHeadsetTest& t) {
             ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", true);
             t.m_core->GetVirtualDisplay()->SetViewVisible(11, true);
         },
         0.0f},
        {"the other hand's radial menu",
         [](SwipeControlHeadsetTest& t) { t.m_core->GetVirtualDisplay()->SetViewVisible(10, true); }, -kTurn},
        {"a cancel", [](SwipeControlHeadsetTest& t) { t.Swipes().CancelSwipe(); }, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseHeadset(TQ::VR::Vive);
        // The display's first controller is hand 1's, whose radial menu is view 11.
        m_core->GetVirtualDisplay()->SetControllers(m_right, m_left);
        PlaceWorld();
        Frame(0.01f);
        Swipe({-0.4f, 0.0f}, {0.4f, 0.0f}, 0.2f, [&] { c.during(*this); });
        EXPECT_NEAR(World().GetRotation(), 0.3f + c.turn, 1e-5f);
        m_core->GetVirtualDisplay()->SetViewVisible(10, false);
        m_core->GetVirtualDisplay()->SetViewVisible(11, false);
        ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", false);
    }
}

TEST_F(SwipeControlHeadsetTest, FreeFlightSpeedsUpWithTheHandsReachOverTwoSeconds)
{
    UseHeadset(TQ::VR::Oculus);
    World().SetHeadPosition(glm::vec3(0.0f, 0.0f, 1.7f));
    // The hand 0.5 beside the head, pointing straight up.
    m_right->SetPose(glm::vec3(0.5f, 0.0f, 1.7f), ZvTest::Pointing(glm::vec3(0.0f, 0.0f, 1.0f)));
    m_right->SetButton(IController::Grip, IController::kPressed);
    m_right->SetAxis(0, glm::vec2(0.0f, 0.9f));

    std::vector<float> speeds;
    for (int i = 0; i < 25; ++i)
    {
        const glm::vec3 before = World().GetPosition();
        Frame(0.1f);
        const glm::vec3 moved = World().GetPosition() - before;
        EXPECT_NEAR(glm::length(glm::vec2(moved)), 0.0f, 1e-6f) << "straight up";
        speeds.push_back(moved.z / 0.1f);
    }
    EXPECT_TRUE(Swipes().GetThumbstickState().IsFlying());
    EXPECT_NEAR(speeds[9], 0.25f, 1e-4f) << "after one second";
    EXPECT_NEAR(speeds[19], 0.5f, 1e-4f) << "after two seconds";
    EXPECT_NEAR(speeds[24], 0.5f, 1e-4f) << "and no faster";

    // The flight draws its green ray.
    bool green = false;
    for (const GeometryVertex& v : Renderer().GetVertices())
        green = green || (v.r == 0 && v.g == 255 && v.b == 0);
    EXPECT_TRUE(green);

    // Letting the stick back ends the flight and its speed.
    m_right->SetAxis(0, glm::vec2(0.0f, 0.1f));
    const glm::vec3 stopped = World().GetPosition();
    Frame(0.1f);
    ZvTest::ExpectNear(World().GetPosition(), stopped);
    EXPECT_EQ(Swipes().GetThumbstickState().GetSpeedRamp(), 0.0f);
}

TEST_F(SwipeControlHeadsetTest, AControllerPoseNotFiniteMovesNothing)
{
    UseHeadset(TQ::VR::Oculus);
    World().SetHeadPosition(glm::vec3(0.0f, 0.0f, 1.7f));
    m_right->SetPose(glm::vec3(0.5f, 0.0f, 1.7f), ZvTest::Pointing(glm::vec3(0.0f, 0.0f, 1.0f)));
    m_right->SetButton(IController::Grip, IController::kPressed);
    m_right->SetAxis(0, glm::vec2(0.0f, 0.9f));
    Frame(0.1f);
    ASSERT_TRUE(Swipes().GetThumbstickState().IsFlying());
    const glm::vec3 before = World().GetPosition();
    m_right->SetPose(glm::vec3(std::nanf(""), 0.0f, 1.7f), ZvTest::Pointing(glm::vec3(0.0f, 0.0f, 1.0f)));
    Frame(0.1f);
    ZvTest::ExpectNear(World().GetPosition(), before);
}
