#include "capture/CaptureManager.h"
#include "capture/CaptureRenderer.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/swcmanager/SWCManager.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/tqgui/GUILoader.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/RecordingGeometrySharing.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/DesktopEye.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/swctool/SWCToolLogic.h"
#include "toolchain/components/swctool/SWCToolMenuHandler.h"
#include "support/LogCapture.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqshader/Shader.h"
#include "vrselector/VRSelector.h"
#include "HeadsetToolchainGLTest.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// Renders every capture as a plain grey picture.
struct GreyCaptureRenderer : ICaptureRenderer
{
    Raster OffScreenRender(glm::ivec2 size, bool, float) override { return Grey(size); }
    Raster OffScreenRenderStereoVR(glm::ivec2 size, bool) override { return Grey(size); }
    Raster GrabScreen(glm::ivec2 size, bool) override { return Grey(size); }
    static Raster Grey(glm::ivec2 size)
    {
        Raster picture = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(size, 1));
        std::fill(picture.GetData(), picture.GetData() + picture.GetDataSize(), uint8_t(128));
        return picture;
    }
};

// The user traces with the shipped skeleton tool in hand 1 over a converted volume.
class SkeletonToolGLTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetIntVariable("assistedTracingCh.R", 0);
        ConfigManager::SetIntVariable("assistedTracingCh.L", 0);
        ConfigManager::SetBoolVariable("swcCutR", false);
        ConfigManager::SetBoolVariable("swcCutL", false);
        StartCore();
        StartToolchain();
        StartHeadset(false);
        m_tool = m_toolchain->SetSecondaryTool("SWCTool");
        ASSERT_NE(m_tool, nullptr);
        m_logic = m_tool->GetComponent<SWCToolLogic>();
        ASSERT_NE(m_logic, nullptr);
    }

    void TearDown() override
    {
        m_tool.reset();
        HeadsetToolchainGLTest::TearDown();
    }

    // A volume of the edge, dim everywhere, with a bright tube along y through the
    // voxel column (x, z) when its radius is above 0.
    boost::filesystem::path WriteVolume(int kEdge = 16, glm::ivec2 tube = glm::ivec2(0), int radius = 0,
                                        int channels = 1)
    {
        ProjectIO::Project file = ProjectIO::CreateProject(m_dir.Path(), "cells");
        file.Init(ProjectIO::UINT8, ProjectIO::Channels(channels), glm::ivec3(kEdge), 1, 0);
        Raster block =
            Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, channels), glm::ivec3(kEdge));
        std::fill(block.GetData(), block.GetData() + block.GetDataSize(), uint8_t(radius > 0 ? 0 : 40));
        for (int z = 0; z < kEdge; ++z)
            for (int y = 0; y < kEdge; ++y)
                for (int x = 0; x < kEdge; ++x)
                    if (radius > 0 && (x - tube.x) * (x - tube.x) + (z - tube.y) * (z - tube.y) <= radius * radius)
                        block.GetData()[(size_t(z) * kEdge + size_t(y)) * kEdge + size_t(x)] = 250;
        MemoryReservation reservation = file.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        EXPECT_TRUE(file.AddBlock(block, 0, 0, reservation, false));
        file.FinilizeConversion();
        file.SetVoxelSize(glm::vec3(1.0f));
        file.Close();
        return m_dir / "cells";
    }

    VoxelProject* Open(const boost::filesystem::path& path)
    {
        auto* project = new VoxelProject(&m_cubeHost, false);
        project->Init();
        if (!project->OpenProjectFile(path.string().c_str(), false, true))
        {
            delete project;
            return nullptr;
        }
        m_core->SetProject(project);
        return project;
    }

    void Frame(float seconds = 0.016f)
    {
        m_core->GetCurrentProject()->Update(seconds);
        m_toolchain->Update(seconds);
    }

    // Moves the hand so that its tip is at the point of the project, lets a frame
    // pass, then clicks the trigger.
    void ClickAt(const glm::vec3& local)
    {
        TipAt(local);
        Frame();
        m_right->SetButton(IController::Trigger, IController::kPressed);
        m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
        Frame();
        m_right->SetButton(IController::Trigger, 0);
        m_device->Queue(ScriptedVRDevice::Released, m_right, m_left, IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
        Frame();
    }
    void TipAt(const glm::vec3& local)
    {
        const ITransformation* t = m_core->GetCurrentProject()->GetTransformation();
        const glm::vec3 offset = m_logic->GetControllerTip(m_right) - m_right->GetPosition();
        m_right->SetPose(t->TransformPointToWorld(local) - offset, glm::mat4(1.0f));
    }

    static std::vector<SWCP::Vertex> StoredVertices(const ProjectIO::DBAccessor& db)
    {
        std::string prefix;
        std::vector<std::pair<std::string, SWCP::Vertex>> records;
        if (db.MakeKey(SWCRecords::kVertexPrefix, prefix))
            SWCRecords::GetAllSWCVertices(db, prefix, records);
        std::vector<SWCP::Vertex> vertices;
        for (const auto& [key, vertex] : records)
            vertices.push_back(vertex);
        return vertices;
    }
    static std::vector<SWCP::Edge> StoredEdges(const ProjectIO::DBAccessor& db)
    {
        std::string prefix;
        std::vector<std::pair<std::string, SWCP::Edge>> records;
        if (db.MakeKey(SWCRecords::kEdgePrefix, prefix))
            SWCRecords::GetAllSWCEdges(db, prefix, records);
        std::vector<SWCP::Edge> edges;
        for (const auto& [key, edge] : records)
            edges.push_back(edge);
        return edges;
    }

    std::shared_ptr<Tool> m_tool;
    SWCToolLogic* m_logic = nullptr;
};
} // namespace

TEST_F(SkeletonToolGLTest, AHandTracedSkeletonIsInTheReopenedProjectsDatabase)
{
    const boost::filesystem::path path = WriteVolume();
    VoxelProject* project = Open(path);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
    const std::vector<glm::vec3> tips = {{-4.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {4.0f, 0.0f, 1.0f}};
    for (const glm::vec3& tip : tips)
        ClickAt(tip);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Tracing);

    m_core->CloseProjects();
    ProjectIO::Project file = ProjectIO::OpenProject(path);
    ASSERT_FALSE(file.IsEmpty());
    const ProjectIO::DBAccessor db = file.GetDBAccessor();
    const std::vector<SWCP::Vertex> vertices = StoredVertices(db);
    const std::vector<SWCP::Edge> edges = StoredEdges(db);
    file.Close();
    ASSERT_EQ(vertices.size(), 3u);
    ASSERT_EQ(edges.size(), 2u);
    std::vector<std::pair<int64_t, int64_t>> pairs;
    for (const SWCP::Edge& edge : edges)
        pairs.emplace_back(edge.idParent, edge.idChild);
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::pair<int64_t, int64_t>>{{vertices[0].id, vertices[1].id},
                                                                {vertices[1].id, vertices[2].id}}));
    // One-unit voxels and no skeleton transform: the records hold the tips.
    for (size_t i = 0; i < tips.size(); ++i)
        EXPECT_NEAR(glm::distance(glm::vec3(float(vertices[i].x), float(vertices[i].y), float(vertices[i].z)),
                                  tips[i]),
                    0.0f, 1e-3f)
            << i;
}

// The delete, linking and link-tracing crosses at the tip reach the other users
// through the toolchain's sharing, each segment just before its commit.
TEST_F(SkeletonToolGLTest, TheModesCrossesGoToTheOtherUsersBeforeEachCommit)
{
    ASSERT_NE(Open(WriteVolume()), nullptr);
    ZvTest::RecordingGeometrySharing sharing;
    ToolchainServices services = m_toolchain->GetServices();
    services.geometrySharing = &sharing;
    m_toolchain->SetServices(services);
    GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
    TipAt(glm::vec3(2.0f, 1.0f, 0.0f));
    struct Case
    {
        const char* what;
        bool grip;
        SWCToolLogic::Mode mode;
    };
    for (const Case& c : std::vector<Case>{{"delete", true, SWCToolLogic::Delete},
                                           {"linking", false, SWCToolLogic::Linking},
                                           {"link tracing", false, SWCToolLogic::LinkTracing}})
    {
        SCOPED_TRACE(c.what);
        m_right->SetButton(IController::Grip, c.grip ? IController::kPressed : 0);
        if (!c.grip)
            m_logic->SetMode(c.mode);
        // Linking builds the helper graph first; a mode is not changed while it runs.
        m_logic->WaitForBackgroundWork();
        renderer.Clear(false);
        sharing.calls.clear();
        m_logic->Update(0.016f);
        EXPECT_EQ(m_logic->GetMode(), c.mode);
        EXPECT_EQ(sharing.calls, (std::vector<std::pair<std::string, size_t>>(3, {"lines", 2})));
        m_right->SetButton(IController::Grip, 0);
        m_logic->Update(0.016f);
    }
}

TEST_F(SkeletonToolGLTest, ShollTableAndPictureLandInTheDocumentsFolder)
{
    const ZvTest::ScopedEnvironmentVariable home("HOME", m_dir.Path().string());
    const ZvTest::ScopedEnvironmentVariable documents("XDG_DOCUMENTS_DIR", (m_dir / "documents").string());
    const boost::filesystem::path path = WriteVolume();
    ASSERT_NE(Open(path), nullptr);
    ClickAt({-4.0f, 0.0f, 0.0f});
    ClickAt({4.0f, 0.0f, 0.0f});
    m_logic->SetMode(SWCToolLogic::Sholl);
    // The origin at the first node, then the radius dragged out to 6 in steps of 3.
    ConfigManager::SetIntVariable("shollRadiusInterval", 3);
    ClickAt({-4.0f, 0.0f, 0.0f});
    TipAt({-4.0f, 1.0f, 0.0f});
    Frame();
    m_right->SetButton(IController::Trigger, IController::kPressed);
    m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
    m_device->PollEvents(m_toolchain.get());
    TipAt({1.8f, 0.0f, 0.0f});
    Frame();
    m_right->SetButton(IController::Trigger, 0);
    m_device->Queue(ScriptedVRDevice::Released, m_right, m_left, IController::Trigger);
    m_device->PollEvents(m_toolchain.get());
    ConfigManager::SetIntVariable("shollRadiusInterval", 10);
    EXPECT_EQ(m_core->GetCurrentProject()->GetSWCManager()->GetShollRadius(), 6.0f);

    // The capture of the next frame gives the picture.
    CaptureManager* capture = m_core->GetCaptureManager();
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(capture->HasCaptureReceiver());
    GreyCaptureRenderer renderer;
    capture->DoOffScreenRender(&renderer);
    // The origin's release ran the analysis too: one table or two, then the picture.
    const boost::filesystem::path folder = m_dir / "documents";
    std::set<std::string> kinds;
    for (int wait = 0; wait < 200 && kinds.count(".png") == 0; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kinds.clear();
        if (boost::filesystem::is_directory(folder))
            for (const auto& entry : boost::filesystem::recursive_directory_iterator(folder))
                if (boost::filesystem::is_regular_file(entry.path()) && boost::filesystem::file_size(entry.path()) > 0)
                    kinds.insert(entry.path().extension().string());
    }
    EXPECT_EQ(kinds, (std::set<std::string>{".csv", ".png"}));
}

TEST_F(SkeletonToolGLTest, AMouseLightProjectsSkeletonIsPlacedByItsContainersTranslation)
{
    // A one-block MouseLight tree whose skeletons sit 100, 200, 300 off the volume.
    const boost::filesystem::path folder = m_dir / "brain";
    boost::filesystem::create_directories(folder);
    Raster block = Raster::ConstructEmpty(Raster::R16, glm::ivec3(8, 8, 8));
    std::fill(block.GetData(), block.GetData() + block.GetDataSize(), uint8_t(1));
    block.Export((folder / "default.0.tif.raw").string());
    const boost::filesystem::path json = folder / "brain.json";
    std::ofstream(json.string()) << "{\n  \"voxelsize_used_um\": [1, 1, 1],\n  \"origin_um\": [100, 200, 300],\n"
                                    "  \"swc_offset_um\": [0, 0, 0],\n  \"levels\": 1,\n"
                                    "  \"block_filename\": \"default.0.tif.raw\"\n}\n";
    VoxelProject* project = Open(json);
    ASSERT_NE(project, nullptr);
    SWCManager& store = *project->GetSWCManager();
    const glm::mat4 expected = project->GetProjectFile().GetSWCTransform();
    ASSERT_NE(expected, glm::mat4(1.0f));
    EXPECT_EQ(store.GetTransform(), expected);

    // A node traced at a known tip is stored at the inverse-translated place and
    // drawn back where it was traced.
    const glm::vec3 tip(1.0f, -2.0f, 0.5f);
    ClickAt(tip);
    ASSERT_EQ(m_logic->GetCurrentNode(), 0);
    const glm::vec3 skeleton = glm::vec3(glm::inverse(expected) * glm::vec4(tip, 1.0f));
    const std::vector<SWCP::Vertex> stored = StoredVertices(project->GetProjectFile().GetDBAccessor());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NEAR(float(stored[0].x), skeleton.x, 1e-3f);
    EXPECT_NEAR(float(stored[0].y), skeleton.y, 1e-3f);
    EXPECT_NEAR(float(stored[0].z), skeleton.z, 1e-3f);

    project->ReinjectDB();
    EXPECT_EQ(store.GetTransform(), expected);
    const VertexSphere drawn = store.GetVertex(0);
    EXPECT_NEAR(glm::distance(drawn.position, tip), 0.0f, 1e-3f);
}

TEST_F(SkeletonToolGLTest, SnappingFindsATubeAheadOfTheHandAndThePressPlacesTheNodeOnItsAxis)
{
    constexpr int kEdge = 32;
    const boost::filesystem::path path = WriteVolume(kEdge, glm::ivec2(20, 12), 2);
    VoxelProject* project = Open(path);
    ASSERT_NE(project, nullptr);
    // Drawn a while, so that the volume's block is on the graphics card.
    ZvTest::DesktopEye eye;
    eye.Aim(*project);
    for (int frame = 0; frame < 20; ++frame)
        eye.Frame(*project);

    // A patch 16 units of the project wide; the tube's axis 2 to the right of the
    // tip and 8 ahead of it.
    const float scale = project->GetTransformation()->GetScale();
    ConfigManager::SetFloatVariable("patchSizeR", 2.0f * 16.0f * scale);
    ConfigManager::SetIntVariable("assistedTracingCh.R", 1);
    const glm::vec3 axis(20.5f - 16.0f, 0.0f, 12.5f - 16.0f);
    ClickAt(axis + glm::vec3(-2.0f, 0.0f, 8.0f));
    ConfigManager::SetIntVariable("assistedTracingCh.R", 0);
    const glm::vec3 snapped = m_logic->GetSnappedPosition();
    EXPECT_NEAR(snapped.x, axis.x, 1.0f);
    EXPECT_NEAR(snapped.z, axis.z, 1.0f);
    EXPECT_TRUE(std::isfinite(m_logic->GetRadius()));
    const SWCManager& store = *project->GetSWCManager();
    ASSERT_TRUE(store.HasVertex(0));
    EXPECT_NEAR(glm::distance(store.GetVertex(0).position, snapped), 0.0f, 1e-3f);
}

TEST_F(SkeletonToolGLTest, TheMenuSetsTheHandsSnappingTypesAndHelperGraphRadius)
{
    auto* menu = m_tool->GetComponent<SWCToolMenuHandler>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(SWCToolMenuHandler::ChannelNames(0), std::vector<std::string>{"None"});
    ConfigManager::SetStringVariable("swcTypes", "0:undefined;1:soma;3:basal dendrite");
    ASSERT_NE(Open(WriteVolume(16, glm::ivec2(0), 0, 3)), nullptr);
    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    ASSERT_NE(root, nullptr);
    auto* channels = dynamic_cast<GUIRadioButton*>(root->FindChild("swc_channel_radio_button"));
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->GetItemCount(), 4);
    const auto action = [](const std::string& name, const std::string& argument, float value, bool checked) {
        TQ::BasicEvents::GUIAction event;
        event.action = name;
        event.argument = argument;
        event.value1 = value;
        event.checked = checked;
        return event;
    };
    const auto text = [&root](const char* name) {
        auto* label = dynamic_cast<GUILabel*>(root->FindChild(name));
        return label ? label->GetText() : std::string("(none)");
    };

    menu->OnGUIAction(action("swc_patch_size", "", 0.126f, false));
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("patchSizeR"), 0.126f);
    EXPECT_EQ(text("patch_size_value"), "0.13");
    menu->OnGUIAction(action("swctool_snapping", "2", 0.0f, false));
    EXPECT_EQ(ConfigManager::GetIntVariable("assistedTracingCh.R"), 2);
    menu->OnGUIAction(action("select_swc_color", "2", 0.0f, false));
    EXPECT_EQ(m_logic->GetNodeType(), 3);
    {
        ZvTest::LogCapture log;
        menu->OnGUIAction(action("select_swc_color", "3", 0.0f, false));
        EXPECT_EQ(m_logic->GetNodeType(), 3);
        EXPECT_TRUE(log.Contains("not in the type list")) << log.Text();
    }
    menu->OnGUIAction(action("sholl_analysis", "", 0.0f, true));
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Sholl);
    EXPECT_TRUE(root->FindChild("sholl_analysis_checkbox")->IsChecked());

    menu->OnGUIAction(action("assistedTab", "", 0.0f, false));
    EXPECT_EQ(menu->GetTab(), SWCToolMenuHandler::kAssistedTab);
    menu->OnGUIAction(action("set_knn_radius", "", 7.9f, false));
    EXPECT_FLOAT_EQ(m_core->GetCurrentProject()->GetSWCManager()->GetHelperGraphRadius(), 7.9f);
    EXPECT_EQ(text("knn_value"), "7");

    ConfigManager::SetIntVariable("assistedTracingCh.L", 3);
    menu->OnToolReset();
    EXPECT_EQ(ConfigManager::GetIntVariable("assistedTracingCh.R"), 0);
    EXPECT_EQ(ConfigManager::GetIntVariable("assistedTracingCh.L"), 0);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
    ConfigManager::SetStringVariable("swcTypes", "0:undefined;1:soma;2:axon;3:basal dendrite;4:apical dendrite;5:custom");
}
