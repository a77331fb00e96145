#include "toolchain/Toolchain.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "tqframework/camera/Camera.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// A toolchain of Core over the shipped tool list, whose controllers a scripted headset
// reports.
class ToolchainHeadsetTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
    }

    void TearDown() override
    {
        m_toolchain.reset();
        m_core.reset();
        FullCoreGLTest::TearDown();
    }

    // A fresh toolchain, with the headset of that selector state and family reporting
    // its two controllers.
    std::shared_ptr<ScriptedVRDevice> UseHeadset(int state, int family)
    {
        ZvTest::LogCapture quiet;
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.session = &m_session;
        services.playback = &m_playback;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        auto device = std::make_shared<ScriptedVRDevice>(family);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(device));
        EXPECT_TRUE(selector->TrySetState(state));
        std::tie(m_left, m_right) = device->AddHandControllers();
        device->PollEvents(m_toolchain.get());
        return device;
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    // The renderer's vertex positions, in order.
    std::vector<glm::vec3> Drawn() const
    {
        std::vector<glm::vec3> positions;
        for (const GeometryVertex& v : m_core->GetGeometryRenderer()->GetVertices())
            positions.emplace_back(v.x, v.y, v.z);
        return positions;
    }

    ZvTest::FakeSession m_session;
    ZvTest::FakePlayback m_playback;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
};
} // namespace

TEST_F(ToolchainHeadsetTest, TheGripCyclesOnlyWhereTheDeviceLeavesItFree)
{
    struct Case
    {
        const char* name;
        int state;
        int family;
        bool gripCycles;
    };
    const Case cases[] = {
        {"OpenVR, HTC", VRSelector::OpenVR, TQ::VR::Vive, true},
        {"Oculus runtime", VRSelector::Oculus, TQ::VR::Oculus, false},
        {"thumbstick controllers", VRSelector::OpenVR, TQ::VR::Reverb, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<ScriptedVRDevice> device = UseHeadset(c.state, c.family);
        ASSERT_EQ(m_toolchain->GetPrimaryController(), m_left);
        device->Queue(ScriptedVRDevice::Pressed, m_left, m_right, IController::Grip);
        device->Queue(ScriptedVRDevice::Released, m_left, m_right, IController::Grip);
        device->PollEvents(m_toolchain.get());
        EXPECT_EQ(m_toolchain->GetActiveSlot(false), c.gripCycles ? 1 : 0);
        EXPECT_EQ(m_left->vibrations.size(), c.gripCycles ? 1u : 0u);

        // The additional button always does.
        device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Secondary);
        device->Queue(ScriptedVRDevice::Released, m_right, m_left, IController::Secondary);
        device->PollEvents(m_toolchain.get());
        EXPECT_EQ(m_toolchain->GetActiveSlot(true), 1);
        EXPECT_EQ(m_toolchain->GetSecondaryToolName(), "CutplaneTool");
    }
}

TEST_F(ToolchainHeadsetTest, HandZeroSharesTheHeadsetsControllerFamily)
{
    UseHeadset(VRSelector::OpenVR, TQ::VR::Reverb);
    m_session.sent.clear();
    m_toolchain->SetPrimaryTool("CutplaneTool");
    ASSERT_GE(m_session.sent.size(), 2u);
    EXPECT_EQ(m_session.sent[1], "hardware 3");
}

TEST_F(ToolchainHeadsetTest, RestrictedToolsKeepTheirModelsInAHeadset)
{
    UseHeadset(VRSelector::OpenVR, TQ::VR::Vive);
    ZvTest::LogCapture quiet;
    m_toolchain->RefreshRestrictedTools();
    // Without a project the scatter plot's tool has nothing to work on, and outside a
    // session the multiplayer tool has no room to steer.
    EXPECT_EQ(m_toolchain->GetRestrictedTools(), std::vector<std::string>({"Scatter plot", "Multiplayer"}));
    EXPECT_FALSE(m_toolchain->GetToolFactory()->GetSecondaryTool("CutplaneTool")->IsScenePending());
    EXPECT_FALSE(m_toolchain->GetToolFactory()->GetSecondaryTool("MultivariateDataTool")->IsScenePending());
}

// Another user's cut-plane blade stands where that user's hand holds it: that user's
// controller family, not this headset's, says whether the shared pose is the blade's
// (1 and 6) or the blade sits tilted at the tip.
TEST_F(ToolchainHeadsetTest, AnotherUsersBladeFollowsThatUsersControllerFamily)
{
    struct Case
    {
        int local;
        int other;
        bool asShared;
    };
    const Case cases[] = {{0, 1, true}, {1, 0, false}, {0, 6, true}, {1, 1, true}, {0, 0, false}};
    glm::mat4 hand = glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.2f, 0.5f));
    hand = glm::rotate(hand, 0.4f, glm::vec3(0.0f, 0.0f, 1.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE("local " + std::to_string(c.local) + ", other " + std::to_string(c.other));
        UseHeadset(c.local == 1 ? VRSelector::Oculus : VRSelector::OpenVR, c.local);
        m_session.userId = 0;
        m_session.clientSlots = 1u << 1;
        m_session.toolNames[0] = {"", ""};
        m_session.toolNames[1] = {"", "CutplaneTool"};
        m_session.users[1].hands[1] = hand;
        m_session.users[1].head = glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, 0.0f, 0.0f));
        m_session.users[1].hardware = c.other;
        m_session.users[1].cutplaneOffset = 20.0f;
        GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
        renderer.Clear(false);
        m_toolchain->NonGUIDraw(TQ::Camera());
        const std::vector<glm::vec3> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 3u);

        // The blade at either pose of the controller that stood in for that hand.
        const TQ::VR::IControllerPtr fake = m_toolchain->GetMultiplayerFakeController();
        CutPlane& blade = *m_toolchain->GetToolFactory()->GetDisplayTool("CutplaneTool", true)->GetComponent<CutPlane>();
        renderer.Clear(false);
        blade.DrawBlades(20.0f, fake->GetOrientation(), fake->GetPosition(), true);
        const std::vector<glm::vec3> shared = Drawn();
        renderer.Clear(false);
        blade.DrawBlades(20.0f, fake->GetTransform(), fake->GetTipPosition(), true);
        const std::vector<glm::vec3> tilted = Drawn();
        ASSERT_GT(glm::distance(shared[0], tilted[0]), 0.01f) << "the two poses differ";
        const std::vector<glm::vec3>& expected = c.asShared ? shared : tilted;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_LT(glm::distance(drawn[i], expected[i]), 1e-5f) << i;
    }
}

// Another user holding the move tool has its gizmo drawn at that hand, in the colour
// the session gives that user; a hand at the identity has none.
TEST_F(ToolchainHeadsetTest, AnotherUsersMoveToolShowsItsGizmoAtThatHandInThatUsersColour)
{
    UseHeadset(VRSelector::OpenVR, TQ::VR::Vive);
    // A narration plays back the session, so that the users' colours are the state's.
    m_playback.narration = ZvTest::FakePlayback::kPlaying;
    m_session.userId = 0;
    m_session.clientSlots = 1u << 1;
    m_session.toolNames[0] = {"", "transformTool"};
    m_session.toolNames[1] = {"", "transformTool"};
    const glm::vec3 at(0.3f, 0.2f, 0.5f);
    m_session.users[1].hands[0] = glm::mat4(1.0f);
    m_session.users[1].hands[1] = glm::translate(glm::mat4(1.0f), at);
    m_session.users[1].head = glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, 0.0f, 0.0f));
    const uint32_t colour = 0xFF20A060u;
    std::memcpy(m_core->GetWorldState()->GetGlobalBytes() + offsetof(StateSync::GlobalState, userColors) +
                    sizeof(uint32_t),
                &colour, sizeof(colour));

    GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
    renderer.Clear(false);
    m_toolchain->NonGUIDraw(TQ::Camera());
    std::vector<glm::vec3> gizmo;
    for (const GeometryVertex& v : renderer.GetVertices())
        if (v.r == 0x20 && v.g == 0xA0 && v.b == 0x60)
            gizmo.emplace_back(v.x, v.y, v.z);
    // Three arrows: a shaft and two cones each, all in that user's colour.
    ASSERT_EQ(gizmo.size(), 18u) << "only the hand away from the identity";
    // The first shaft's middle is the tip of the controller that stood in for the hand.
    const TQ::VR::IControllerPtr fake = m_toolchain->GetMultiplayerFakeController();
    const TransformationTool& move =
        *m_toolchain->GetToolFactory()->GetDisplayTool("transformTool", true)->GetComponent<TransformationTool>();
    const glm::vec3 centre = 0.5f * (gizmo[0] + gizmo[1]);
    EXPECT_LT(glm::distance(centre, move.GetControllerTip(fake)), 1e-5f);
    EXPECT_LT(glm::distance(centre, at), 0.1f) << "near the shared hand";
}
