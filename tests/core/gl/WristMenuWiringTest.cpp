// Core hands the menus their narration hands, their radial panels and the wrist menu
// of an opened volume, and the voice commands reach Core's projects.

#include "core/Core.h"

#include "core/CoreProjectHost.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/VoiceMenuReceiver.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "core/gl/LibraryProjects.h"
#include "core/gl/FullCoreMenusGLTest.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqvr/FakeController.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class WristMenuWiringTest : public ZvTest::FullCoreMenusGLTest
{
protected:

    // A converted project of one block with that many channels, listed in the library.
    void AddConvertedProject(VolumeLibrary& library, const std::string& name, int channels)
    {
        ZvTest::AddConvertedProject(library, m_dir.Path(), name, channels);
    }

    // Opens the project as a card restore does, with its tools applied again.
    static void Open(Core& core, const std::string& name) { ZvTest::OpenAsCardRestore(core, name); }

    // The share of the view's pixels that something was drawn into.
    static double CoveredShare(VirtualDisplay& display, int view)
    {
        FBO* target = display.GetFrameBuffer(view);
        if (!target)
            return 0.0;
        target->BindRead();
        const glm::ivec2 size = target->GetSize();
        std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        size_t covered = 0;
        for (size_t i = 3; i < pixels.size(); i += 4)
            covered += pixels[i] != 0 ? 1 : 0;
        return double(covered) / double(size.x * size.y);
    }
};

TEST_F(WristMenuWiringTest, CoreGivesTheMenusTheOtherUsersHandsAndTheRadialPanels)
{
    Core core(glm::ivec2(96, 96));
    MenuStateMachine& menus = *core.GetMenuStateMachine();
    ASSERT_NE(menus.GetNarrationController(false), nullptr);
    EXPECT_EQ(menus.GetNarrationController(false)->GetName(), "left");
    EXPECT_TRUE(menus.GetNarrationController(true)->GetIsRightHand());
    ASSERT_NE(menus.GetVoiceMenuReceiver(), nullptr);
    for (const int view : {MenuStateMachine::kRadialLeftView, MenuStateMachine::kRadialRightView})
    {
        GUIElement* panel = menus.GetViewPanel(view);
        ASSERT_NE(panel, nullptr) << view;
        for (const char* direction : {"Up", "Down", "Left", "Right", "Center"})
            EXPECT_NE(panel->FindChild(direction), nullptr) << view << " " << direction;
    }
}

TEST_F(WristMenuWiringTest, ATwoChannelVolumeShowsTwoBoxesInItsChannelColoursUntilTheProjectCloses)
{
    Core core(glm::ivec2(96, 96));
    AddConvertedProject(*core.GetVolumeLibrary(), "pair", 2);
    Open(core, "pair");
    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->GetChannelCount(), 2);

    MenuStateMachine& menus = *core.GetMenuStateMachine();
    VirtualDisplay& display = *core.GetVirtualDisplay();
    // The display shows the wrist views only while both hands have a controller.
    display.SetControllers(std::make_shared<TQ::VR::FakeController>("right_controller", 1),
                           std::make_shared<TQ::VR::FakeController>("left_controller", 0));
    GUIElement* wrist = menus.GetViewPanel(MenuStateMachine::kWristMenuView);
    ASSERT_NE(wrist, nullptr);
    EXPECT_TRUE(display.IsViewVisible(MenuStateMachine::kWristMenuView));
    for (int channel = 0; channel < 4; ++channel)
    {
        GUIElement* box = wrist->FindChild("Checkbox" + std::to_string(channel));
        ASSERT_EQ(box != nullptr, channel < 2) << channel;
        if (box)
        {
            EXPECT_EQ(box->GetProxy().GetColor(),
                      RenderProxy::Linearise(glm::vec4(project->GetColorForChannel(channel), 1.0f)))
                << channel;
        }
    }

    // Drawn into its view whether or not the menus are open.
    display.Bind(MenuStateMachine::kWristMenuView);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    display.UnBind();
    menus.SetMenusOpen(false);
    menus.Update(0.016f);
    menus.RenderPanels();
    EXPECT_GT(CoveredShare(display, MenuStateMachine::kWristMenuView), 0.5);

    // A channel that takes another colour recolours its box.
    const glm::vec4 before = wrist->FindChild("Checkbox0")->GetProxy().GetColor();
    project->SetColorIdForChannel(0, static_cast<VoxelProject::Colors>(project->GetColorIdForChannel(0) == 5 ? 3 : 5));
    const glm::vec4 after = wrist->FindChild("Checkbox0")->GetProxy().GetColor();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, RenderProxy::Linearise(glm::vec4(project->GetColorForChannel(0), 1.0f)));

    // A spoken "switch channel 1 off" reaches the project and the box follows the
    // mirrored state.
    struct Heard : TQ::EventReceiver<TQ::BasicEvents::GUIAction>
    {
        void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& action) override { actions.push_back(action); }
        std::vector<TQ::BasicEvents::GUIAction> actions;
    } heard;
    core.GetEventManager()->AddReceiver<TQ::BasicEvents::GUIAction>(&heard, VoiceMenuReceiver::kChannel);
    VoiceCmd::VoiceCommandEvent command;
    command.command = "ToggleChn";
    command.argument = "1";
    command.flag = false;
    core.GetEventManager()->SendEvent(command, VoiceMenuReceiver::kChannel);
    // The volume-action menu takes the echo while it is delivered: the wrist slider
    // follows, and the channel is not switched a second time.
    ASSERT_EQ(heard.actions.size(), 2u);
    EXPECT_EQ(heard.actions[0].action, "wrist_slider_action");
    EXPECT_EQ(heard.actions[0].value1, -19.0f);
    EXPECT_EQ(heard.actions[1].action, "checkbox_channel_select");
    EXPECT_EQ(heard.actions[1].value1, -19.0f);
    command.number = -999.0f;
    core.GetEventManager()->SendEvent(command, VoiceMenuReceiver::kChannel);
    EXPECT_FALSE(wrist->FindChild("Checkbox1")->IsChecked());
    core.GetEventManager()->RemoveReceiver(&heard);

    // Leaving the project view takes the wrist menu away.
    menus.ClearStates();
    EXPECT_EQ(core.GetProject(), nullptr);
    EXPECT_EQ(menus.GetViewPanel(MenuStateMachine::kWristMenuView), nullptr);
    EXPECT_FALSE(display.IsViewVisible(MenuStateMachine::kWristMenuView));
}

TEST_F(WristMenuWiringTest, ASpokenSelectionChoosesTheMainOrTheAttachedProject)
{
    Core core(glm::ivec2(96, 96));
    core.SetProject(new VoxelProject(core.GetProjectHost(), false));
    core.SetAttachedProject(new VoxelProject(core.GetProjectHost(), true));
    VoxelProject* main = BaseProject::ToVoxelProject(core.GetProject());
    VoxelProject* attached = core.GetAttachedProject();
    ASSERT_TRUE(main && attached);

    const auto say = [&core](const char* selection) {
        VoiceCmd::VoiceCommandEvent command;
        command.command = "ToggleSelection";
        command.argument = selection;
        core.GetEventManager()->SendEvent(command, VoiceMenuReceiver::kChannel);
    };
    say("1");
    EXPECT_EQ(core.GetCurrentProject(), attached);
    EXPECT_FALSE(attached->GetIsBound());
    EXPECT_FALSE(main->GetIsCurrent());
    // With the attached project current, choosing the main one makes it current again.
    say("0");
    EXPECT_EQ(core.GetCurrentProject(), main);
    EXPECT_FALSE(attached->GetIsCurrent());
    say("2");
    EXPECT_EQ(core.GetCurrentProject(), main);
    EXPECT_TRUE(attached->GetIsBound());
}
} // namespace
