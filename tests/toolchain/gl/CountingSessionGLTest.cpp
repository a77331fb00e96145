#include "toolchain/CountingToolFixture.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projects/IProjectHost.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/gl/DesktopEye.h"
#include "support/gl/FullCoreGLTest.h"
#include "tqframework/tqshader/Shader.h"
#include "vrselector/VRSelector.h"
#include "HeadsetToolchainGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace
{
using TQ::BasicEvents::GUIAction;
using TQ::VR::IController;
using ZvTest::FakeFeedback;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

constexpr int kVolumeEdge = 32;

GUIAction MenuAction(const std::string& name, const std::string& argument = "", float value = 0.0f)
{
    GUIAction action;
    action.action = name;
    action.argument = argument;
    action.value1 = value;
    return action;
}

// The user counts with the shipped tool in hand 1 over a converted volume of two bright
// blobs: by hand, then automatically, proofreads the count and saves the session; the
// count exported from the reopened project carries the session's statistics.
class CountingSessionGLTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ZvTest::LogCapture quiet;
        ConfigManager::SetFloatVariable("autoCountKernel", 100.0f);
        ConfigManager::SetIntVariable("autoCountChn", 0);
        ConfigManager::SetBoolVariable("autoCountUseLowRes", false);
        ConfigManager::SetBoolVariable("showLastCountResult", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
        ConfigManager::SetBoolVariable("showAllProofPoints", false);
        ConfigManager::SetBoolVariable("showProofRegionOvelap", false);
        StartCore();
        StartToolchain(FakeServices(false));
        StartHeadset(false);
        m_tool = m_toolchain->SetSecondaryTool("CountingTool");
        m_right->SetPose(glm::vec3(0.0f, 0.0f, 0.5f), glm::mat4(1.0f));
    }

    void TearDown() override
    {
        m_tool.reset();
        HeadsetToolchainGLTest::TearDown();
    }

    boost::filesystem::path WriteVolume()
    {
        ProjectIO::Project file = ProjectIO::CreateProject(m_dir.Path(), "blobs");
        file.Init(ProjectIO::UINT8, ProjectIO::Channels(1), glm::ivec3(kVolumeEdge), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 1), glm::ivec3(kVolumeEdge));
        uint8_t* voxels = block.GetData();
        std::fill(voxels, voxels + block.GetDataSize(), uint8_t(0));
        for (const glm::ivec3 centre : {glm::ivec3(8), glm::ivec3(22)})
            for (int z = -2; z <= 2; ++z)
                for (int y = -2; y <= 2; ++y)
                    for (int x = -2; x <= 2; ++x)
                    {
                        const glm::ivec3 v = centre + glm::ivec3(x, y, z);
                        voxels[(size_t(v.z) * kVolumeEdge + size_t(v.y)) * kVolumeEdge + size_t(v.x)] = 250;
                    }
        MemoryReservation reservation = file.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        EXPECT_TRUE(file.AddBlock(block, 0, 0, reservation, false));
        file.FinilizeConversion();
        file.SetVoxelSize(glm::vec3(0.5f, 0.5f, 2.0f));
        file.Close();
        return m_dir / "blobs";
    }

    void Frame(float seconds = 0.016f)
    {
        m_core->GetCurrentProject()->Update(seconds);
        m_toolchain->Update(seconds);
    }

    void PressTriggerAt(const glm::vec3& local)
    {
        const ITransformation* t = m_core->GetCurrentProject()->GetTransformation();
        const glm::vec3 offset = m_logic->GetControllerTip(m_right) - m_right->GetPosition();
        m_right->SetPose(t->TransformPointToWorld(local) - offset, glm::mat4(1.0f));
        m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
        m_device->Queue(ScriptedVRDevice::Released, m_right, m_left, IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
    }

    std::shared_ptr<Tool> m_tool;
    CountingToolLogic* m_logic = nullptr;
};
} // namespace

TEST_F(CountingSessionGLTest, CountingByHandAndAutomaticallyThenProofreadingGivesAnExportWithItsStatistics)
{
    ASSERT_NE(m_tool, nullptr);
    m_logic = m_tool->GetComponent<CountingToolLogic>();
    auto* menu = m_tool->GetComponent<CountingToolMenuHandler>();
    ASSERT_NE(m_logic, nullptr);
    ASSERT_NE(menu, nullptr);
    auto owned = std::make_unique<FakeFeedback>();
    FakeFeedback& feedback = *owned;
    m_logic->SetFeedback(std::move(owned));

    const boost::filesystem::path path = WriteVolume();
    auto* project = new VoxelProject(&m_cubeHost, false);
    project->Init();
    ASSERT_TRUE(project->OpenProjectFile(path.string().c_str(), false, true));
    project->GetTransformation()->SetTranslation(glm::vec3(0.0f, 0.0f, 0.3f));
    m_core->SetProject(project);
    CountingPointManager& store = *project->GetCountingPointManager();
    CountProofreader& proofreader = *project->GetCountProofreader();

    std::unique_ptr<GUIElement> page(menu->LoadMenu());
    ASSERT_NE(page, nullptr);
    // A stored kernel of 100 over voxels of (0.5, 0.5, 2) is at most 60 diagonals.
    menu->OnGUIAction(MenuAction("automatedTab"));
    EXPECT_NEAR(ConfigManager::GetFloatVariable("autoCountKernel"), 60.0f * std::sqrt(0.5f), 1e-4f);
    auto* kernel = dynamic_cast<GUILabel*>(page->FindChild("kernel_value"));
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(kernel->GetText(), "60");
    menu->OnGUIAction(MenuAction("set_kernel_size", "", 4.0f));

    // By hand: three points in Green.
    menu->OnGUIAction(MenuAction("select_count_color", "3"));
    const glm::vec3 half = glm::vec3(kVolumeEdge) * glm::vec3(0.5f, 0.5f, 2.0f) * 0.5f;
    for (const glm::vec3 at : {glm::vec3(-0.5f), glm::vec3(0.25f), glm::vec3(0.0f, 0.5f, -0.5f)})
        PressTriggerAt(at * half);
    EXPECT_EQ(store.GetTotalCount(), 3);
    EXPECT_EQ(store.GetCountMap()[3], 3);

    // Automatically: the run ends in the question whether to keep what it found.
    // The volume drawn for a while, so that its block is on the graphics card.
    ZvTest::DesktopEye eye;
    eye.Aim(*project);
    for (int frame = 0; frame < 20; ++frame)
        eye.Frame(*project);
    ZvTest::LogCapture runLog;
    menu->OnGUIAction(MenuAction("run_tiled"));
    for (int frame = 0; frame < 600 && !m_logic->IsSavePromptShown(); ++frame)
    {
        eye.Draw(*project);
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(m_logic->IsSavePromptShown());
    const int found = store.GetTempPointCount();
    EXPECT_EQ(found, 2) << "one point per blob\n" << runLog.Text();
    EXPECT_TRUE(feedback.messages.empty());
    ASSERT_TRUE(feedback.presenter.answers[0]);
    feedback.presenter.answers[0]();
    EXPECT_FALSE(store.GetDrawTempPoints());
    Frame();
    EXPECT_FALSE(m_logic->IsSavePromptShown());
    const int counted = store.GetTotalCount();
    EXPECT_EQ(counted, 3 + found);

    // Proofreading every region.
    menu->OnGUIAction(MenuAction("proofreadTab"));
    menu->OnGUIAction(MenuAction("setup_proofread"));
    ASSERT_TRUE(proofreader.HasRegions());
    menu->OnGUIAction(MenuAction("start_proofread"));
    ASSERT_EQ(store.GetState(), 1);
    // A missed object, far from every point.
    PressTriggerAt(glm::vec3(0.4f, -0.4f, 0.6f) * half);
    EXPECT_EQ(store.GetTempPointCount(), 1);
    for (int region = 0; region < 1000 && feedback.messages.empty(); ++region)
    {
        Frame(0.5f);
        m_logic->NextRegion();
    }
    EXPECT_EQ(feedback.messages, std::vector<std::string>{"Finished! Use menu to save. 3000"});
    menu->OnGUIAction(MenuAction("save_session"));
    EXPECT_EQ(store.GetState(), 0);
    const CountProofreader::SessionRecord session = proofreader.GetSessionRecord();
    EXPECT_GT(session.proofreadingTime, 0.0f);
    EXPECT_EQ(session.finalCount, counted + 1);
    EXPECT_EQ(store.GetTotalCount(), counted + 1);

    // The count exported from the project reopened carries the statistics.
    m_core->CloseProjects();
    ProjectIO::Project file = ProjectIO::OpenProject(path);
    ASSERT_FALSE(file.IsEmpty());
    const boost::filesystem::path csv = m_dir / "count.csv";
    ASSERT_TRUE(file.ExportCountCSV(file.GetCurrentExperiment(), csv.string()));
    file.Close();
    const std::string text = ZvTest::ReadFile(csv);
    EXPECT_NE(text.find("# Proofreading Statistics"), std::string::npos) << text;
    EXPECT_NE(text.find("# Final Count: " + std::to_string(counted + 1)), std::string::npos) << text;
    const size_t header = text.find("color,x,y,z\n");
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(std::count(text.begin() + long(header), text.end(), '\n'), long(counted + 2)) << text;
}
