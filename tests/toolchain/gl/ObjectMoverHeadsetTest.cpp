#include "toolchain/components/DefaultToolObjectMover.h"

#include "interactiveobject/ObjectScene.h"
#include "menustates/MenuStateMachine.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "support/GlmExpect.h"
#include "toolchain/components/DefaultToolScene.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tutorial/Tutorial.h"
#include "HandsHeadset.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

constexpr const char* kKey = "MoverTest";

// Counts the callbacks an object receives.
struct CallbackCounts
{
    std::vector<bool> hoverBegin;
    std::vector<bool> hoverEnd;
    int grab = 0;
    int release = 0;
    int deselect = 0;

    void Watch(InteractiveObject& object)
    {
        object.SetOnHoverBegin([this](bool hand) { hoverBegin.push_back(hand); });
        object.SetOnHoverEnd([this](bool hand) { hoverEnd.push_back(hand); });
        object.SetOnGrab([this] { ++grab; });
        object.SetOnRelease([this] { ++release; });
        object.SetOnDeselect([this] { ++deselect; });
    }
};

std::vector<float> Strengths(const ScriptedController& controller)
{
    std::vector<float> strengths;
    for (const auto& v : controller.vibrations)
        strengths.push_back(v.strength);
    return strengths;
}

void ExpectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    ZvTest::ExpectNear(actual, expected, tolerance);
}

using ZvTest::Apply;

// Both hands hold the move tool; the world is placed off its origin and turned, so that
// room and world differ.
class ObjectMoverHeadsetTest : public ZvTest::HandsHeadsetTest
{
public:
    void SetUp() override
    {
        HandsHeadsetTest::SetUp();
        UseHeadset();
        World().SetRotation(0.4f);
        World().SetPosition(glm::vec3(1.0f, -2.0f, 0.0f));
        World().StopTransitions();
        m_left->SetPose(glm::vec3(-0.5f, 0.0f, 1.0f), glm::mat4(1.0f));
        m_right->SetPose(glm::vec3(0.5f, 0.0f, 1.0f), glm::mat4(1.0f));
    }
    void TearDown() override
    {
        m_core->GetObjectScene()->RemoveAll(kKey);
        HandsHeadsetTest::TearDown();
    }

    glm::vec3 TipOf(bool hand1) const
    {
        return MoverOf(hand1).GetControllerTip(hand1 ? TQ::VR::IControllerPtr(m_right) : m_left);
    }
    // Poses a controller (in the room) so that its tip lies at the world point.
    void PutTip(const std::shared_ptr<ScriptedController>& controller, const glm::vec3& worldTip,
                const glm::mat4& rotation = glm::mat4(1.0f))
    {
        const glm::vec3 roomTip = World().InverseTransformPoint(worldTip);
        controller->SetPose(roomTip + 0.07f * glm::vec3(rotation[2]), rotation);
    }

    std::shared_ptr<InteractiveSphere> AddSphere(const glm::vec3& position, float radius = 0.1f)
    {
        auto sphere = std::make_shared<InteractiveSphere>();
        sphere->SetRadius(radius);
        sphere->SetTransform(glm::translate(glm::mat4(1.0f), position));
        m_core->GetObjectScene()->Add(sphere, kKey);
        return sphere;
    }
    // A box of 0.4 on each side whose corner lies at the position.
    std::shared_ptr<InteractiveBox> AddBox(const glm::vec3& corner)
    {
        auto box = std::make_shared<InteractiveBox>();
        box->SetSize(glm::vec3(0.4f));
        box->SetTransform(glm::translate(glm::mat4(1.0f), corner));
        m_core->GetObjectScene()->Add(box, kKey);
        return box;
    }
    bool Highlighted(bool hand1) const { return ToolOf(hand1)->GetScene()->IsHighlighted(); }
};
} // namespace

TEST_F(ObjectMoverHeadsetTest, EnteringAnObjectHoversItOnceAndLeavingEndsTheHover)
{
    const glm::vec3 centre = TipOf(true) + glm::vec3(0.0f, 0.5f, 0.0f);
    auto sphere = AddSphere(centre);
    CallbackCounts calls;
    calls.Watch(*sphere);
    Frame();
    EXPECT_TRUE(calls.hoverBegin.empty());
    EXPECT_FALSE(Highlighted(true));

    m_right->vibrations.clear();
    PutTip(m_right, centre + glm::vec3(0.02f, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(calls.hoverBegin, std::vector<bool>{true});
    EXPECT_TRUE(sphere->m_hovered[1]);
    EXPECT_EQ(Strengths(*m_right), std::vector<float>{1.0f});
    EXPECT_TRUE(Highlighted(true));

    // Staying inside repeats nothing.
    PutTip(m_right, centre - glm::vec3(0.02f, 0.0f, 0.0f));
    Frame();
    Frame();
    EXPECT_EQ(calls.hoverBegin.size(), 1u);
    EXPECT_EQ(m_right->vibrations.size(), 1u);
    EXPECT_TRUE(calls.hoverEnd.empty());

    // The other hand enters as hand 0.
    PutTip(m_left, centre + glm::vec3(0.0f, 0.03f, 0.0f));
    Frame();
    EXPECT_EQ(calls.hoverBegin, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Highlighted(false));

    PutTip(m_right, centre + glm::vec3(0.5f, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(calls.hoverEnd, std::vector<bool>{true});
    EXPECT_FALSE(sphere->m_hovered[1]);
    EXPECT_FALSE(Highlighted(true));
    Frame();
    EXPECT_EQ(calls.hoverEnd.size(), 1u);

    // Without haptic feedback the object is hovered without a pulse.
    sphere->m_hapticFeedback = false;
    m_right->vibrations.clear();
    PutTip(m_right, centre);
    Frame();
    EXPECT_EQ(calls.hoverBegin.size(), 3u);
    EXPECT_TRUE(m_right->vibrations.empty());
}

TEST_F(ObjectMoverHeadsetTest, AGrabbedObjectKeepsItsOffsetWhileTheHandMovesAndTurns)
{
    const glm::vec3 centre = TipOf(true) + glm::vec3(0.0f, 0.0f, 0.3f);
    auto sphere = AddSphere(centre);
    CallbackCounts calls;
    calls.Watch(*sphere);
    PutTip(m_right, centre + glm::vec3(0.05f, 0.0f, 0.0f));
    Frame();
    m_right->vibrations.clear();
    PressTrigger(m_right);
    EXPECT_EQ(Strengths(*m_right), std::vector<float>{0.25f});
    EXPECT_EQ(calls.grab, 1);
    EXPECT_TRUE(sphere->m_grabbed);
    EXPECT_TRUE(sphere->m_moved);
    EXPECT_TRUE(MoverOf(true).GetGrabState().active);

    const glm::mat4 before = MoverOf(true).GetControllerWorldPose(m_right);
    const glm::mat4 objectBefore = sphere->GetTransform();
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.7f, glm::normalize(glm::vec3(0.2f, 1.0f, 0.3f)));
    m_right->SetPose(m_right->GetPosition() + glm::vec3(0.1f, -0.2f, 0.05f), turn);
    Frame();
    const glm::mat4 after = MoverOf(true).GetControllerWorldPose(m_right);
    const glm::mat4 expected = after * glm::inverse(before) * objectBefore;
    ExpectVec3Near(sphere->GetPosition(), glm::vec3(expected[3]), 1e-4f);
    EXPECT_TRUE(Highlighted(true)) << "a hand that holds something glows";
    // The offset to the controller is what it was at the grab.
    const glm::vec3 offsetBefore = Apply(glm::inverse(before), glm::vec3(objectBefore[3]));
    const glm::vec3 offsetAfter = Apply(glm::inverse(after), sphere->GetPosition());
    ExpectVec3Near(offsetBefore, offsetAfter, 1e-4f);
    EXPECT_EQ(calls.grab, 1);

    ReleaseTrigger(m_right);
    EXPECT_EQ(calls.release, 1);
    EXPECT_FALSE(sphere->m_grabbed);
    EXPECT_TRUE(sphere->m_moved) << "an object stays marked moved";
    EXPECT_FALSE(MoverOf(true).GetGrabState().active);
    const glm::vec3 resting = sphere->GetPosition();
    m_right->SetPose(m_right->GetPosition() + glm::vec3(0.3f, 0.0f, 0.0f), turn);
    Frame();
    ExpectVec3Near(sphere->GetPosition(), resting, 1e-6f);

    // The next release that is not on this object tells it that it is no longer the
    // last one released.
    PressTrigger(m_right);
    ReleaseTrigger(m_right);
    EXPECT_EQ(calls.deselect, 1);
}

TEST_F(ObjectMoverHeadsetTest, TwoHandsScaleABoxAboutTheirMidpointAndOneLettingGoCausesNoJump)
{
    const glm::vec3 corner = TipOf(true) + glm::vec3(-0.2f, -0.2f, 0.3f);
    auto box = AddBox(corner);
    CallbackCounts calls;
    calls.Watch(*box);
    const glm::vec3 rightTip = corner + glm::vec3(0.3f, 0.2f, 0.2f);
    const glm::vec3 leftTip = corner + glm::vec3(0.1f, 0.2f, 0.2f);
    PutTip(m_right, rightTip);
    PutTip(m_left, leftTip);
    Frame();
    PressTrigger(m_right);
    PressTrigger(m_left);
    EXPECT_EQ(calls.grab, 1) << "the second hand joins the grab under way";

    // Twice the distance, about the same midpoint.
    const glm::vec3 midpoint = 0.5f * (rightTip + leftTip);
    PutTip(m_right, midpoint + 2.0f * (rightTip - midpoint));
    PutTip(m_left, midpoint + 2.0f * (leftTip - midpoint));
    Frame();
    EXPECT_NEAR(box->GetScale(), 2.0f, 1e-3f);
    const glm::vec3 localMidpoint(0.2f, 0.2f, 0.2f);
    ExpectVec3Near(Apply(box->GetTransform(), localMidpoint), midpoint, 1e-3f);
    Frame();
    EXPECT_NEAR(box->GetScale(), 2.0f, 1e-3f) << "the scale does not compound";

    // Letting go with one hand: nothing jumps, and the other carries it on at its size.
    ReleaseTrigger(m_left);
    const glm::mat4 held = box->GetTransform();
    Frame();
    ZvTest::ExpectNear(box->GetTransform(), held, 1e-4f);
    const glm::vec3 step(0.0f, 0.1f, 0.0f);
    PutTip(m_right, midpoint + 2.0f * (rightTip - midpoint) + step);
    Frame();
    ExpectVec3Near(box->GetPosition(), glm::vec3(held[3]) + step, 1e-3f);
    EXPECT_NEAR(box->GetScale(), 2.0f, 1e-3f);
    ReleaseTrigger(m_right);
    EXPECT_EQ(calls.release, 1);
}

TEST_F(ObjectMoverHeadsetTest, TwoHandsTurnTheBoxByHalfTheTurnOfTheirHandVector)
{
    const glm::vec3 corner = TipOf(true) + glm::vec3(-0.2f, -0.2f, 0.3f);
    auto box = AddBox(corner);
    const glm::vec3 rightTip = corner + glm::vec3(0.3f, 0.2f, 0.2f);
    const glm::vec3 leftTip = corner + glm::vec3(0.1f, 0.2f, 0.2f);
    PutTip(m_right, rightTip);
    PutTip(m_left, leftTip);
    Frame();
    PressTrigger(m_left);
    PressTrigger(m_right);
    // The hands turn about their midpoint by 90 degrees about z, keeping their distance.
    const glm::vec3 midpoint = 0.5f * (rightTip + leftTip);
    PutTip(m_right, midpoint + glm::vec3(0.0f, 0.1f, 0.0f));
    PutTip(m_left, midpoint - glm::vec3(0.0f, 0.1f, 0.0f));
    Frame();
    // The hand vector (0.2, 0, 0) became (0, 0.2, 0): q turns by 2 * atan2(0.04, 1),
    // and the box by half of that.
    const float half = std::atan2(0.04f, 1.0f);
    const glm::vec3 xAxis = glm::normalize(glm::vec3(box->GetTransform()[0]));
    EXPECT_NEAR(std::atan2(xAxis.y, xAxis.x), half, 1e-3f);
    EXPECT_NEAR(box->GetScale(), 1.0f, 1e-3f);
    ExpectVec3Near(Apply(box->GetTransform(), glm::vec3(0.2f)), midpoint, 1e-3f);
    ReleaseTrigger(m_left);
    ReleaseTrigger(m_right);
}

TEST_F(ObjectMoverHeadsetTest, AHandedOverGrabFollowsFromTheNextFrameWithoutAGrabBegin)
{
    const glm::vec3 place = TipOf(true) + glm::vec3(0.0f, 1.0f, 0.0f);
    auto sphere = AddSphere(place);
    CallbackCounts calls;
    calls.Watch(*sphere);
    Frame();
    GrabState state;
    state.active = true;
    state.object = sphere;
    state.objectAtGrab = sphere->GetTransform();
    state.controllerAtGrab = MoverOf(true).GetControllerWorldPose(m_right);
    MoverOf(true).SetGrabState(state);
    Frame();
    ExpectVec3Near(sphere->GetPosition(), place, 1e-5f);
    const glm::vec3 step(0.1f, 0.0f, 0.0f);
    PutTip(m_right, TipOf(true) + step);
    Frame();
    ExpectVec3Near(sphere->GetPosition(), place + step, 1e-4f);
    EXPECT_EQ(calls.grab, 0);
    ReleaseTrigger(m_right);
    EXPECT_FALSE(MoverOf(true).GetGrabState().active);
    EXPECT_EQ(calls.release, 0) << "it was never marked grabbed";
}

TEST_F(ObjectMoverHeadsetTest, TheWristHandsTriggerOnNothingSuspendsTheFlipMenuUntilReleased)
{
    // "isPrimaryWristHand" puts the wrist menu on hand 0.
    PressTrigger(m_right);
    ReleaseTrigger(m_right);
    EXPECT_TRUE(m_flipMenu.enabled.empty());
    PressTrigger(m_left);
    EXPECT_EQ(m_flipMenu.enabled, std::vector<bool>{false});
    Frame();
    EXPECT_EQ(m_flipMenu.enabled.size(), 1u);
    ReleaseTrigger(m_left);
    EXPECT_EQ(m_flipMenu.enabled, (std::vector<bool>{false, true}));

    ConfigManager::SetBoolVariable("isPrimaryWristHand", false);
    m_flipMenu.enabled.clear();
    PressTrigger(m_left);
    ReleaseTrigger(m_left);
    EXPECT_TRUE(m_flipMenu.enabled.empty());
    PressTrigger(m_right);
    ReleaseTrigger(m_right);
    EXPECT_EQ(m_flipMenu.enabled, (std::vector<bool>{false, true}));
    ConfigManager::SetBoolVariable("isPrimaryWristHand", true);

    // A grab is not a trigger on nothing.
    auto sphere = AddSphere(TipOf(false));
    Frame();
    m_flipMenu.enabled.clear();
    PressTrigger(m_left);
    EXPECT_TRUE(sphere->m_grabbed);
    EXPECT_TRUE(m_flipMenu.enabled.empty());
    ReleaseTrigger(m_left);
}

TEST_F(ObjectMoverHeadsetTest, TheHandsFeedThePodiumAndTheImageArc)
{
    Frame();
    ASSERT_FALSE(m_podium.primary.empty());
    ASSERT_FALSE(m_podium.secondary.empty());
    const glm::vec3 left = World().TransformPoint(m_left->GetPosition());
    const glm::vec3 right = World().TransformPoint(m_right->GetPosition());
    ExpectVec3Near(m_podium.primary.back(), left, 1e-5f);
    ExpectVec3Near(m_podium.secondary.back(), right, 1e-5f);
    ExpectVec3Near(m_imageArc.primary.back(), left, 1e-5f);
    ExpectVec3Near(m_imageArc.secondary.back(), right, 1e-5f);
    ExpectVec3Near(glm::vec3(m_podium.secondaryTransform.back()[0]),
                     glm::vec3(World().TransformMatrix(glm::mat4(1.0f))[0]), 1e-5f);

    // Only a full press (touched and pressed) tells the arc where.
    m_right->SetButton(IController::Trigger, IController::kTouched);
    Send(ScriptedVRDevice::Pressed, m_right, IController::Trigger);
    EXPECT_TRUE(m_imageArc.pressHands.empty());
    ReleaseTrigger(m_right);
    PressTrigger(m_right);
    EXPECT_EQ(m_imageArc.pressHands, std::vector<int>{1});
    ExpectVec3Near(m_imageArc.pressPositions.back(), right, 1e-5f);
    ReleaseTrigger(m_right);
    PressTrigger(m_left);
    EXPECT_EQ(m_imageArc.pressHands, (std::vector<int>{1, 0}));
    ReleaseTrigger(m_left);
}

TEST_F(ObjectMoverHeadsetTest, AReleaseAfterTheObjectWasDestroyedFreesTheGrab)
{
    auto sphere = AddSphere(TipOf(true));
    Frame();
    PressTrigger(m_right);
    ASSERT_TRUE(MoverOf(true).GetGrabState().active);
    m_core->GetObjectScene()->RemoveAll(kKey);
    sphere.reset();
    Frame();
    ReleaseTrigger(m_right);
    EXPECT_FALSE(MoverOf(true).GetGrabState().active);

    auto next = AddSphere(TipOf(true));
    CallbackCounts calls;
    calls.Watch(*next);
    Frame();
    PressTrigger(m_right);
    EXPECT_EQ(calls.grab, 1) << "a later grab starts";
    ReleaseTrigger(m_right);
}

TEST_F(ObjectMoverHeadsetTest, CoincidentAnchorsKeepTheScaleAndABadPoseMovesNothing)
{
    const glm::vec3 corner = TipOf(true) + glm::vec3(-0.2f, -0.2f, 0.3f);
    auto box = AddBox(corner);
    const glm::vec3 tip = corner + glm::vec3(0.2f);
    PutTip(m_right, tip);
    PutTip(m_left, tip);
    Frame();
    PressTrigger(m_right);
    PressTrigger(m_left);
    const glm::vec3 start = box->GetPosition();
    PutTip(m_right, tip + glm::vec3(0.1f, 0.0f, 0.0f));
    Frame();
    EXPECT_NEAR(box->GetScale(), 1.0f, 1e-5f);
    // The box still follows the midpoint of the tips, which moved half the step.
    ExpectVec3Near(box->GetPosition(), start + glm::vec3(0.05f, 0.0f, 0.0f), 1e-4f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(std::isfinite(box->GetTransform()[c][r]));
    ReleaseTrigger(m_left);
    ReleaseTrigger(m_right);

    // One hand; its pose turns to NaN for a frame.
    PutTip(m_right, tip);
    Frame();
    PressTrigger(m_right);
    const glm::mat4 held = box->GetTransform();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_right->SetPose(glm::vec3(nan, 0.0f, 1.0f), glm::mat4(1.0f));
    Frame();
    ZvTest::ExpectNear(box->GetTransform(), held, 1e-6f);
    ReleaseTrigger(m_right);
}

TEST_F(ObjectMoverHeadsetTest, AnotherToolsHoldAndTheTutorialGateStartNoGrab)
{
    auto sphere = AddSphere(TipOf(true));
    CallbackCounts calls;
    calls.Watch(*sphere);
    Frame();
    MoverOf(true).m_isGrabbing = true;
    PressTrigger(m_right);
    EXPECT_EQ(calls.grab, 0);
    EXPECT_FALSE(MoverOf(true).GetGrabState().active);
    ReleaseTrigger(m_right);
    MoverOf(true).m_isGrabbing = false;

    // Move away, then run the tutorial to its step that blocks the mover.
    PutTip(m_right, TipOf(true) + glm::vec3(1.0f, 0.0f, 0.0f));
    Frame();
    calls = CallbackCounts();
    calls.Watch(*sphere);
    Tutorial& tutorial = LoadedTutorial();
    tutorial.Start();
    for (int guard = 0; guard < 8 && !tutorial.GetVar("NoObjectMover"); ++guard)
        tutorial.Update(1000.0f);
    ASSERT_TRUE(tutorial.GetVar("NoObjectMover"));
    PutTip(m_right, sphere->GetPosition());
    Frame();
    PressTrigger(m_right);
    EXPECT_TRUE(calls.hoverBegin.empty());
    EXPECT_FALSE(Highlighted(true));
    EXPECT_EQ(calls.grab, 0);
    ReleaseTrigger(m_right);

    // The next step ends on the grab's tutorial event.
    tutorial.OnEvent("TeleportUnpress");
    ASSERT_FALSE(tutorial.GetVar("NoObjectMover"));
    const int32_t grabStep = tutorial.GetCurrentStep();
    Frame();
    EXPECT_EQ(calls.hoverBegin, std::vector<bool>{true});
    PressTrigger(m_right);
    EXPECT_EQ(calls.grab, 1);
    EXPECT_EQ(tutorial.GetCurrentStep(), grabStep + 1);
    ReleaseTrigger(m_right);
}

namespace
{
class PressRecorder : public TQ::EventReceiver<GUIPointerButtonEvent>
{
public:
    explicit PressRecorder(TQ::EventManager& events)
    {
        events.AddReceiver<GUIPointerButtonEvent>(this, VirtualDisplayViews::kWristChannel);
    }
    void EventReceiver_OnEvent(const GUIPointerButtonEvent& e) override { presses.push_back(e.pressed); }
    std::vector<bool> presses;
};
} // namespace

TEST_F(ObjectMoverHeadsetTest, TheMenuHandleIsCarriedAndAViewOfTheDisplayIsClicked)
{
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    if (!menus.AreMenusOpen())
        menus.ToggleMenusOpen();
    Display().UpdatePlacement(true);
    const std::shared_ptr<InteractiveObject> handle = Display().GetHandleObject();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->m_enabled);
    const glm::vec3 anchorBefore(Display().GetAnchor()[3]);

    PutTip(m_right, handle->GetPosition());
    Frame();
    EXPECT_TRUE(Highlighted(true));
    PressTrigger(m_right);
    ASSERT_TRUE(MoverOf(true).GetGrabState().active);
    const glm::vec3 step(0.2f, 0.1f, 0.0f);
    PutTip(m_right, handle->GetPosition() + step);
    Frame();
    ReleaseTrigger(m_right);
    Display().UpdatePlacement(true);
    ExpectVec3Near(glm::vec3(Display().GetAnchor()[3]), anchorBefore + step, 1e-4f);

    // The left hand clicks the wrist view, which hangs on the right hand.
    PressRecorder recorder(*m_core->GetEventManager());
    const glm::mat4 view = Display().GetWristTransform() * Display().GetViewPlacement(VirtualDisplay::kWristSlot);
    const glm::vec3 normal = glm::normalize(glm::vec3(view[2]));
    const glm::vec3 worldTip = glm::vec3(view[3]) + 0.3f * normal;
    m_left->Aim(World().InverseTransformPoint(worldTip),
                glm::vec3(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(-normal, 0.0f)));
    Frame();
    m_left->vibrations.clear();
    PressTrigger(m_left);
    ReleaseTrigger(m_left);
    EXPECT_EQ(recorder.presses, (std::vector<bool>{true, false}));
    EXPECT_EQ(Strengths(*m_left), std::vector<float>{2.0f});
    TaskManager::GetInstance().RunMainThreadJobs();
    Renderer().Clear(false);
}
