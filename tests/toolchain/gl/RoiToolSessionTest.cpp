#include "toolchain/components/roitool/CoreRoiToolHost.h"
#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/RoiToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/MaskOctreeReader.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "support/gl/DesktopEye.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/components/roitool/SupervoxelSegmentation.h"
#include "toolchain/gl/PromptRecordingRoiHost.h"
#include "toolchain/Tool.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
using TQ::VR::IController;

constexpr int kBallEdge = 16;

// A project on disk, opened as the application opens it, drawn through one desktop
// eye, with the ROI tool in a scripted hand working on it.
class RoiToolSessionTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path());
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetBoolVariable("maskBlank", false);
        ConfigManager::SetBoolVariable("eraseCurrentMask", false);
        ConfigManager::SetBoolVariable("cutplaneMaskInteraction", false);
        ConfigManager::SetIntVariable("ROIBrushType", 0);
    }

    void TearDown() override
    {
        m_setup.Restore();
        GLTest::TearDown();
    }

    // A one-block project holding a bright ball in the middle.
    boost::filesystem::path WriteBallProject(const std::string& name)
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
        project.Init(ProjectIO::UINT8, ProjectIO::Channels(1), glm::ivec3(kBallEdge), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 1), glm::ivec3(kBallEdge));
        uint8_t* voxel = block.GetData();
        for (int z = 0; z < kBallEdge; ++z)
            for (int y = 0; y < kBallEdge; ++y)
                for (int x = 0; x < kBallEdge; ++x)
                    *voxel++ = glm::length(glm::vec3(x, y, z) - glm::vec3(7.5f)) < 6.0f ? 200 : 0;
        MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        EXPECT_TRUE(project.AddBlock(block, 0, 0, reservation, false));
        project.FinilizeConversion();
        project.Close();
        return m_dir / name;
    }

    std::unique_ptr<VoxelProject> Open(const boost::filesystem::path& path)
    {
        auto project = std::make_unique<VoxelProject>(&m_host, false);
        project->Init();
        EXPECT_TRUE(project->OpenProjectFile(path.string().c_str(), false, true));
        RenderSchemes::Render& render = project->GetRenderSchemes()->GetCurrentRender();
        if (RenderSchemes::Render::Vec2Parameter* threshold = render.FindVec2Parameter("Threshold"))
            threshold->value = glm::vec2(-2.0f, 0.0f);
        project->GetTransformation()->SetTranslation(glm::vec3(0.0f));
        project->GetTransformation()->SetScale(1.0f / 8.0f);
        return project;
    }

    ZvTest::TempDir m_dir;
    IProjectHost m_host;
    ZvTest::VolumeDrawingSetup m_setup;
};

TEST_F(RoiToolSessionTest, ARegionMadeAndAMaskPaintedWithTheToolAreThereAfterReopening)
{
    const boost::filesystem::path path = WriteBallProject("painted");
    uint16_t maskId = 0;
    {
        std::unique_ptr<VoxelProject> project = Open(path);
        ZvTest::DesktopEye eye;
        eye.Aim(*project);
        ASSERT_TRUE(ZvTest::StreamFirstFrame(*project));
        const auto frame = [&] { eye.Frame(*project); };

        Tool tool(nullptr, "RoiTool");
        RoiToolLogic* logic = tool.AddComponent<RoiToolLogic>();
        VoxelProject* current = project.get();
        logic->SetHost(std::make_shared<CoreRoiToolHost>(
            nullptr, [current](bool attached) { return attached ? nullptr : current; }));
        pugi::xml_document document;
        document.load_string("<component/>");
        logic->Init(document.first_child());
        auto hand = std::make_shared<ZvTest::ScriptedController>("hand", 0);
        tool.SetController(hand);
        const auto tipAt = [&](const glm::vec3& local) {
            const glm::vec3 world = project->GetTransformation()->TransformPointToWorld(local);
            hand->SetPose(world + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
        };
        const auto trigger = [&](bool down) {
            hand->SetButton(IController::Trigger, down ? IController::kPressed : 0);
            if (down)
                logic->ButtonPressed(hand, nullptr, IController::Trigger);
            else
                logic->ButtonReleased(hand, nullptr, IController::Trigger);
        };

        // One press at the middle of the data makes a region of one block there.
        const TransformationBox box = project->GetTransformation()->GetBoundingBox();
        const glm::vec3 middle = 0.5f * (box.min + box.max);
        tipAt(middle);
        trigger(true);
        trigger(false);
        ROIManager& roi = *project->GetROIManager();
        ASSERT_TRUE(roi.GetLocked());
        ASSERT_TRUE(roi.GetEnableResizingForMaskOctree());
        for (int i = 0; i < 10; ++i)
        {
            logic->Update(0.016f);
            frame();
        }

        // "Lock ROI", then a stroke with the trigger held over a few frames.
        logic->RunRadialAction(RoiToolLogic::RadialAction::Lock, true);
        ASSERT_FALSE(roi.GetEnableResizingForMaskOctree());
        maskId = roi.GetMaskID();
        ASSERT_NE(maskId, 0);
        for (int i = 0; i < 10; ++i)
            frame();
        // A brush of a few voxels: the data is 2 m across in the room.
        logic->SetBrushSizeSteps(100);
        trigger(true);
        for (int i = 0; i < 5; ++i)
        {
            logic->Update(0.016f);
            frame();
        }
        trigger(false);
        for (int i = 0; i < 5; ++i)
        {
            logic->Update(0.016f);
            frame();
        }

        // "Unlock ROI" saves the painted blocks in the background.
        logic->RunRadialAction(RoiToolLogic::RadialAction::Unlock, false);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((project->GetOctree().GetIsSavingMaskBlock() || roi.GetPendingMaskSaves() > 0) &&
               std::chrono::steady_clock::now() < giveUp)
        {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(project->GetOctree().GetIsSavingMaskBlock());
        // The Proof tab's count comes from the mask file that now exists.
        EXPECT_TRUE(logic->GetHost().HasMaskOctreeFile());
        EXPECT_GE(logic->GetHost().GetMaskIDCount(), 1);
    }

    // Opened again, the mask file holds the painted id inside the ball.
    std::unique_ptr<VoxelProject> reopened = Open(path);
    MaskOctreeReader reader;
    reader.Init(reopened->GetProjectFile(), ProjectIO::UINT8, 1, glm::ivec3(kBallEdge), 1, 1);
    const Raster mask = reader.GetBlock(0, 0, MemoryReservation());
    ASSERT_TRUE(mask.Valid());
    const auto* ids = reinterpret_cast<const uint16_t*>(mask.GetData());
    size_t painted = 0;
    for (size_t i = 0; i < mask.GetDataSize() / 2; ++i)
        painted += ids[i] == maskId ? 1 : 0;
    EXPECT_GT(painted, 0u);
}

// A mask painted in a locked region, then the Surfaces tab's "Create": the mesh store
// makes the surface and the tool asks whether to keep it.
TEST_F(RoiToolSessionTest, SurfacesCreatedFromTheMenuEndWithTheQuestionToKeepThem)
{
    std::unique_ptr<VoxelProject> project = Open(WriteBallProject("surfaces"));
    ZvTest::DesktopEye eye;
    eye.Aim(*project);
    ASSERT_TRUE(ZvTest::StreamFirstFrame(*project));
    ConfigManager::SetBoolVariable("positiveMask", false);

    Tool tool(nullptr, "RoiTool");
    RoiToolLogic* logic = tool.AddComponent<RoiToolLogic>();
    VoxelProject* current = project.get();
    auto host = std::make_shared<ZvTest::PromptRecordingRoiHost>(std::make_shared<CoreRoiToolHost>(
        nullptr, [current](bool attached) { return attached ? nullptr : current; }));
    logic->SetHost(host);
    pugi::xml_document document;
    document.load_string("<component/>");
    logic->Init(document.first_child());
    RoiToolMenuHandler* menu = tool.AddComponent<RoiToolMenuHandler>();
    auto hand = std::make_shared<ZvTest::ScriptedController>("hand", 0);
    tool.SetController(hand);
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            logic->Update(0.016f);
            eye.Frame(*project);
        }
    };
    const auto trigger = [&](bool down) {
        hand->SetButton(IController::Trigger, down ? IController::kPressed : 0);
        if (down)
            logic->ButtonPressed(hand, nullptr, IController::Trigger);
        else
            logic->ButtonReleased(hand, nullptr, IController::Trigger);
    };

    // A region at the middle of the data, locked, and a stroke in it.
    const TransformationBox box = project->GetTransformation()->GetBoundingBox();
    const glm::vec3 middle = project->GetTransformation()->TransformPointToWorld(0.5f * (box.min + box.max));
    hand->SetPose(middle + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
    trigger(true);
    trigger(false);
    frames(10);
    logic->RunRadialAction(RoiToolLogic::RadialAction::Lock, true);
    ROIManager& roi = *project->GetROIManager();
    ASSERT_TRUE(roi.GetLocked());
    logic->SetBrushSizeSteps(100);
    trigger(true);
    frames(5);
    trigger(false);
    frames(5);

    for (const char* name : {"meshesTab", "create_mesh"})
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        menu->OnGUIAction(action);
    }
    ASSERT_EQ(host->prompts.size(), 1u);
    EXPECT_EQ(host->prompts[0].title, "Create surfaces?");
    host->prompts[0].onSecond();
    const std::shared_ptr<MeshManager> meshes = project->GetMeshManager();
    ASSERT_TRUE(meshes->HasRunningTasks());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (meshes->HasRunningTasks() && std::chrono::steady_clock::now() < giveUp)
    {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(meshes->HasRunningTasks());
    frames(5);
    EXPECT_FALSE(project->GetMeshSetPtr()->GetMeshes().empty());
    ASSERT_EQ(host->prompts.size(), 2u);
    EXPECT_EQ(host->prompts[1].title, "Save surfaces?");
    EXPECT_EQ(host->prompts[1].second, "Save");
}

// What the AutoSeg and Proof tabs take from a real project: the region read as one
// block with the render's window, the overlap mask replaced only by a result of its
// own shape and only while the project is the one asked, and the renderer's log.
TEST_F(RoiToolSessionTest, TheHostReadsTheSupervoxelRegionAndReplacesTheOverlapMask)
{
    std::unique_ptr<VoxelProject> project = Open(WriteBallProject("segments"));
    ZvTest::DesktopEye eye;
    eye.Aim(*project);
    ASSERT_TRUE(ZvTest::StreamFirstFrame(*project));
    VoxelProject* current = project.get();
    CoreRoiToolHost host(nullptr, [&current](bool attached) { return attached ? nullptr : current; });
    const std::shared_ptr<DenseVoxelRenderer> renderer = project->GetDVR().lock();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(host.GetMaskProofLogger(), renderer->GetMaskProofLogger());
    EXPECT_EQ(host.GetProjectName(), project->GetProjectName());

    // The whole data set as the region: one 16-voxel block holding the ball.
    const TransformationBox box = project->GetTransformation()->GetBoundingBox();
    project->GetROIManager()->SetRoiBB(box.min, box.max, true);
    RenderSchemes::Render::Vec2Parameter* threshold =
        project->GetRenderSchemes()->GetCurrentRender().FindVec2Parameter("Threshold");
    ASSERT_NE(threshold, nullptr);
    IRoiToolHost::SupervoxelRegion region;
    ASSERT_TRUE(host.ReadSupervoxelRegion(region));
    ASSERT_TRUE(region.image && region.image->Valid());
    EXPECT_EQ(region.image->GetSize(), glm::ivec3(kBallEdge));
    EXPECT_EQ(region.channels, 1);
    EXPECT_EQ(region.window, threshold->GetValue());
    bool any = false;
    SupervoxelSegmentation::BuildThresholdMask(*region.image, 1, glm::vec2(0.5f, 0.9f), any);
    EXPECT_TRUE(any) << "the ball's 200 lies inside (127.5, 229.5)";

    const void* key = host.GetProjectKey();
    ASSERT_EQ(key, project.get());
    const glm::ivec3 size = renderer->GetOverlapMaskSize();
    const auto firstId = [&] {
        return reinterpret_cast<const uint16_t*>(renderer->GetOverlapMaskRaster()->GetData())[0];
    };
    Raster labels = Raster::ConstructEmpty(Raster::R16, size);
    reinterpret_cast<uint16_t*>(labels.GetData())[0] = 7;
    renderer->SetMaskModified(false);
    ASSERT_TRUE(host.ApplyOverlapMask(key, labels));
    EXPECT_EQ(firstId(), 7);
    EXPECT_TRUE(renderer->GetMaskModified());
    // An empty result, or one of another size, leaves the fresh empty mask.
    for (const Raster& result : {Raster(), Raster::ConstructEmpty(Raster::R16, size + glm::ivec3(1))})
    {
        ASSERT_TRUE(host.ApplyOverlapMask(key, result));
        EXPECT_EQ(renderer->GetOverlapMaskRaster()->GetSize(), size);
        EXPECT_EQ(firstId(), 0);
    }
    // A completion for a project that is no longer current changes nothing.
    ASSERT_TRUE(host.ApplyOverlapMask(key, labels));
    int other = 0;
    EXPECT_FALSE(host.ApplyOverlapMask(&other, Raster()));
    EXPECT_EQ(firstId(), 7);
    current = nullptr;
    EXPECT_FALSE(host.ApplyOverlapMask(key, Raster()));
    EXPECT_FALSE(host.ReadSupervoxelRegion(region));
    EXPECT_EQ(firstId(), 7);
}
} // namespace
