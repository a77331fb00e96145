#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/RoiToolScene.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RoiToolFakes.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/toolfactory/ToolFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using TQ::VR::IController;
using ZvTest::RecordingRoiHost;
using ZvTest::ScriptedController;

// Both hands carry the ROI tool of a toolchain without Core; the two tools share
// one project.
class RoiToolHandsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ZvTest::ToolchainListFolder::Register();
        s_folder = new ZvTest::ToolchainListFolder();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetBoolVariable("isPrimaryWristHand", false);
        s_folder->Write("<tools>" + ZvTest::ToolchainListFolder::Entry("None", "Empty hand", 0) +
                        "<tool name=\"RoiTool\" displayName=\"ROI\" order=\"1\">"
                        "<component class=\"DefaultToolDevices\"/><component class=\"RoiToolScene\"/>"
                        "<component class=\"RoiToolLogic\"/></tool></tools>");
        ZvTest::LogCapture quiet;
        m_toolchain = std::make_shared<Toolchain>(nullptr);
        m_selection.toolchain = m_toolchain.get();
        ToolchainServices services;
        services.selection = &m_selection;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        m_toolchain->ControllersChanged(m_devices, m_first, m_second);
        m_toolchain->SetPrimaryTool("RoiTool");
        m_toolchain->SetSecondaryTool("RoiTool");
        for (const bool hand : {false, true})
        {
            const std::shared_ptr<Tool> tool = m_toolchain->GetActiveTool(hand ? m_second : m_first);
            ASSERT_NE(tool, nullptr);
            ASSERT_EQ(tool->GetName(), "RoiTool");
            Logic(hand)->SetHost(m_host);
        }
    }

    void TearDown() override { ZvTest::ToolchainRecord::Get().entries.clear(); }

    RoiToolLogic* Logic(bool hand) const
    {
        return m_toolchain->GetActiveTool(hand ? m_second : m_first)->GetComponent<RoiToolLogic>();
    }
    RoiToolScene* Scene(bool hand) const
    {
        return dynamic_cast<RoiToolScene*>(m_toolchain->GetActiveTool(hand ? m_second : m_first)->GetScene());
    }
    static void TipAt(const std::shared_ptr<ScriptedController>& controller, const glm::vec3& tip)
    {
        controller->SetPose(tip + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
    }

    static ZvTest::ToolchainListFolder* s_folder;
    std::shared_ptr<RecordingRoiHost> m_host = std::make_shared<RecordingRoiHost>();
    std::shared_ptr<Toolchain> m_toolchain;
    ZvTest::RecordingSelection m_selection;
    std::shared_ptr<ScriptedController> m_first = std::make_shared<ScriptedController>("right_controller", 1);
    std::shared_ptr<ScriptedController> m_second = std::make_shared<ScriptedController>("left_controller", 0);
    TQ::VR::TrackedDeviceList m_devices{m_first, m_second};
};

ZvTest::ToolchainListFolder* RoiToolHandsTest::s_folder = nullptr;

TEST_F(RoiToolHandsTest, ABoxBeingDrawnByTheOtherHandBlocksGrabbingAndHighlighting)
{
    m_host->maskPreview = true;
    m_host->previewEnabled = true;
    m_host->roi.SetDrawnBox({glm::vec3(0.0f)}, {{glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 1.0f, 0.0f)}});
    TipAt(m_first, glm::vec3(0.01f, 0.0f, 0.0f));
    TipAt(m_second, glm::vec3(0.5f, 0.5f, 0.5f));

    // Hand 1 starts a box.
    m_second->SetButton(IController::Trigger, IController::kPressed);
    Logic(true)->ButtonPressed(m_second, m_first, IController::Trigger);
    ASSERT_TRUE(Logic(true)->IsDrawingBox());

    // Hand 0 is at a corner but neither highlights nor grabs it.
    Logic(false)->Update(0.016f);
    EXPECT_EQ(m_host->roi.GetHighlightedCornerIndex(false), -1);
    m_host->roi.HighlightCorner(0, false);
    m_first->SetButton(IController::Trigger, IController::kPressed);
    Logic(false)->ButtonPressed(m_first, m_second, IController::Trigger);
    EXPECT_FALSE(Logic(false)->IsDraggingCorner());

    // Once hand 1 lets go, hand 0 grabs the corner and takes the highlight from hand 1.
    m_second->SetButton(IController::Trigger, 0);
    Logic(true)->ButtonReleased(m_second, m_first, IController::Trigger);
    m_first->SetButton(IController::Trigger, 0);
    Logic(false)->ButtonReleased(m_first, m_second, IController::Trigger);
    m_host->roi.SetIsRoiDrawn(true);
    m_host->roi.SetDrawnBox({glm::vec3(0.0f)}, {{glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 1.0f, 0.0f)}});
    m_host->roi.HighlightCorner(3, true);
    Logic(false)->Update(0.016f);
    EXPECT_EQ(m_host->roi.GetHighlightedCornerIndex(false), 0);
    m_first->SetButton(IController::Trigger, IController::kPressed);
    Logic(false)->ButtonPressed(m_first, m_second, IController::Trigger);
    EXPECT_TRUE(Logic(false)->IsDraggingCorner());
    EXPECT_EQ(m_host->roi.GetHighlightedCornerIndex(true), -1);
}

TEST_F(RoiToolHandsTest, ATabletRedrawWithPropagateRedrawsTheOtherHandsTabletOnce)
{
    m_host->roi.SetLocked(true);
    for (const bool hand : {false, true})
        Scene(hand)->Update(0.016f);
    ASSERT_FALSE(Scene(true)->IsTabletDirty());
    ASSERT_FALSE(Scene(false)->IsTabletDirty());
    const int renders = Scene(true)->GetTabletRenderCount();

    Scene(false)->RequestTabletRedraw(true, true);
    EXPECT_TRUE(Scene(true)->IsTabletDirty());
    EXPECT_TRUE(Scene(true)->IsShowingMask());
    Scene(true)->Update(0.016f);
    Scene(true)->Update(0.016f);
    EXPECT_EQ(Scene(true)->GetTabletRenderCount(), renders + 1);

    // Without propagate the other hand is left alone.
    Scene(false)->RequestTabletRedraw(false, false);
    EXPECT_FALSE(Scene(true)->IsTabletDirty());
}
} // namespace
