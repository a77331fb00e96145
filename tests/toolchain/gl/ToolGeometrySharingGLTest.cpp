#include "toolchain/CountingToolFixture.h"

#include "support/RecordingGeometrySharing.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/CoreGeometrySharing.h"
#include "toolchain/components/roitool/RoiToolLogic.h"
#include "usergeometrysync/UserGeometrySync.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using TQ::VR::IController;
using SharedDrawCalls = std::vector<std::pair<std::string, size_t>>;

// The counting tool in a full Core, with the toolchain's geometry sharing set.
class ToolGeometrySharingGLTest : public ZvTest::CountingToolFixture<ZvTest::FullCoreGLTest>
{
protected:
    // The fixture's Core has no graphics, hence no geometry renderer: the hand is
    // set up again on one that has.
    void SetUp() override
    {
        CountingToolFixture::SetUp();
        m_hands[1] = {};
        m_toolchain.reset();
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        m_project = new ZvTest::CountingProject();
        m_core->SetProject(m_project);
        m_hands[1] = MakeHand(true);
        ASSERT_NE(m_core->GetGeometryRenderer(), nullptr);
    }

    void TearDown() override
    {
        m_roiTool.reset();
        CountingToolFixture::TearDown();
    }

    void Share(IToolchainGeometrySharing* sharing)
    {
        ToolchainServices services;
        services.playback = &m_playback;
        services.geometrySharing = sharing;
        m_toolchain->SetServices(services);
    }

    // The ROI tool in the right hand, drawing region boxes over the project.
    RoiToolLogic* HoldRoiTool()
    {
        m_roiTool = std::make_shared<Tool>(m_core.get(), "RoiTool");
        m_roiTool->SetHandFlag(true);
        m_roiTool->SetToolchain(m_toolchain);
        m_roiTool->SetController(Right().controller);
        auto* logic = m_roiTool->AddComponent<RoiToolLogic>();
        pugi::xml_document document;
        document.load_string("<component/>");
        logic->Init(document.first_child());
        return logic;
    }

    std::shared_ptr<Tool> m_roiTool;

    // One frame of the right hand's tool, drawn into a cleared renderer.
    void Frame()
    {
        m_core->GetGeometryRenderer()->Clear(false);
        Right().logic->Update(0.016f);
    }
};

// Every group the counting tool draws reaches the other users just before its
// commit, as the kind it is committed as: the eraser's crosses segment by segment,
// the point cursor and the automated count's kernel preview.
TEST_F(ToolGeometrySharingGLTest, TheCountingToolSharesEachGroupBeforeItsCommit)
{
    ZvTest::RecordingGeometrySharing sharing;
    Share(&sharing);
    Store().InsertPoint(Tip(), 0);

    Right().controller->SetButton(IController::Grip, ZvTest::kPressed);
    Frame();
    const SharedDrawCalls crosses(6, {"lines", 2});
    EXPECT_EQ(sharing.calls, crosses) << "the cross at the tip and the cross on the point it would erase";

    sharing.calls.clear();
    Right().controller->SetButton(IController::Grip, 0);
    Frame();
    EXPECT_EQ(sharing.calls, (SharedDrawCalls{{"points", 1}}));

    sharing.calls.clear();
    ASSERT_NE(Right().menu->LoadMenu(), nullptr);
    std::unique_ptr<GUIElement> root(Right().menu->GetMenuRoot());
    Right().menu->OnGUIAction(Action("automatedTab"));
    Right().feedback->menusOpen = true;
    Frame();
    EXPECT_EQ(sharing.calls, (SharedDrawCalls{{"spheres", 1}}));
}

// Core's user geometry sync answers the toolchain's sharing: the eraser's three
// segments are in the text the user sends this frame, tagged as lines.
TEST_F(ToolGeometrySharingGLTest, CoresUserGeometrySyncReceivesWhatTheToolsShare)
{
    UserGeometrySync* sync = m_core->GetUserGeometrySync();
    ASSERT_NE(sync, nullptr);
    CoreGeometrySharing sharing(*m_core);
    Share(&sharing);
    sync->SendUserGeometry();

    Right().controller->SetButton(IController::Grip, ZvTest::kPressed);
    Frame();
    const std::string& text = sync->GetOutgoingText();
    size_t lines = 0;
    for (size_t at = text.find("l:"); at != std::string::npos; at = text.find("l:", at + 2))
        ++lines;
    EXPECT_EQ(lines, 3u) << text;
}
} // namespace

namespace
{
// In box handling the ROI tool's tip sphere goes to the other users, as the one
// pending sphere, just before its commit; nothing else of the tool is shared.
TEST_F(ToolGeometrySharingGLTest, TheRoiToolSharesOnlyItsTipSphereBeforeItsCommit)
{
    ZvTest::RecordingGeometrySharing sharing;
    Share(&sharing);
    RoiToolLogic* logic = HoldRoiTool();
    m_core->GetGeometryRenderer()->Clear(false);
    logic->Update(0.016f);
    EXPECT_EQ(sharing.calls, (SharedDrawCalls{{"spheres", 1}}));
    ASSERT_EQ(sharing.positions.size(), 1u);
    EXPECT_EQ(sharing.positions[0], logic->GetControllerTip(Right().controller));
}

// Through Core's user geometry sync the tip sphere is in the text this user sends.
TEST_F(ToolGeometrySharingGLTest, TheRoiToolsTipSphereIsInTheUsersSharedGeometry)
{
    UserGeometrySync* sync = m_core->GetUserGeometrySync();
    ASSERT_NE(sync, nullptr);
    CoreGeometrySharing sharing(*m_core);
    Share(&sharing);
    sync->SendUserGeometry();
    RoiToolLogic* logic = HoldRoiTool();
    m_core->GetGeometryRenderer()->Clear(false);
    logic->Update(0.016f);
    const std::string& text = sync->GetOutgoingText();
    size_t spheres = 0;
    for (size_t at = text.find("s:"); at != std::string::npos; at = text.find("s:", at + 2))
        ++spheres;
    EXPECT_EQ(spheres, 1u) << text;
}
} // namespace
