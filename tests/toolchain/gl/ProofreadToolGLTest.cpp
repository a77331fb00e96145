// The shipped proofread tool in the right hand of a toolchain of Core, over a
// converted project whose skeleton has one branch point and two ends: it marks
// nodes, moves the project on to the next open branch and undoes visits through
// Core's own host.

#include "toolchain/components/proofreadtool/ProofreadToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/swcmanager/SWCManager.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/Shader.h"
#include "vrselector/VRSelector.h"
#include "HeadsetToolchainGLTest.h"

#include <boost/filesystem/operations.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// The start end 0, then 1 and the branch point 2, whose two segments end at 4
// (through 3) and at 5, in the project's coordinates.
const glm::vec3 kNodes[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 2, 0}, {3, -2, 1}};

class ProofreadToolGLTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, true);
        // With grab-to-move on, the trigger drags the world before the tool sees it.
        ConfigManager::SetBoolVariable("grabMove", false);
        ZvTest::LogCapture quiet;
        StartCore();
        StartToolchain();
        StartHeadset(false);
        m_tool = m_toolchain->SetSecondaryTool("ProofreadTool");
        ASSERT_NE(m_tool, nullptr);
        m_logic = m_tool->GetComponent<ProofreadToolLogic>();
        ASSERT_NE(m_logic, nullptr);
    }

    void TearDown() override
    {
        m_tool.reset();
        ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, false);
        ConfigManager::SetBoolVariable("grabMove", true);
        HeadsetToolchainGLTest::TearDown();
    }

    // A converted 16-voxel cube whose database holds the skeleton, opened as the
    // current project.
    VoxelProject* OpenProject()
    {
        WriteCube(16, "cell", 40);
        ProjectIO::Project reopened = ProjectIO::OpenProject(m_dir / "cell");
        EXPECT_FALSE(reopened.IsEmpty());
        ProjectIO::DBAccessor db = reopened.GetDBAccessor();
        for (int64_t id = 0; id < 6; ++id)
        {
            const glm::vec3& p = kNodes[id];
            EXPECT_TRUE(SWCRecords::WriteVertex(db, SWCP::Vertex(id, 0, p.x, p.y, p.z, 0.5f)));
        }
        for (const auto& [parent, child] :
             std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}})
            EXPECT_TRUE(SWCRecords::WriteEdge(db, SWCP::Edge(parent, child)));
        reopened.Close();

        auto* project = new VoxelProject(&m_cubeHost, false);
        project->Init();
        m_core->SetProject(project);
        if (!project->OpenProjectFile((m_dir / "cell").string().c_str(), false, true))
            return nullptr;
        return project;
    }

    void Frame(float seconds = 0.016f) { m_toolchain->Update(seconds); }

    // Moves the hand so that its tip is at the point of the project, and lets a frame pass.
    void TipAt(const glm::vec3& local)
    {
        const ITransformation* t = m_core->GetCurrentProject()->GetTransformation();
        const glm::vec3 offset = m_logic->GetControllerTip(m_right) - m_right->GetPosition();
        m_right->SetPose(t->TransformPointToWorld(local) - offset, glm::mat4(1.0f));
        Frame();
    }

    void Send(ScriptedVRDevice::EventKind kind, IController::Button button)
    {
        m_right->SetButton(button, kind == ScriptedVRDevice::Pressed ? IController::kPressed : 0);
        m_device->Queue(kind, m_right, m_left, button);
        m_device->PollEvents(m_toolchain.get());
    }

    void ClickTriggerAt(const glm::vec3& local)
    {
        TipAt(local);
        Send(ScriptedVRDevice::Pressed, IController::Trigger);
        Frame();
        Send(ScriptedVRDevice::Released, IController::Trigger);
    }

    // The node ids of the project's proofreading file.
    std::vector<int64_t> RecordedIds(const std::string& projectName) const
    {
        const boost::filesystem::path file = TQ::FileSystem::GetAbsolutePath(
            SWCManager::ProofreadingFileName(projectName), TQ::Location::LocalAppData);
        std::ifstream in(file.string());
        Json::Value root;
        std::vector<int64_t> ids;
        if (!in || !(in >> root))
            return ids;
        for (const Json::Value& entry : root["visitedNodes"])
            ids.push_back(entry["id"].asInt64());
        return ids;
    }

    // Where a node of the skeleton stands in the room.
    glm::vec3 InRoom(VoxelProject& project, int64_t id) const
    {
        const glm::vec3 model = project.GetSWCManager()->GetVertex(id, true).position;
        return glm::vec3(project.GetTransformation()->GetCorrectedTransform() * glm::vec4(model, 1.0f));
    }

    std::shared_ptr<Tool> m_tool;
    ProofreadToolLogic* m_logic = nullptr;
};
} // namespace

TEST_F(ProofreadToolGLTest, TheToolMarksNodesMovesOnAndUndoesVisitsThroughCoresHost)
{
    VoxelProject* project = OpenProject();
    ASSERT_NE(project, nullptr);
    SWCManager& store = *project->GetSWCManager();
    ASSERT_TRUE(store.IsReady(2));
    const int visitedAtStart = store.GetVisitedCount();

    // The ready branch point: its id goes into the project's file.
    ClickTriggerAt(kNodes[2]);
    EXPECT_EQ(store.GetVisitedCount(), visitedAtStart + 1);
    const std::vector<int64_t> recorded = RecordedIds(project->GetProjectName());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), 2), recorded.end()) << recorded.size();
    const std::string record =
        TQ::FileSystem::GetAbsolutePath(SWCManager::ProofreadingFileName(project->GetProjectName()),
                                        TQ::Location::LocalAppData)
            .string();
    EXPECT_EQ(record.rfind(m_dir.Path().string(), 0), 0u) << record;

    // An end: the project turns and moves so that the branch point with an open
    // segment left stands at the head, a little ahead.
    ASSERT_TRUE(store.IsReady(5));
    ClickTriggerAt(kNodes[5]);
    EXPECT_EQ(store.GetVisitedCount(), visitedAtStart + 2);
    const glm::vec3 head = m_core->GetVRWorldTransform()->GetHeadPosition();
    const glm::vec3 expected = head + 0.25f * m_core->GetCamera()->GetDirection();
    EXPECT_LT(glm::distance(InRoom(*project, 2), expected), 1e-3f);

    // A hold of 0.8 seconds undoes the last visit with a pulse; its release moves nowhere.
    const glm::mat4 placed = project->GetTransformation()->GetCorrectedTransform();
    m_right->vibrations.clear();
    Send(ScriptedVRDevice::Pressed, IController::Pad);
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.2f);
    // The end waits again and is gone from the file; the count of visits keeps it.
    EXPECT_TRUE(store.IsReady(5));
    const std::vector<int64_t> afterUndo = RecordedIds(project->GetProjectName());
    EXPECT_EQ(std::find(afterUndo.begin(), afterUndo.end(), 5), afterUndo.end());
    EXPECT_NE(std::find(afterUndo.begin(), afterUndo.end(), 2), afterUndo.end());
    ASSERT_EQ(m_right->vibrations.size(), 1u);
    EXPECT_EQ(m_right->vibrations[0].strength, 2.0f);
    Send(ScriptedVRDevice::Released, IController::Pad);
    Frame();
    EXPECT_EQ(project->GetTransformation()->GetCorrectedTransform(), placed);

    // Without a project the release is not the tool's.
    m_core->SetProject(nullptr);
    Frame();
    EXPECT_TRUE(m_logic->ButtonPressed(m_right, m_left, IController::Trigger));
    EXPECT_FALSE(m_logic->ButtonReleased(m_right, m_left, IController::Trigger));
}
