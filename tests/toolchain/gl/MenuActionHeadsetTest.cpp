#include "toolchain/components/DefaultToolMenuAction.h"

#include "menustates/MenuStateMachine.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tutorial/Tutorial.h"
#include "HandsHeadset.h"

#include <glm/geometric.hpp>

#include <cfloat>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedVRDevice;
namespace Views = VirtualDisplayViews;

// What reaches the GUI on the wrist view's channel.
class WristRecorder : public TQ::EventReceiver<GUIPointerButtonEvent>,
                      public TQ::EventReceiver<GUIPointerMoveEvent>,
                      public TQ::EventReceiver<GUIScrollEvent>
{
public:
    explicit WristRecorder(TQ::EventManager& events)
    {
        events.AddReceiver<GUIPointerButtonEvent>(this, Views::kWristChannel);
        events.AddReceiver<GUIPointerMoveEvent>(this, Views::kWristChannel);
        events.AddReceiver<GUIScrollEvent>(this, Views::kWristChannel);
    }
    void EventReceiver_OnEvent(const GUIPointerButtonEvent& e) override
    {
        log.push_back(e.pressed ? "press" : "release");
    }
    void EventReceiver_OnEvent(const GUIPointerMoveEvent& e) override
    {
        // The display tells a view the pointer has left it with a move far away.
        if (std::abs(e.x) < 1e6f)
            log.push_back("move");
    }
    void EventReceiver_OnEvent(const GUIScrollEvent& e) override
    {
        scrolls.push_back(e.delta);
        pointers.push_back(e.pointerIndex);
    }
    std::vector<std::string> log;
    std::vector<float> scrolls;
    std::vector<int> pointers;
};

// The hand-0 tool points at the wrist view, which the display hangs on the hand-1
// controller; the tablet answers what the test scripts.
class MenuActionHeadsetTest : public ZvTest::HandsHeadsetTest
{
public:
    void SetUp() override
    {
        HandsHeadsetTest::SetUp();
        UseHeadset();
        m_right->SetPose(glm::vec3(0.3f, 0.4f, 1.2f), glm::mat4(1.0f));
        Display().UpdatePlacement(false);
        m_recorder = std::make_unique<WristRecorder>(*m_core->GetEventManager());
    }
    void TearDown() override
    {
        m_recorder.reset();
        HandsHeadsetTest::TearDown();
    }

    // Aims the left controller at the wrist view's centre from that far in front of it,
    // or away from it for a distance of 0 or less.
    void AimAtWrist(float distance)
    {
        const glm::mat4 view = Display().GetWristTransform() * Display().GetViewPlacement(VirtualDisplay::kWristSlot);
        const glm::vec3 centre(view[3]);
        const glm::vec3 normal = glm::normalize(glm::vec3(view[2]));
        const float back = distance > 0.0f ? distance : 0.5f;
        const glm::vec3 worldTip = centre + back * normal;
        const glm::vec3 worldDirection = distance > 0.0f ? -normal : normal;
        const glm::vec3 roomDirection =
            glm::vec3(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(worldDirection, 0.0f));
        m_left->Aim(World().InverseTransformPoint(worldTip), roomDirection);
        const MenuViewIntersection hit = Display().GetIntersection(TQ::VR::IControllerPtr(m_left), false);
        if (distance > 0.0f)
        {
            ASSERT_EQ(hit.view, Views::kWrist);
            ASSERT_NEAR(hit.distance, distance, 1e-4f);
        }
        else
        {
            ASSERT_LE(hit.distance, 0.0f);
        }
    }

    void ScriptTablet(float distance, bool enabled = true)
    {
        m_tablet.enabled = enabled;
        m_tablet.hit = DisplayIntersection();
        m_tablet.hit.distance = distance;
        m_tablet.hit.controller = 1;
        m_tablet.calls.clear();
    }

    std::vector<std::string> TabletCalls() const
    {
        std::vector<std::string> kinds;
        for (const auto& call : m_tablet.calls)
            kinds.push_back(call.kind);
        return kinds;
    }

    std::unique_ptr<WristRecorder> m_recorder;
};
} // namespace

TEST_F(MenuActionHeadsetTest, TheTriggerWorksTheNearerSurfaceAndTheFrameFollowsTheSameRule)
{
    using Strings = std::vector<std::string>;
    struct Case
    {
        const char* name;
        float tablet;
        bool tabletEnabled;
        float display;
        bool toolList;
        // Where the press went ("tablet", "display" or "") and what the frame moved.
        const char* click;
        const char* update;
    };
    const Case cases[] = {
        {"tablet only", 0.5f, true, 0.0f, false, "tablet", "tablet"},
        {"display only", 0.0f, true, 0.5f, false, "display", "display"},
        {"tablet nearer", 0.3f, true, 0.5f, false, "tablet", "tablet"},
        {"display nearer", 0.8f, true, 0.5f, false, "display", "display"},
        {"equal distances", 0.5f, true, 0.5f, false, "display", ""},
        {"disabled tablet", 0.5f, false, 0.0f, false, "", ""},
        {"disabled tablet before the display", 0.3f, false, 0.5f, false, "display", "display"},
        {"nothing", 0.0f, true, 0.0f, false, "", ""},
        {"nothing with the tool list shown", 0.0f, true, 0.0f, true, "display", ""},
    };
    DefaultToolMenuAction& action = MenuActionOf(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Display().SetViewVisible(Views::kToolList, c.toolList);
        AimAtWrist(c.display);
        ScriptTablet(c.tablet, c.tabletEnabled);
        m_recorder->log.clear();
        m_left->vibrations.clear();
        const std::string click = c.click;

        const bool pressed = action.ButtonPressed(m_left, m_right, IController::Trigger);
        EXPECT_EQ(pressed, !click.empty());
        EXPECT_EQ(TabletCalls(), click == "tablet" ? Strings{"down"} : Strings{});
        EXPECT_EQ(m_recorder->log, click == "display" && c.display > 0.0f ? Strings{"press"} : Strings{});

        m_tablet.calls.clear();
        m_recorder->log.clear();
        const bool released = action.ButtonReleased(m_left, m_right, IController::Trigger);
        EXPECT_EQ(released, !click.empty());
        EXPECT_EQ(TabletCalls(), click == "tablet" ? Strings{"up"} : Strings{});
        EXPECT_EQ(m_recorder->log, click == "display" && c.display > 0.0f ? Strings{"release"} : Strings{});
        ASSERT_EQ(m_left->vibrations.size(), click.empty() ? 0u : 1u);
        if (!click.empty())
        {
            EXPECT_FLOAT_EQ(m_left->vibrations[0].strength, 2.0f);
            EXPECT_EQ(m_left->vibrations[0].axis, 0);
        }
        if (c.toolList)
        {
            EXPECT_FALSE(Display().IsViewVisible(Views::kToolList)) << "a click beside the tool list closes it";
        }

        m_tablet.calls.clear();
        m_recorder->log.clear();
        Renderer().Clear(false);
        action.Update(0.01f);
        const std::string update = c.update;
        EXPECT_EQ(TabletCalls(), update == "tablet" ? Strings{"move"} : Strings{});
        EXPECT_EQ(m_recorder->log, update == "display" ? Strings{"move"} : Strings{});
        if (update == "tablet")
        {
            for (int view = 0; view < Views::kViewCount; ++view)
                EXPECT_TRUE(Display().IsCursorHidden(view, 1)) << view;
        }
        if (update.empty() && !c.toolList)
        {
            EXPECT_TRUE(Renderer().GetVertices().empty()) << "no ray without a surface taken";
        }
        // Leaves the cursor free for the next case.
        AimAtWrist(0.0f);
        action.Update(0.01f);
    }
    Renderer().Clear(false);
}

TEST_F(MenuActionHeadsetTest, TheMenuButtonIsConsumedOnPressAndTogglesTheMenusOnRelease)
{
    DefaultToolMenuAction& action = MenuActionOf(false);
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    const bool open = menus.AreMenusOpen();
    AimAtWrist(0.0f);
    ScriptTablet(0.0f);
    EXPECT_TRUE(action.ButtonPressed(m_left, m_right, IController::Menu));
    EXPECT_EQ(menus.AreMenusOpen(), open);
    EXPECT_TRUE(action.ButtonReleased(m_left, m_right, IController::Menu));
    EXPECT_EQ(menus.AreMenusOpen(), !open);
    EXPECT_TRUE(action.ButtonReleased(m_left, m_right, IController::Menu));
    EXPECT_EQ(menus.AreMenusOpen(), open);
    for (IController::Button other : {IController::Grip, IController::Pad, IController::Secondary})
    {
        EXPECT_FALSE(action.ButtonPressed(m_left, m_right, other));
        EXPECT_FALSE(action.ButtonReleased(m_left, m_right, other));
    }
    TaskManager::GetInstance().RunMainThreadJobs();
}

TEST_F(MenuActionHeadsetTest, AHeldStickScrollsTheViewUnderTheRayAndASidewaysFlickScrollsOnce)
{
    DefaultToolMenuAction& action = MenuActionOf(false);
    SwipeControlComponent& swipe = *ToolOf(false)->GetSwipeControl();
    swipe.Update(0.01f);
    ASSERT_TRUE(swipe.AllowsRadialMenuWithGrip()) << "a thumbstick controller";
    AimAtWrist(0.5f);
    ScriptTablet(0.0f);
    m_left->SetButton(IController::Pad, IController::kTouched);

    struct Step
    {
        glm::vec2 stick;
        int padState;
        std::vector<float> scrolls;
    };
    const Step steps[] = {
        {{0.0f, 1.0f}, IController::kTouched, {0.2f}},
        {{0.0f, 1.0f}, IController::kTouched, {0.2f}},
        {{0.0f, -0.8f}, IController::kTouched, {-0.16f}},
        {{0.0f, 0.5f}, IController::kTouched, {}},
        {{0.0f, 1.0f}, IController::kTouched | IController::kPressed, {}},
        // Armed at rest, a flick scrolls by its full deflection once.
        {{0.0f, 0.0f}, IController::kTouched, {}},
        {{0.9f, 0.0f}, IController::kTouched, {0.9f}},
        {{0.9f, 0.0f}, IController::kTouched, {}},
        {{0.3f, 0.0f}, IController::kTouched, {}},
        {{-0.7f, 0.0f}, IController::kTouched, {}},
        {{0.1f, 0.0f}, IController::kTouched, {}},
        {{-0.7f, 0.0f}, IController::kTouched, {-0.7f}},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        m_left->SetAxis(0, step.stick);
        m_left->SetButton(IController::Pad, step.padState);
        m_recorder->scrolls.clear();
        m_recorder->pointers.clear();
        action.Update(0.01f);
        ASSERT_EQ(m_recorder->scrolls.size(), step.scrolls.size());
        for (size_t i = 0; i < step.scrolls.size(); ++i)
        {
            EXPECT_NEAR(m_recorder->scrolls[i], step.scrolls[i], 1e-6f);
            EXPECT_EQ(m_recorder->pointers[i], 1) << "the display's slot of the hand-0 controller";
        }
    }

    // Over nothing the stick scrolls nothing, but rest still re-arms the flick.
    AimAtWrist(0.0f);
    m_left->SetButton(IController::Pad, IController::kTouched);
    m_left->SetAxis(0, glm::vec2(0.0f, 1.0f));
    m_recorder->scrolls.clear();
    action.Update(0.01f);
    EXPECT_TRUE(m_recorder->scrolls.empty());
    m_left->SetAxis(0, glm::vec2(0.0f));
    action.Update(0.01f);
    EXPECT_TRUE(action.IsFlickArmed());
    Renderer().Clear(false);
}

TEST_F(MenuActionHeadsetTest, TheRayReachesTheSurfaceAndStopsDuringAKeyFrameCaptureWhileClicksWork)
{
    DefaultToolMenuAction& action = MenuActionOf(false);
    ScriptTablet(0.0f);
    AimAtWrist(0.5f);
    Renderer().Clear(false);
    action.Update(0.01f);
    ASSERT_EQ(Renderer().GetVertices().size(), 2u);
    const auto& far = Renderer().GetVertices()[1];
    const auto& near = Renderer().GetVertices()[0];
    const float length = glm::distance(glm::vec3(far.x, far.y, far.z), glm::vec3(near.x, near.y, near.z));
    // From just ahead of the tip (0.05) to the hit.
    EXPECT_NEAR(length, 0.45f, 0.02f);

    // Nothing hit and no prompt or tool list: no ray; with the tool list a thin one.
    AimAtWrist(0.0f);
    Renderer().Clear(false);
    action.Update(0.01f);
    EXPECT_TRUE(Renderer().GetVertices().empty());
    Display().SetViewVisible(Views::kToolList, true);
    action.Update(0.01f);
    EXPECT_EQ(Renderer().GetVertices().size(), 2u);
    Display().SetViewVisible(Views::kToolList, false);

    m_playback.capturing = true;
    AimAtWrist(0.5f);
    Renderer().Clear(false);
    action.Update(0.01f);
    EXPECT_TRUE(Renderer().GetVertices().empty());
    m_recorder->log.clear();
    EXPECT_TRUE(action.ButtonPressed(m_left, m_right, IController::Trigger));
    EXPECT_EQ(m_recorder->log, std::vector<std::string>{"press"});
    action.ButtonReleased(m_left, m_right, IController::Trigger);
    Renderer().Clear(false);
}

TEST_F(MenuActionHeadsetTest, HintsShowOnlyWhileTheRunningTutorialStepAsksForThem)
{
    DefaultToolMenuAction& action = MenuActionOf(false);
    AimAtWrist(0.0f);
    ScriptTablet(0.0f);
    Tutorial& tutorial = LoadedTutorial();
    Renderer().Clear(false);
    action.Update(0.01f);
    EXPECT_TRUE(Renderer().GetBillboards().empty()) << "no tutorial runs by default";

    // The first step of the shipped script that asks for a hint.
    tutorial.Start();
    ASSERT_TRUE(tutorial.IsActive());
    std::vector<std::string> expected;
    for (int guard = 0; guard < 64 && tutorial.IsActive(); ++guard)
    {
        for (const auto& [variable, text] : {std::pair<const char*, const char*>{"TriggerButton", "Trigger button"},
                                             {"MenuButton", "Menu button"},
                                             {"GripButton", "Grip button"}})
            if (tutorial.GetVar(variable))
                expected.push_back(text);
        if (!expected.empty())
            break;
        tutorial.Update(1000.0f);
    }
    ASSERT_FALSE(expected.empty()) << "the script has a step with a button hint";

    m_labels.requests.clear();
    Renderer().Clear(false);
    action.Update(0.01f);
    ASSERT_EQ(m_labels.requests.size(), expected.size());
    EXPECT_EQ(Renderer().GetBillboards().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& request = m_labels.requests[i];
        EXPECT_EQ(request.text, expected[i]);
        EXPECT_EQ(request.size, glm::ivec2(350, 70));
        EXPECT_EQ(request.textColour, glm::vec4(255.0f));
        EXPECT_NEAR(request.background.r, 80.0f / 255.0f, 1e-6f);
        EXPECT_EQ(request.background.a, 1.0f);
        EXPECT_EQ(request.fontStyle, 1);
        EXPECT_TRUE(request.flag);
    }
    // Each hint's leader line runs from its anchor on the controller to its label.
    const auto& vertices = Renderer().GetVertices();
    ASSERT_GE(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].r, 80);
    EXPECT_EQ(vertices[0].a, 255);
    Renderer().Clear(false);
}

TEST_F(MenuActionHeadsetTest, AControllerTheDisplayWasNotGivenPointsAtNothing)
{
    DefaultToolMenuAction& action = MenuActionOf(false);
    AimAtWrist(0.5f);
    ScriptTablet(0.0f);
    Display().SetControllers(m_right, nullptr);
    ZvTest::LogCapture log;
    m_recorder->log.clear();
    action.Update(0.01f);
    EXPECT_FALSE(action.ButtonPressed(m_left, m_right, IController::Trigger));
    EXPECT_FALSE(action.ButtonReleased(m_left, m_right, IController::Trigger));
    EXPECT_TRUE(m_recorder->log.empty());
    EXPECT_EQ(log.Text(), "");
    Renderer().Clear(false);
}
