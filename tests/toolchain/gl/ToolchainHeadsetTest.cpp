#include "toolchain/Toolchain.h"

#include "core/Core.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/ToolchainFixture.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <gtest/gtest.h>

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
    ZvTest::FakeSession m_session;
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
