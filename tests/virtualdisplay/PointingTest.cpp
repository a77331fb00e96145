#include "virtualdisplay/DisplayFixture.h"

#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace
{
using namespace VirtualDisplayViews;
using ZvTest::DisplayTest;
using ZvTest::MakeScriptedController;
using ZvTest::Ray;

const Ray kAway{glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, 1.0f)};

TEST(IntersectViewRect, EdgesCountBacksAndBehindDoNot)
{
    const glm::mat4 identity(1.0f);
    const glm::vec3 down(0.0f, 0.0f, -1.0f);
    const struct
    {
        const char* name;
        glm::vec3 origin;
        glm::vec3 direction;
        bool hit;
        float distance;
        glm::vec2 position;
    } cases[] = {
        {"centre", {0.0f, 0.0f, 2.0f}, down, true, 2.0f, {0.0f, 0.0f}},
        {"corner is inside", {0.5f, 0.25f, 1.0f}, down, true, 1.0f, {1.0f, 1.0f}},
        {"opposite corner", {-0.5f, -0.25f, 1.0f}, down, true, 1.0f, {-1.0f, -1.0f}},
        {"just outside", {0.5001f, 0.0f, 1.0f}, down, false, 0.0f, {}},
        {"above the top", {0.0f, 0.2501f, 1.0f}, down, false, 0.0f, {}},
        {"from behind, inside the rectangle", {0.0f, 0.0f, -1.0f}, -down, false, 0.0f, {}},
        {"along the plane", {-2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, 0.0f, {}},
    };
    for (const auto& c : cases)
    {
        const MenuViewIntersection r = VirtualDisplay::IntersectViewRect(identity, 0.5f, 0.25f, c.origin, c.direction);
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(r.distance, c.distance) << c.name;
            EXPECT_FLOAT_EQ(r.position.x, c.position.x) << c.name;
            EXPECT_FLOAT_EQ(r.position.y, c.position.y) << c.name;
        }
        else
        {
            EXPECT_EQ(r.distance, -FLT_MAX) << c.name;
        }
    }
    // A panel behind the ray's start gives a negative distance: no hit for the caller.
    const MenuViewIntersection behind =
        VirtualDisplay::IntersectViewRect(identity, 0.5f, 0.25f, glm::vec3(0.0f, 0.0f, -1.0f), down);
    EXPECT_LT(behind.distance, 0.0f);
    EXPECT_FALSE(behind.IsHit());
}

// Which view answers a ray, for display states a test sets up.
TEST_F(DisplayTest, HitTestPicksTheViewTheRulesAllow)
{
    struct Case
    {
        const char* name;
        std::function<void(VirtualDisplay&)> setUp;
        int aimedAt;
        bool menuOpen;
        bool flag2;
        int view; // expected; -1 where a miss may name any view
        bool hit;
    };
    const Case cases[] = {
        {"main screen", nullptr, kMainScreen, true, false, kMainScreen, true},
        {"strip", nullptr, kStrip, true, false, kStrip, true},
        {"right strip", nullptr, kStripRight, true, false, kStripRight, true},
        {"left tool menu", nullptr, kToolMenuLeft, true, false, kToolMenuLeft, true},
        {"hidden main screen", [](VirtualDisplay& d) { d.SetViewVisible(kMainScreen, false); }, kMainScreen, true,
         false, -1, false},
        {"tool list alone while menus are open",
         [](VirtualDisplay& d) {
             d.SetToolListPrimary(true);
             d.SetViewVisible(kToolList, true);
         },
         kMainScreen, true, false, kToolList, false},
        {"tool list itself",
         [](VirtualDisplay& d) {
             d.SetToolListPrimary(true);
             d.SetViewVisible(kToolList, true);
         },
         kToolList, true, false, kToolList, true},
        {"tool list with menus closed and nothing locked",
         [](VirtualDisplay& d) {
             d.SetToolListPrimary(true);
             d.SetViewVisible(kToolList, true);
             d.SetViewVisible(kPrompt, true);
         },
         kToolList, false, false, kPrompt, false},
        {"tool list with menus closed and a strip locked",
         [](VirtualDisplay& d) {
             d.SetToolListPrimary(true);
             d.SetViewVisible(kToolList, true);
             d.SetViewLocked(kStripLeft, true);
         },
         kToolList, false, false, kToolList, true},
        {"prompt is exclusive", [](VirtualDisplay& d) { d.SetViewVisible(kPrompt, true); }, kToolMenuRight, true,
         false, kPrompt, false},
        {"prompt", [](VirtualDisplay& d) { d.SetViewVisible(kPrompt, true); }, kPrompt, true, false, kPrompt, true},
        {"hidden wrist view is still tested", nullptr, kWrist, false, false, kWrist, true},
        {"menus closed: the main screen is not tested", nullptr, kMainScreen, false, false, -1, false},
        {"menus closed: tool menu not tested", nullptr, kToolMenuRight, false, false, -1, false},
        {"menus closed, right menu locked: tool menu", [](VirtualDisplay& d) { d.SetViewLocked(kToolMenuRight, true); },
         kToolMenuRight, false, false, kToolMenuRight, true},
        {"menus closed, right menu locked: its strip", [](VirtualDisplay& d) { d.SetViewLocked(kToolMenuRight, true); },
         kStripRight, false, false, kStripRight, true},
        {"menus closed, right menu locked: not the left", [](VirtualDisplay& d) { d.SetViewLocked(kToolMenuRight, true); },
         kToolMenuLeft, false, false, -1, false},
        {"menus closed, flag2: the left strip", nullptr, kStripLeft, false, true, kStripLeft, true},
    };
    for (const Case& c : cases)
    {
        Rebuild();
        SCOPED_TRACE(c.name);
        if (c.setUp)
            c.setUp(*m_display);
        const MenuViewIntersection hit = Hit(Toward(c.aimedAt), c.menuOpen, 1, c.flag2);
        if (c.view >= 0)
        {
            EXPECT_EQ(hit.view, c.view);
        }
        EXPECT_EQ(hit.IsHit(), c.hit);
        EXPECT_EQ(hit.controller, 1);
        if (c.hit)
        {
            EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
        }
    }
}

// Where two views meet a ray at the same distance, the one tested first keeps it.
TEST_F(DisplayTest, EqualDistancesKeepTheFirstTestedView)
{
    // The wrist view turned to face the ray like the main screen, its centre exactly
    // on the screen's centre, so that both are met at exactly the same distance.
    const auto first = MakeScriptedController("first");
    // A quarter turn about x with exact entries, undoing the wrist view's own turn.
    const glm::mat4 facing(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 0, 1));
    const glm::vec4 offset = m_display->GetViewPlacement(VirtualDisplay::kWristSlot)[3];
    first->SetTransform(facing);
    first->SetPosition(-glm::vec3(facing * offset));
    m_display->SetControllers(first, MakeScriptedController("second"));
    m_display->UpdatePlacement(false);
    m_display->SetViewVisible(kStrip, false);
    const glm::vec3 wristCentre(m_display->GetWristTransform() *
                                m_display->GetViewPlacement(VirtualDisplay::kWristSlot)[3]);
    ASSERT_EQ(wristCentre, glm::vec3(0.0f));

    const Ray ray{glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, -1.0f)};
    // The main-view test tries the main screen before the wrist; the full test the wrist first.
    EXPECT_EQ(m_display->GetIntersection(ray.origin, ray.direction, 0).view, kMainScreen);
    const MenuViewIntersection full = Hit(ray);
    EXPECT_EQ(full.view, kWrist);
    EXPECT_EQ(full.distance, 1.0f);
}

TEST_F(DisplayTest, ControllerRaysRunFromTheTipInTheWorld)
{
    const auto first = MakeScriptedController("first");
    const auto second = MakeScriptedController("second");
    m_display->SetControllers(first, second);
    // The room stands 5 m below the world's origin.
    m_host.world->SetPosition(glm::vec3(0.0f, 0.0f, -5.0f));
    first->Aim(glm::vec3(0.1f, 0.0f, 6.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    second->Aim(glm::vec3(-0.1f, 0.0f, 6.0f), glm::vec3(0.0f, 0.0f, -1.0f));

    const MenuViewIntersection a = m_display->GetIntersection(TQ::VR::IControllerPtr(first));
    EXPECT_EQ(a.view, kMainScreen);
    EXPECT_EQ(a.controller, 0);
    EXPECT_NEAR(a.distance, 1.0f, 1e-5f);
    EXPECT_GT(a.position.x, 0.0f);
    const MenuViewIntersection b = m_display->GetIntersection(TQ::VR::IControllerPtr(second));
    EXPECT_EQ(b.controller, 1);
    EXPECT_LT(b.position.x, 0.0f);
    EXPECT_FALSE(m_display->IsCursorHidden(kMainScreen, 0));
    EXPECT_FALSE(m_display->IsCursorHidden(kMainScreen, 1));
}

// A controller the display does not know is refused with the assertion and a miss
// that names no controller; no cursor changes.
TEST_F(DisplayTest, UnknownControllersMissAndChangeNothing)
{
    m_display->SetControllers(MakeScriptedController("first"), nullptr);
    const auto stranger = MakeScriptedController("stranger");
    stranger->Aim(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    for (const TQ::VR::IControllerPtr& controller : {TQ::VR::IControllerPtr(stranger), TQ::VR::IControllerPtr()})
    {
        ZvTest::LogCapture log;
        const MenuViewIntersection hit = m_display->GetIntersection(controller);
        EXPECT_EQ(hit.distance, -FLT_MAX);
        EXPECT_EQ(hit.controller, 255);
        EXPECT_TRUE(log.Contains("[VirtualDisplay] Uknown controller"));
    }
    for (int view = 0; view < kViewCount; ++view)
        EXPECT_TRUE(m_display->IsCursorHidden(view, 0) && m_display->IsCursorHidden(view, 1)) << view;

    // The same for controller numbers of the ray forms.
    const Ray ray = Toward(kMainScreen);
    for (int controller : {2, -1, 255})
    {
        EXPECT_EQ(Hit(ray, true, controller).controller, 255);
        EXPECT_EQ(m_display->GetIntersection(ray.origin, ray.direction, controller).distance, -FLT_MAX);
    }
    EXPECT_TRUE(m_display->IsCursorHidden(kMainScreen, 0));
}

// A press on the right tool menu, then a move onto the main screen: the menu hears
// its release before the screen hears the first move, then that the pointer left.
TEST_F(DisplayTest, MovingToAnotherViewReleasesTheFirst)
{
    const MenuViewIntersection onMenu = Hit(Toward(kToolMenuRight));
    ASSERT_EQ(onMenu.view, kToolMenuRight);
    m_display->CursorMove(onMenu);
    m_display->CursorDown(onMenu);
    EXPECT_EQ(m_display->GetPrevIntersection(0), kToolMenuRight);
    m_log.clear();

    const MenuViewIntersection onScreen = Hit(Toward(kMainScreen, glm::vec2(0.2f, 0.1f)));
    ASSERT_EQ(onScreen.view, kMainScreen);
    m_display->CursorMove(onScreen);
    ASSERT_EQ(m_log.size(), 3u);
    EXPECT_EQ(m_log[0].kind, "release");
    EXPECT_EQ(m_log[0].channel, 8u);
    EXPECT_EQ(m_log[1].kind, "move");
    EXPECT_EQ(m_log[1].channel, 1u);
    // GUI units: x across -aspect..aspect, y -1..1.
    const float halfWidth = std::sin(0.5f) * 1.175f;
    EXPECT_NEAR(m_log[1].x, m_display->GetViewAspect(kMainScreen) * 0.2f / halfWidth, 1e-4f);
    EXPECT_NEAR(m_log[1].y, 0.1f / 0.4f, 1e-4f);
    EXPECT_EQ(m_log[2].kind, "move");
    EXPECT_EQ(m_log[2].channel, 8u);
    EXPECT_EQ(m_log[2].x, FLT_MAX);
    EXPECT_EQ(m_log[2].y, FLT_MAX);
    EXPECT_EQ(m_display->GetPrevIntersection(0), kMainScreen);

    // Pointing at nothing leaves the screen; the owner stays until released.
    m_log.clear();
    m_display->CursorMove(Hit(kAway));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].kind, "move");
    EXPECT_EQ(m_log[0].channel, 1u);
    EXPECT_EQ(m_log[0].x, FLT_MAX);
    m_display->ReleaseCursor(0);
    EXPECT_EQ(m_display->GetPrevIntersection(0), -1);
}

TEST_F(DisplayTest, PressAndReleaseReachTheHitViewsChannel)
{
    const MenuViewIntersection onStrip = Hit(Toward(kStripLeft), true, 1);
    m_display->CursorDown(onStrip);
    m_display->CursorUp(onStrip);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[0].kind, "press");
    EXPECT_EQ(m_log[0].channel, 512u);
    EXPECT_EQ(m_log[0].pointer, 1);
    EXPECT_EQ(m_log[1].kind, "release");

    // A press held when the pointer falls off everything is released there.
    m_log.clear();
    m_display->CursorDown(onStrip);
    m_display->CursorMove(Hit(kAway, true, 1));
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[1].kind, "release");
    EXPECT_EQ(m_log[1].channel, 512u);

    // ReleaseCursor lets go of every press of that controller.
    m_log.clear();
    m_display->CursorDown(onStrip);
    m_display->ReleaseCursor(1);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[1].kind, "release");

    // Radial views and ids that are no view reach nobody.
    m_log.clear();
    for (int view : {10, 11, 12, 13, 14, -1})
    {
        MenuViewIntersection hit;
        hit.distance = 1.0f;
        hit.view = view;
        m_display->CursorDown(hit);
        m_display->CursorMove(hit);
        m_display->CursorScroll(hit, 1.0f);
        m_display->CursorUp(hit);
    }
    EXPECT_TRUE(m_log.empty());
}

// A press and a release that both meet nothing while the tool list shows close it
// and its dropdowns; anything less leaves it.
TEST_F(DisplayTest, PressAndReleaseBesideTheToolListCloseIt)
{
    int resets = 0;
    m_display->SetToolListDropdownReset([&resets] { ++resets; });
    m_display->SetViewVisible(kToolList, true);

    // A release alone sends nothing and closes nothing.
    m_display->CursorUp(Hit(kAway));
    EXPECT_TRUE(m_display->IsViewVisible(kToolList));

    m_display->CursorDown(Hit(kAway));
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(m_display->IsViewVisible(kToolList));
    m_display->CursorUp(Hit(kAway));
    EXPECT_FALSE(m_display->IsViewVisible(kToolList));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(m_log.empty());

    // A press beside it and a release on it: the list stays.
    m_display->SetToolListPrimary(true);
    m_display->SetViewVisible(kToolList, true);
    m_display->CursorDown(Hit(kAway));
    const MenuViewIntersection onList = Hit(Toward(kToolList));
    ASSERT_TRUE(onList.IsHit());
    m_display->CursorUp(onList);
    EXPECT_TRUE(m_display->IsViewVisible(kToolList));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].kind, "release");
    EXPECT_EQ(m_log[0].channel, 1024u);
}

TEST_F(DisplayTest, ScrollReachesOnlyAViewThatWasHit)
{
    MenuViewIntersection hit = Hit(Toward(kStrip));
    ASSERT_TRUE(hit.IsHit());
    m_display->CursorScroll(hit, -2.0f);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].kind, "scroll");
    EXPECT_EQ(m_log[0].channel, 2u);
    EXPECT_FLOAT_EQ(m_log[0].x, -2.0f);

    m_log.clear();
    for (float distance : {0.0f, -1.0f, -FLT_MAX})
    {
        hit.distance = distance;
        m_display->CursorScroll(hit, 1.0f);
    }
    EXPECT_TRUE(m_log.empty());
}

// Pointing at the wrist menu hides the second controller's dots on the screen.
TEST_F(DisplayTest, WristHitHidesTheOtherHandsDots)
{
    const MenuViewIntersection other = Hit(Toward(kMainScreen), true, 1);
    ASSERT_EQ(other.view, kMainScreen);
    EXPECT_FALSE(m_display->IsCursorHidden(kMainScreen, 1));
    const Ray wrist = Toward(kWrist);
    EXPECT_EQ(m_display->GetIntersection(wrist.origin, wrist.direction, 0).view, kWrist);
    EXPECT_TRUE(m_display->IsCursorHidden(kMainScreen, 1));
    m_display->HideCursor(0);
    for (int view = 0; view < kViewCount; ++view)
        EXPECT_TRUE(m_display->IsCursorHidden(view, 0));
}
} // namespace

namespace
{
// A miss names the last view it tried; when that is the hovered view, the view still
// hears that the pointer left, so that no hover stays behind.
TEST_F(DisplayTest, AMissThatNamesTheHoveredViewStillLeavesIt)
{
    const Ray onWrist = Toward(kWrist);
    const MenuViewIntersection hit = Hit(onWrist, false);
    ASSERT_EQ(hit.view, kWrist);
    m_display->CursorMove(hit);
    const MenuViewIntersection miss = Hit(kAway, false);
    ASSERT_EQ(miss.view, kWrist);
    ASSERT_FALSE(miss.IsHit());
    m_log.clear();
    m_display->CursorMove(miss);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].channel, 32u);
    EXPECT_EQ(m_log[0].x, FLT_MAX);
}
} // namespace
