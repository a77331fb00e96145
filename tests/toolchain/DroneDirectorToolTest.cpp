#include "DroneDirectorFakes.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "support/GlmExpect.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/dronedirector/DroneDirectorToolLogic.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>

namespace
{
using TQ::VR::IController;

// The studio camera tool in hand 1 of a Core without graphics, driving a recorded
// studio camera and teleprompter; the controller sits at the room's origin and points
// along +y from a tip at (0, 0, 1).
class DroneDirectorToolTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.playback = &m_playback;
        services.studio = &m_studio;
        m_toolchain->SetServices(services);
        m_tool = std::make_shared<Tool>(m_core.get(), "DroneDirectorTool");
        m_tool->SetToolchain(m_toolchain);
        m_tool->SetHandFlag(true);
        m_radial = m_tool->AddComponent<RadialMenuComponent>();
        m_logic = m_tool->AddComponent<DroneDirectorToolLogic>();
        m_controller->SetIsRightHand(true);
        m_controller->Aim(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        m_tool->SetController(m_controller);
        pugi::xml_document document;
        m_logic->Init(document);
    }
    void TearDown() override
    {
        m_tool.reset();
        m_toolchain.reset();
        m_core.reset();
        LibraryFolderTest::TearDown();
    }

    void Select(int direction, int kind)
    {
        const auto callback = m_radial->GetButtonCallback(direction, kind);
        ASSERT_TRUE(callback);
        callback();
    }
    void Hold(IController::Button button, bool down)
    {
        m_controller->SetButton(button, down ? IController::kPressed : 0);
    }
    bool PressTrigger()
    {
        Hold(IController::Trigger, true);
        return m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger);
    }
    bool ReleaseTrigger()
    {
        Hold(IController::Trigger, false);
        return m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger);
    }

    ZvTest::FakePlayback m_playback;
    ZvTest::FakeStudio m_studio;
    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    std::shared_ptr<Tool> m_tool;
    RadialMenuComponent* m_radial = nullptr;
    DroneDirectorToolLogic* m_logic = nullptr;
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
};

// Resting on Up or Down moves the stick half a metre a second with a tick each
// 0.125 s; past a limit the stick stays and the hand buzzes every frame; leaving the
// direction stops it.
TEST_F(DroneDirectorToolTest, TheStickChangesWhileItsDirectionIsSelectedAndBuzzesAtItsLimits)
{
    // Frames a little longer than a tenth of the tick, so that every tenth one ticks.
    const float frame = 0.0125f * 1.001f;
    Select(RadialDirection::kUp, RadialMenuComponent::WhileSelected);
    int frames = 0;
    while (float(frames + 1) * frame <= 2.0f * 1.001f)
    {
        m_logic->Update(frame);
        ++frames;
    }
    EXPECT_NEAR(m_logic->GetStickLength(), 2.0f, 2e-3f);
    EXPECT_EQ(m_controller->vibrations.size(), 16u);
    for (const auto& pulse : m_controller->vibrations)
        EXPECT_FLOAT_EQ(pulse.strength, DroneDirectorToolLogic::kPulseStrength);

    Select(RadialDirection::kUp, RadialMenuComponent::OnDeselect);
    EXPECT_FALSE(m_logic->GetIsExtending());
    m_controller->vibrations.clear();
    m_logic->Update(0.5f);
    EXPECT_NEAR(m_logic->GetStickLength(), 2.0f, 2e-3f);
    EXPECT_TRUE(m_controller->vibrations.empty());

    struct Case
    {
        int direction;
        float from;
    };
    for (const Case c : {Case{RadialDirection::kUp, 10.01f}, Case{RadialDirection::kDown, 0.09f}})
    {
        m_logic->SetStickLength(c.from);
        m_controller->vibrations.clear();
        Select(c.direction, RadialMenuComponent::WhileSelected);
        for (int i = 0; i < 5; ++i)
            m_logic->Update(0.01f);
        EXPECT_FLOAT_EQ(m_logic->GetStickLength(), c.from) << c.direction;
        EXPECT_EQ(m_controller->vibrations.size(), 5u) << c.direction;
        Select(c.direction, RadialMenuComponent::OnRelease);
        EXPECT_FALSE(m_logic->GetIsExtending() || m_logic->GetIsShortening());
    }
}

// The trigger places the camera at the stick's end, lifted 5 cm, following the stick
// while held; only the release sends its pose. With the grip the teleprompter moves
// instead and nothing is sent.
TEST_F(DroneDirectorToolTest, TheTriggerPlacesTheCameraOrWithTheGripTheTeleprompter)
{
    const glm::vec3 end(0.0f, 1.0f + 0.07f, 1.0f + DroneDirectorToolLogic::kPlacementLift);

    EXPECT_TRUE(PressTrigger());
    EXPECT_TRUE(m_logic->GetIsPlacing());
    EXPECT_EQ(m_studio.enableRequests, 1) << "the camera switches on at its next update";
    EXPECT_EQ(m_studio.menusDirty, std::make_pair(true, true));
    m_logic->Update(0.01f);
    ASSERT_EQ(m_studio.dronePositions.size(), 1u);
    ZvTest::ExpectNear(m_studio.dronePositions.back(), end);
    EXPECT_EQ(m_studio.transformsSent, 0);

    m_studio.menusDirty = {false, false};
    EXPECT_TRUE(ReleaseTrigger());
    EXPECT_FALSE(m_logic->GetIsPlacing());
    ASSERT_EQ(m_studio.dronePositions.size(), 2u);
    ZvTest::ExpectNear(m_studio.dronePositions.back(), end);
    EXPECT_EQ(m_studio.transformsSent, 1);
    EXPECT_EQ(m_studio.menusDirty, std::make_pair(true, true));

    // With the grip: the teleprompter shows and moves, the camera stays put.
    Hold(IController::Grip, true);
    m_logic->SetStickLength(2.0f);
    EXPECT_TRUE(PressTrigger());
    EXPECT_TRUE(m_studio.teleprompterEnabled);
    EXPECT_EQ(m_studio.enableRequests, 1);
    m_logic->Update(0.01f);
    EXPECT_TRUE(ReleaseTrigger());
    ASSERT_EQ(m_studio.teleprompterPositions.size(), 2u);
    ZvTest::ExpectNear(m_studio.teleprompterPositions.back(), end + glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_studio.dronePositions.size(), 2u);
    EXPECT_EQ(m_studio.transformsSent, 1);

    // Other buttons pass; a lost release ends the placing at the next update.
    EXPECT_FALSE(m_logic->ButtonPressed(m_controller, nullptr, IController::Pad));
    EXPECT_FALSE(m_logic->ButtonReleased(m_controller, nullptr, IController::Grip));
    Hold(IController::Grip, false);
    EXPECT_TRUE(PressTrigger());
    Hold(IController::Trigger, false);
    m_logic->Update(0.01f);
    EXPECT_FALSE(m_logic->GetIsPlacing());
    EXPECT_EQ(m_studio.dronePositions.size(), 2u);
}

// During a key-frame video the update neither changes the stick nor follows it; the
// trigger still acts.
TEST_F(DroneDirectorToolTest, AKeyFrameCaptureFreezesTheUpdateButNotTheTrigger)
{
    m_playback.capturing = true;
    Select(RadialDirection::kUp, RadialMenuComponent::WhileSelected);
    EXPECT_TRUE(PressTrigger());
    m_logic->Update(1.0f);
    EXPECT_FLOAT_EQ(m_logic->GetStickLength(), 1.0f);
    EXPECT_TRUE(m_studio.dronePositions.empty());
    EXPECT_TRUE(ReleaseTrigger());
    EXPECT_EQ(m_studio.dronePositions.size(), 1u);
    EXPECT_EQ(m_studio.transformsSent, 1);
}

// The camera switch and the focus swap relabel their radial buttons after use; both
// start with the same labels whatever the camera's state.
TEST_F(DroneDirectorToolTest, TheRadialSwitchesTurnTheCameraAndSwapItsFocus)
{
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kRight), "Turn Studio Camera Off");
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kLeft), "Focus On Data");
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Extend Selfie Stick");
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kDown), "Shorten Selfie Stick");

    Select(RadialDirection::kRight, RadialMenuComponent::OnRelease);
    EXPECT_TRUE(m_studio.droneEnabled);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kRight), "Turn Studio Camera Off");
    Select(RadialDirection::kRight, RadialMenuComponent::OnRelease);
    EXPECT_FALSE(m_studio.droneEnabled);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kRight), "Turn Studio Camera On");

    Select(RadialDirection::kLeft, RadialMenuComponent::OnRelease);
    EXPECT_EQ(m_studio.focusMode, 1);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kLeft), "Focus On User");
    EXPECT_EQ(m_studio.menusDirty, std::make_pair(true, true));
    Select(RadialDirection::kLeft, RadialMenuComponent::OnRelease);
    EXPECT_EQ(m_studio.focusMode, 0);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kLeft), "Focus On Data");
}

// Without the studio service the tool takes its trigger and changes nothing else.
TEST_F(DroneDirectorToolTest, WithoutAStudioTheToolOnlyTracksItsOwnState)
{
    m_toolchain->SetServices(ToolchainServices());
    EXPECT_TRUE(PressTrigger());
    m_logic->Update(0.01f);
    EXPECT_TRUE(ReleaseTrigger());
    Select(RadialDirection::kRight, RadialMenuComponent::OnRelease);
    Select(RadialDirection::kLeft, RadialMenuComponent::OnRelease);
    EXPECT_EQ(m_studio.enableRequests, 0);
    EXPECT_TRUE(m_studio.dronePositions.empty());
    EXPECT_EQ(m_studio.focusMode, 0);
}
} // namespace
