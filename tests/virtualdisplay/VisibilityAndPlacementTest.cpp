#include "virtualdisplay/DisplayFixture.h"

#include "interactiveobject/InteractiveObject.h"
#include "support/GlmExpect.h"
#include "support/ScriptedVRDevice.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace VirtualDisplayViews;
using ZvTest::DisplayTest;
using ZvTest::ExpectNear;
using ZvTest::MakeScriptedController;

TEST_F(DisplayTest, VisibilityFollowsHiddenFlagsAndControllers)
{
    // A new display shows 0 to 5; the spare surface never shows.
    for (int view = 0; view < kViewCount; ++view)
        EXPECT_EQ(m_display->IsViewVisible(view), view <= 5) << view;
    m_display->SetViewVisible(kSpare, true);
    EXPECT_FALSE(m_display->IsViewVisible(kSpare));

    for (int view = kPrompt; view < kViewCount; ++view)
        m_display->SetViewVisible(view, true);
    const auto first = MakeScriptedController("first");
    const auto second = MakeScriptedController("second");
    const struct
    {
        bool first, second;
        bool wrist, radialSecond, radialFirst;
    } cases[] = {
        {false, false, false, false, false},
        {true, false, false, false, true},
        {false, true, false, true, false},
        {true, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        m_display->SetControllers(c.first ? first : nullptr, c.second ? second : nullptr);
        SCOPED_TRACE(testing::Message() << "first " << c.first << " second " << c.second);
        EXPECT_TRUE(m_display->IsViewVisible(kPrompt));
        EXPECT_TRUE(m_display->IsViewVisible(kToolList));
        EXPECT_EQ(m_display->IsViewVisible(kWrist), c.wrist);
        EXPECT_EQ(m_display->IsViewVisible(kRadialSecond), c.radialSecond);
        EXPECT_EQ(m_display->IsViewVisible(kRadialMarkersSecond), c.radialSecond);
        EXPECT_EQ(m_display->IsViewVisible(kRadialFirst), c.radialFirst);
        EXPECT_EQ(m_display->IsViewVisible(kRadialMarkersFirst), c.radialFirst);
    }

    // Ids that are no view are hidden and unlocked, and setting them changes nothing.
    for (int view : {14, -1})
    {
        m_display->SetViewVisible(view, true);
        m_display->SetViewLocked(view, true);
        EXPECT_FALSE(m_display->IsViewVisible(view));
        EXPECT_FALSE(m_display->IsViewLocked(view));
    }
}

TEST_F(DisplayTest, HandleMenuIsTheViewsThatStayOutsideTheMainMenu)
{
    const auto first = MakeScriptedController("first");
    const auto second = MakeScriptedController("second");
    const struct
    {
        int view;
        bool withFirst, withSecond;
        bool expected;
    } cases[] = {
        {kMainScreen, true, true, false}, {kStrip, true, true, false},     {kToolList, true, true, false},
        {kStripRight, false, false, true}, {kStripLeft, false, false, true}, {kToolMenuRight, false, false, true},
        {kToolMenuLeft, false, false, true}, {kPrompt, false, false, true}, {kWrist, true, false, false},
        {kWrist, true, true, true},          {kRadialSecond, true, false, false}, {kRadialSecond, false, true, true},
        {kRadialFirst, false, true, false},  {kRadialFirst, true, false, true},
    };
    for (const auto& c : cases)
    {
        HideAll();
        m_display->SetControllers(c.withFirst ? first : nullptr, c.withSecond ? second : nullptr);
        EXPECT_FALSE(m_display->HasHandleMenu());
        m_display->SetViewVisible(c.view, true);
        EXPECT_EQ(m_display->HasHandleMenu(), c.expected) << "view " << c.view;
    }
}

TEST_F(DisplayTest, HidingTheToolListResetsItsDropdowns)
{
    int resets = 0;
    m_display->SetToolListDropdownReset([&resets] { ++resets; });
    m_display->SetViewVisible(kToolList, true);
    m_display->SetViewVisible(kMainScreen, false);
    EXPECT_EQ(resets, 0);
    m_display->SetViewVisible(kToolList, false);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(m_display->IsViewVisible(kToolList));
}

TEST_F(DisplayTest, ToolListPlacementIsPrimaryOrSecondary)
{
    EXPECT_FALSE(m_display->GetIsToolListPrimary());
    m_display->SetToolListPrimary(true);
    EXPECT_TRUE(m_display->GetIsToolListPrimary());
    // The list stands a little in front of the tool menu of its hand, its outer edge
    // on the menu's: in the menu's own frame its centre lies inwards and towards the
    // viewer (+z).
    const float listHalf = m_display->GetViewHalfSize(kToolList).x;
    const float menuHalf = m_display->GetViewHalfSize(kToolMenuRight).x;
    const auto inMenu = [&](int menu) {
        return glm::inverse(m_display->GetViewPlacement(menu)) *
               m_display->GetViewPlacement(VirtualDisplay::kToolListSlot) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    };
    glm::vec4 centre = inMenu(kToolMenuRight);
    EXPECT_NEAR(centre.x + listHalf, menuHalf, 1e-4f) << "the right edges meet";
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    m_display->SetToolListPrimary(false);
    EXPECT_FALSE(m_display->GetIsToolListPrimary());
    centre = inMenu(kToolMenuLeft);
    EXPECT_NEAR(centre.x - listHalf, -menuHalf, 1e-4f) << "the left edges meet";
    EXPECT_GT(centre.z, 0.0f);
}

// Opening grows the menu from nothing to full size in 0.2 s of updates; closing
// shrinks it and hides it at nothing; closing a hidden menu changes nothing.
TEST_F(DisplayTest, ToolMenusOpenAndCloseOverAFifthOfASecond)
{
    const struct
    {
        int index;
        int view;
        void (VirtualDisplay::*transition)(int, int);
    } menus[] = {{0, kToolMenuLeft, &VirtualDisplay::TransitionLeftToolMenu},
                 {1, kToolMenuRight, &VirtualDisplay::TransitionRightToolMenu}};
    for (const auto& menu : menus)
    {
        SCOPED_TRACE(menu.view);
        const glm::mat4 fullSize = m_display->GetViewPlacement(menu.view);
        m_display->SetViewVisible(menu.view, false);
        (m_display.get()->*menu.transition)(1, 0);
        EXPECT_TRUE(m_display->IsViewVisible(menu.view));
        EXPECT_FLOAT_EQ(m_display->GetToolMenuProgress(menu.index), 0.0f);
        m_display->Update(0.1f);
        EXPECT_FLOAT_EQ(m_display->GetToolMenuProgress(menu.index), 0.5f);
        m_display->Update(0.1f);
        EXPECT_FLOAT_EQ(m_display->GetToolMenuProgress(menu.index), 1.0f);
        ExpectNear(m_display->GetViewPlacement(menu.view), fullSize);
        m_display->Update(0.1f);
        EXPECT_FLOAT_EQ(m_display->GetToolMenuProgress(menu.index), 1.0f);

        (m_display.get()->*menu.transition)(0, 0);
        m_display->Update(0.1f);
        EXPECT_TRUE(m_display->IsViewVisible(menu.view));
        EXPECT_FLOAT_EQ(m_display->GetToolMenuProgress(menu.index), 0.5f);
        m_display->Update(0.15f);
        EXPECT_FALSE(m_display->IsViewVisible(menu.view));
        EXPECT_FLOAT_EQ(m_display->GetToolMenuProgress(menu.index), 0.0f);

        // Closing again while hidden: nothing moves.
        const glm::mat4 closed = m_display->GetViewPlacement(menu.view);
        (m_display.get()->*menu.transition)(0, 1);
        m_display->Update(0.1f);
        EXPECT_FALSE(m_display->IsViewVisible(menu.view));
        EXPECT_EQ(m_display->GetViewPlacement(menu.view), closed);
    }
}

// The display stands 1.25 m ahead of the camera, 0.1 m lower, facing it, and its
// handle below; a locked location stays where it is.
TEST_F(DisplayTest, ResetPositionPlacesTheDisplayInFrontOfTheCamera)
{
    auto handle = std::make_shared<InteractiveSphere>();
    m_display->SetHandleObject(handle);
    EXPECT_FALSE(handle->m_enabled);
    EXPECT_FLOAT_EQ(handle->GetRadius(), 0.1f);
    m_host.camera->SetPosition(glm::vec3(0.0f, 0.0f, 1.5f));
    m_host.camera->SetDirection(glm::normalize(glm::vec3(0.0f, 0.6f, -0.8f)));

    // Not before the main menu is drawn.
    m_display->UpdatePlacement(false);
    EXPECT_EQ(m_display->GetAnchor(), glm::mat4(1.0f));

    m_display->ResetPosition(true);
    m_display->UpdatePlacement(true);
    EXPECT_FALSE(m_display->IsRepositionRequested());
    // Levelled: straight ahead at eye height less 0.1 m, upright, facing back along -y.
    ExpectNear(glm::vec3(m_display->GetAnchor()[3]), glm::vec3(0.0f, 1.25f, 1.4f), 1e-5f);
    ExpectNear(glm::vec3(m_display->GetAnchor()[2]), glm::vec3(0.0f, -1.0f, 0.0f), 1e-5f);
    ExpectNear(glm::vec3(m_display->GetAnchor()[1]), glm::vec3(0.0f, 0.0f, 1.0f), 1e-5f);
    EXPECT_TRUE(handle->m_enabled);
    const glm::mat4 placed = m_display->GetAnchor();

    // Moving the handle carries the display.
    m_display->SetHandleObjectTransform(glm::translate(handle->GetTransform(), glm::vec3(0.0f, 0.0f, 0.5f)));
    m_display->UpdatePlacement(true);
    EXPECT_GT(glm::length(glm::vec3(m_display->GetAnchor()[3] - placed[3])), 0.4f);

    // Without levelling the display tilts with the view; locked, it stays.
    m_display->SetIsLocationLocked(true);
    m_display->ResetPosition(true);
    EXPECT_FALSE(m_display->IsRepositionRequested());
    m_display->SetIsLocationLocked(false);
    m_display->ResetPosition(false);
    m_display->UpdatePlacement(true);
    const glm::vec3 ahead = glm::vec3(0.0f, 0.0f, 1.5f) + 1.25f * glm::normalize(glm::vec3(0.0f, 0.6f, -0.8f)) -
                            glm::vec3(0.0f, 0.0f, 0.1f);
    ExpectNear(glm::vec3(m_display->GetAnchor()[3]), ahead, 1e-4f);
}

// Looking straight down there is no upright frame: the display stays where it is
// until the view turns.
TEST_F(DisplayTest, ReplacementWaitsWhileTheCameraLooksStraightDown)
{
    m_host.camera->SetPosition(glm::vec3(0.0f, 0.0f, 1.5f));
    m_host.camera->SetDirection(glm::vec3(0.0f, 0.0f, -1.0f));
    m_display->ResetPosition(true);
    m_display->UpdatePlacement(true);
    EXPECT_EQ(m_display->GetAnchor(), glm::mat4(1.0f));
    EXPECT_TRUE(m_display->IsRepositionRequested());
    m_host.camera->SetDirection(glm::vec3(1.0f, 0.0f, -1.0f));
    m_display->UpdatePlacement(true);
    EXPECT_FALSE(m_display->IsRepositionRequested());
    ExpectNear(glm::vec3(m_display->GetAnchor()[3]), glm::vec3(1.25f, 0.0f, 1.4f), 1e-5f);
}

// The prompt is resized at once and re-placed by a frame-thread job; until then it
// counts as pending.
TEST_F(DisplayTest, PromptHeightReplacesThePromptOnTheFrameThread)
{
    m_host.camera->SetPosition(glm::vec3(1.0f, 0.0f, 1.5f));
    m_host.camera->SetDirection(glm::vec3(0.0f, 1.0f, 0.0f));
    m_display->SetPromptHeight(0.3f);
    EXPECT_TRUE(m_display->IsPromptPending());
    EXPECT_EQ(m_display->GetPromptAnchor(), glm::mat4(1.0f));
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_FALSE(m_display->IsPromptPending());
    ExpectNear(glm::vec3(m_display->GetPromptAnchor()[3]), glm::vec3(1.0f, 1.25f, 1.4f), 1e-5f);
    // The main display did not move.
    EXPECT_EQ(m_display->GetAnchor(), glm::mat4(1.0f));

    // A display gone before its job ran is left alone.
    m_display->SetPromptHeight(0.2f);
    m_display.reset();
    TaskManager::GetInstance().RunMainThreadJobs();
}

TEST_F(DisplayTest, HandleDragRunsTheHandlesCallbacksOnce)
{
    auto handle = std::make_shared<InteractiveSphere>();
    int grabs = 0;
    int releases = 0;
    handle->SetOnGrab([&grabs] { ++grabs; });
    handle->SetOnRelease([&releases] { ++releases; });
    m_display->SetIsHandleObjectDragged(true); // no handle yet: nothing
    m_display->SetHandleObject(handle);
    m_display->SetIsHandleObjectDragged(true);
    m_display->SetIsHandleObjectDragged(true);
    EXPECT_EQ(grabs, 1);
    EXPECT_TRUE(handle->m_grabbed);
    EXPECT_TRUE(handle->m_grabStarted);
    m_display->SetIsHandleObjectDragged(false);
    m_display->SetIsHandleObjectDragged(false);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(handle->m_grabbed);

    m_display->SetEnabled(true);
    EXPECT_TRUE(handle->m_enabled);
    m_display->SetEnabled(false);
    EXPECT_FALSE(handle->m_enabled);
}
} // namespace
