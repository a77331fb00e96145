#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "core/CoreCardRestoreHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreNarrationHost.h"
#include "inworld/ScreenSaver.h"
#include "menustates/MenuStateMachine.h"
#include "support/LogCapture.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/DefaultToolObjectMover.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using TQ::VR::IController;

class ToolchainWiringTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_selector = m_core->GetVRSelector();
        m_factory->openVRReady = true;
        m_selector->SetHeadsetFactory(m_factory);
    }

    VRSelector* m_selector = nullptr;
    std::shared_ptr<ZvTest::FakeHeadsetFactory> m_factory = std::make_shared<ZvTest::FakeHeadsetFactory>();
};
} // namespace

TEST_F(ToolchainWiringTest, TheDesktopsReportFillsBothHandsAndTheMenusAskTheToolchain)
{
    IMenuHost& host = *m_core->GetMenuHost();
    EXPECT_EQ(host.GetActiveToolName(true), "");
    m_app.Update(0.016f);
    for (const bool hand : {true, false})
    {
        SCOPED_TRACE(hand);
        EXPECT_EQ(host.GetActiveToolName(hand), "transformTool");
        EXPECT_EQ(host.GetQuickSelectSlot(hand), 0);
    }
    host.RefreshRestrictedTools();
    // Without a project the scatter plot's tool has nothing to work on, and outside a
    // session the multiplayer tool has no room to steer.
    EXPECT_EQ(host.GetRestrictedTools(), std::vector<std::string>({"Scatter plot", "Multiplayer"}));
    // Drawing a frame draws the hands' tools.
    m_app.DrawAll();
    // The hands reach the room's image arc.
    ASSERT_NE(m_app.GetToolchain(), nullptr);
    EXPECT_NE(m_app.GetToolchain()->GetServices().imageArc, nullptr);
}

// The shipped tool list gives the panel one button per tool, and the display's tool
// list view shows each of them whole.
TEST_F(ToolchainWiringTest, TheToolListPanelShowsEveryShippedTool)
{
    m_app.Update(0.016f);
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    GUIElement* panel = menus.GetViewPanel(MenuStateMachine::kToolListView);
    ASSERT_NE(panel, nullptr);
    GUIElement* list = panel->FindChild("ToolList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetChildCount(), 26u);
    for (const char* name : {"Voice recorder", "Mesh review", "Multiplayer", "Studio camera", "Narrator"})
        EXPECT_NE(list->FindChild(name), nullptr) << name;
    const VirtualDisplay& display = *m_core->GetVirtualDisplay();
    panel->UpdateLayout(display.GetSurface(MenuStateMachine::kToolListView), 0.0f, true);
    for (size_t i = 0; i < list->GetChildCount(); ++i)
    {
        const GUIElement& button = *list->GetChild(i);
        SCOPED_TRACE(button.GetName());
        EXPECT_GE(button.GetLeft(), panel->GetLeft());
        EXPECT_LE(button.GetRight(), panel->GetRight());
        EXPECT_LE(button.GetTop(), panel->GetTop());
        EXPECT_GE(button.GetBottom(), panel->GetBottom());
    }
}

TEST_F(ToolchainWiringTest, BothToolBarsShowTheHandsToolsAndTheToolListSelects)
{
    m_app.Update(0.016f);
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    const auto text = [](GUIElement* panel, const char* parent, const char* name) {
        GUIElement* element = panel ? panel->FindChild(parent) : nullptr;
        auto* label = element ? dynamic_cast<GUILabel*>(element->FindChild(name)) : nullptr;
        return label ? label->GetText() : std::string("(missing)");
    };
    for (const int bar : {MenuStateMachine::kToolbarRightView, MenuStateMachine::kToolbarLeftView})
        EXPECT_EQ(text(menus.GetViewPanel(bar), "Tool1Button", "Name"), "Move") << bar;
    EXPECT_EQ(text(menus.GetToolMenuPanel(true), "ToolmenuRightRoot", "ToolNameRight"), "Move");

    // The right tool bar opens the list; its cut-plane button puts that tool into hand 1.
    TQ::BasicEvents::GUIAction open;
    open.action = "tool1_dropdown_right";
    menus.OnGUIAction(open);
    GUIElement* list = menus.GetViewPanel(MenuStateMachine::kToolListView);
    ASSERT_NE(list, nullptr);
    auto* button = dynamic_cast<GUIWidget*>(list->FindChild("Cut plane"));
    ASSERT_NE(button, nullptr);
    TQ::BasicEvents::GUIAction pick;
    pick.action = button->GetAction();
    pick.argument = button->GetArgument();
    EXPECT_EQ(pick.action, "tool_list_buttom_action_primary");
    menus.OnGUIAction(pick);
    EXPECT_EQ(m_core->GetMenuHost()->GetActiveToolName(true), "CutplaneTool");
    EXPECT_EQ(m_core->GetMenuHost()->GetActiveToolName(false), "transformTool");
    EXPECT_EQ(text(menus.GetViewPanel(MenuStateMachine::kToolbarRightView), "Tool1Button", "Name"), "Cut plane");

    // A restored card's project has the menus take the hands' tools again.
    auto* name = dynamic_cast<GUILabel*>(menus.GetViewPanel(MenuStateMachine::kToolbarLeftView)->FindChild("Name"));
    ASSERT_NE(name, nullptr);
    name->SetText("stale", true);
    ICardRestoreHost& restore = *m_core->GetCardRestoreHost();
    {
        ZvTest::LogCapture quiet; // the project tools without menus are reported
        restore.ReapplyTools(2);
    }
    EXPECT_EQ(text(menus.GetViewPanel(MenuStateMachine::kToolbarLeftView), "Tool1Button", "Name"), "Move");
}

// A narration that restores its start puts the presenter's tools into the hands
// through the menus, which also show them in the tool bars.
TEST_F(ToolchainWiringTest, ANarrationPutsThePresentersToolsIntoTheHands)
{
    m_app.Update(0.016f);
    CoreNarrationHost narration(*m_core);
    narration.SelectTool(1, "CutplaneTool");
    narration.SelectTool(0, "transformTool");
    EXPECT_EQ(m_core->GetMenuHost()->GetActiveToolName(true), "CutplaneTool");
    EXPECT_EQ(m_core->GetMenuHost()->GetActiveToolName(false), "transformTool");
    {
        ZvTest::LogCapture log;
        narration.SelectTool(1, "NoSuchTool");
        EXPECT_EQ(m_core->GetMenuHost()->GetActiveToolName(true), "CutplaneTool");
    }
}

TEST_F(ToolchainWiringTest, TheNavigationBarsHandleIsCarriedByTheHandThatGrabsIt)
{
    m_app.Update(0.016f);
    VirtualDisplay* display = m_core->GetVirtualDisplay();
    ASSERT_NE(display, nullptr);
    const std::shared_ptr<InteractiveObject> handle = display->GetHandleObject();
    ASSERT_NE(handle, nullptr);
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();

    GUIPressEvent press;
    press.action = "move_menu";
    press.pointerIndex = 1; // the controller of hand 0
    menus.OnGUIPress(press);
    const std::shared_ptr<Tool> tool = m_app.GetToolchain()->GetActiveTool(m_app.GetToolchain()->GetPrimaryController());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->GetObjectMover(), nullptr);
    const GrabState& grab = tool->GetObjectMover()->GetGrabState();
    EXPECT_TRUE(grab.active);
    EXPECT_EQ(grab.object.lock(), handle);
    EXPECT_TRUE(handle->m_grabbed);

    TQ::BasicEvents::GUIAction release;
    release.action = "move_menu";
    menus.OnGUIAction(release);
    EXPECT_FALSE(handle->m_grabbed);
}

TEST_F(ToolchainWiringTest, AHeadsetsControllersDriveTheToolsAndHeldTimeCountsOnlyThere)
{
    m_app.Update(0.016f);
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    const std::shared_ptr<ZvTest::FakeHeadset> headset = m_factory->lastOpenVR;
    auto [left, right] = headset->AddHandControllers();
    IMenuHost& host = *m_core->GetMenuHost();

    // A long press on the headset does not cycle: its held time grows with the frames.
    headset->Queue(ZvTest::ScriptedVRDevice::Pressed, right, left, IController::Secondary);
    m_app.Update(0.2f);
    m_app.Update(0.2f);
    headset->Queue(ZvTest::ScriptedVRDevice::Released, right, left, IController::Secondary);
    m_app.Update(0.016f);
    EXPECT_EQ(host.GetQuickSelectSlot(true), 0);
    EXPECT_TRUE(right->GetIsRightHand());

    // The virtual display points with the hands' controllers (an unknown one answers 255).
    VirtualDisplay* display = m_core->GetVirtualDisplay();
    ASSERT_NE(display, nullptr);
    const int rightAt = display->GetIntersection(right).controller;
    const int leftAt = display->GetIntersection(left).controller;
    EXPECT_TRUE(rightAt == 0 || rightAt == 1) << rightAt;
    EXPECT_TRUE(leftAt == 0 || leftAt == 1) << leftAt;
    EXPECT_NE(rightAt, leftAt);

    // A short one does.
    headset->Queue(ZvTest::ScriptedVRDevice::Pressed, right, left, IController::Secondary);
    headset->Queue(ZvTest::ScriptedVRDevice::Released, right, left, IController::Secondary);
    m_app.Update(0.016f);
    EXPECT_EQ(host.GetQuickSelectSlot(true), 1);
    EXPECT_EQ(host.GetActiveToolName(true), "CutplaneTool");
    m_app.DrawAll();
}

// Exhibit mode switched from the host's own thread between frames: the flag answers
// at once, and the next frame puts the default tools into both hands and hides the
// strip and the right tool menu.
TEST_F(ToolchainWiringTest, ExhibitModeFromTheHostsThreadTakesTheToolsAtTheNextFrame)
{
    m_app.Update(0.016f);
    IMenuHost& host = *m_core->GetMenuHost();
    ASSERT_NE(m_app.GetToolchain()->SetPrimaryTool("CutplaneTool"), nullptr);
    VirtualDisplay& display = *m_core->GetVirtualDisplay();
    display.SetViewVisible(1, true);
    display.SetViewVisible(4, true);

    ScreenSaver& saver = *m_core->GetScreenSaver();
    bool answered = false;
    std::thread([&] {
        saver.SetIsExhibitMode(true);
        answered = saver.GetIsExhibitMode();
    }).join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(host.GetActiveToolName(false), "CutplaneTool");
    EXPECT_TRUE(display.IsViewVisible(1));
    EXPECT_TRUE(display.IsViewVisible(4));

    m_app.Update(0.016f);
    EXPECT_EQ(host.GetActiveToolName(true), "transformTool");
    EXPECT_EQ(host.GetActiveToolName(false), "transformTool");
    EXPECT_FALSE(display.IsViewVisible(1));
    EXPECT_FALSE(display.IsViewVisible(4));
    saver.SetIsExhibitMode(false);
}
