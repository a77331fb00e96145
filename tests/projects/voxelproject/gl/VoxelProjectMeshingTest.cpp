#include "projects/voxelproject/VoxelProject.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inputmanager/InputManager.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/MaskMeshingUniforms.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/gl/DesktopEye.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqvr/NullVR.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
constexpr int kBallEdge = 16;
constexpr int kLabelEdge = 32;
constexpr const char* kWaitingLine = "[[[[[[[[[[[[[[Waiting on previous tasks.]]]]]]]]]]]]]]";

struct GlUniformRecorder : IProgramUniformSink
{
    void SetInt(const char* name, int value) override { values[name] = glm::vec2(float(value), 0.0f); }
    void SetFloat(const char* name, float value) override { values[name] = glm::vec2(value, 0.0f); }
    void SetVec2(const char* name, const glm::vec2& value) override { values[name] = value; }
    std::map<std::string, glm::vec2> values;
};

// The application around two projects: one shortcut table, one event manager and,
// when asked, an attached project beside the main one.
struct KeysHost : IProjectHost
{
    InputManager* GetInputManager() override { return &input; }
    TQ::EventManager* GetEventManager() override { return &events; }
    bool IsAttachedProjectShown() const override { return attachedShown; }
    InputManager input;
    TQ::EventManager events;
    bool attachedShown = true;
};

struct SelectionRecorder : TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& action) override
    {
        if (action.action == "wrist_selection_action")
            arguments.push_back(action.argument);
    }
    std::vector<std::string> arguments;
};

class VoxelProjectMeshingTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path());
        m_positiveMask = ConfigManager::GetBoolVariable("positiveMask");
    }

    void TearDown() override
    {
        ConfigManager::SetBoolVariable("positiveMask", m_positiveMask);
        m_setup.Restore();
        GLTest::TearDown();
    }

    // A one-block project of the given channels holding a ball of 200 in the middle.
    boost::filesystem::path WriteBallProject(const std::string& name, int channels)
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
        project.Init(ProjectIO::UINT8, ProjectIO::Channels(channels), glm::ivec3(kBallEdge), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, channels), glm::ivec3(kBallEdge));
        uint8_t* voxel = block.GetData();
        for (int z = 0; z < kBallEdge; ++z)
            for (int y = 0; y < kBallEdge; ++y)
                for (int x = 0; x < kBallEdge; ++x)
                {
                    const bool inside = glm::length(glm::vec3(x, y, z) - glm::vec3(7.6f, 7.8f, 7.4f)) < 5.0f;
                    for (int c = 0; c < channels; ++c)
                        *voxel++ = inside ? 200 : 0;
                }
        MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        EXPECT_TRUE(project.AddBlock(block, 0, 0, reservation, false));
        project.FinilizeConversion();
        project.Close();
        return m_dir / name;
    }

    // A one-block 16-bit project whose voxels are the labels of two balls, 3 and 5.
    boost::filesystem::path WriteLabelledProject(const std::string& name)
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
        project.Init(ProjectIO::UINT16, ProjectIO::Channels(1), glm::ivec3(kLabelEdge), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT16, 1), glm::ivec3(kLabelEdge));
        auto* voxel = reinterpret_cast<uint16_t*>(block.GetData());
        for (int z = 0; z < kLabelEdge; ++z)
            for (int y = 0; y < kLabelEdge; ++y)
                for (int x = 0; x < kLabelEdge; ++x)
                {
                    const glm::vec3 at(x, y, z);
                    *voxel++ = glm::length(at - glm::vec3(9.3f, 9.6f, 9.2f)) < 5.0f    ? 3
                               : glm::length(at - glm::vec3(22.4f, 21.7f, 22.1f)) < 5.0f ? 5
                                                                                         : 0;
                }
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
        // The ball's 200 lies inside the threshold, the empty voxels below it.
        RenderSchemes::Render& render = project->GetRenderSchemes()->GetCurrentRender();
        if (RenderSchemes::Render::Vec2Parameter* threshold = render.FindVec2Parameter("Threshold"))
            threshold->value = glm::vec2(-2.0f, 0.0f);
        return project;
    }

    // Runs the project's frames until the store's mesh tasks are done.
    static void Drain(VoxelProject& project)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (project.GetMeshManager()->HasRunningTasks() && std::chrono::steady_clock::now() < deadline)
        {
            project.Update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(project.GetMeshManager()->HasRunningTasks());
        for (int frame = 0; frame < 5; ++frame)
            project.Update(0.016f);
    }

    ZvTest::TempDir m_dir;
    IProjectHost m_host;
    ZvTest::VolumeDrawingSetup m_setup;
    bool m_positiveMask = true;
};
} // namespace

// The menus' request makes one surface of the data as rendered, and it lands in the
// project's mesh set; a second request while the first one's tasks run is refused.
TEST_F(VoxelProjectMeshingTest, TheMenusRequestMakesTheSurfaceOfTheRenderedData)
{
    // Before its first time point has streamed in: the surface comes from that one.
    auto project = Open(WriteBallProject("ball", 1));
    ASSERT_EQ(project->GetCurrentFrameId(), -1);
    ZvTest::LogCapture log;
    project->CreateMeshCallBack();
    EXPECT_FALSE(ConfigManager::GetBoolVariable("positiveMask"));
    ASSERT_TRUE(project->GetMeshManager()->HasRunningTasks());
    project->CreateMesh();
    EXPECT_TRUE(log.Contains(kWaitingLine)) << log.Text();
    Drain(*project);
    const std::vector<std::shared_ptr<SurfaceMesh>> meshes = project->GetMeshSetPtr()->GetMeshes();
    ASSERT_EQ(meshes.size(), 1u) << log.Text();
}

// Each mask with voxels becomes a surface of its own, named after its id.
TEST_F(VoxelProjectMeshingTest, EveryMaskWithVoxelsBecomesANamedSurface)
{
    auto project = Open(WriteLabelledProject("labels"));
    ConfigManager::SetBoolVariable("positiveMask", true);
    project->GetRenderSchemes()->GetCurrentRender().FindVec2Parameter("Threshold")->value = glm::vec2(-4.0f, 0.0f);
    std::vector<float>& volumes = project->GetOctree().GetMaskedVolumeTable();
    volumes.resize(std::max<size_t>(volumes.size(), 6), 0.0f);
    volumes[3] = 500.0f;
    volumes[5] = 500.0f;
    ASSERT_EQ(project->GetOctree().GetMaskedTags(), (std::vector<uint16_t>{3, 5}));
    ZvTest::LogCapture log;
    project->CreateMesh();
    Drain(*project);
    std::vector<std::string> names;
    for (const std::shared_ptr<SurfaceMesh>& mesh : project->GetMeshSetPtr()->GetMeshes())
        names.push_back(mesh->GetName().substr(mesh->GetName().rfind('_')));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"_3.obj", "_5.obj"})) << log.Text();
}

// Meshing by intensity asks for the intensity list; the drawing pass that reads it
// back hands it to the project, which makes the surfaces of its classes.
TEST_F(VoxelProjectMeshingTest, IntensityClassesBecomeSurfacesOnceTheListIsReadBack)
{
    auto project = Open(WriteBallProject("classes", 1));
    ConfigManager::SetBoolVariable("positiveMask", true);
    project->GetTransformation()->SetTranslation(glm::vec3(0.0f));
    project->GetTransformation()->SetScale(1.0f / 8.0f);
    ZvTest::DesktopEye eye;
    eye.Aim(*project);
    ASSERT_TRUE(ZvTest::StreamFirstFrame(*project));

    project->CreateMeshByIntensity();
    ASSERT_TRUE(project->GetOctree().GetHistogramRequested());
    EXPECT_FALSE(project->GetMeshManager()->HasRunningTasks());
    for (int frame = 0; frame < 100 && !project->GetMeshManager()->HasRunningTasks(); ++frame)
        eye.Frame(*project);
    ASSERT_TRUE(project->GetMeshManager()->HasRunningTasks()) << "the read-back started the creation";
    EXPECT_FALSE(project->GetOctree().GetIsIntensityListReady()) << "the list is used once";
    Drain(*project);
    EXPECT_FALSE(project->GetMeshSetPtr()->GetMeshes().empty());
}

// A project that is not current makes no surfaces and says nothing.
TEST_F(VoxelProjectMeshingTest, AProjectThatIsNotCurrentMakesNoSurfaces)
{
    auto project = Open(WriteBallProject("idle", 1));
    ConfigManager::SetBoolVariable("positiveMask", false);
    project->SetIsCurrent(false);
    ZvTest::LogCapture log;
    project->CreateMesh();
    project->CreateMeshByIntensity();
    EXPECT_FALSE(project->GetMeshManager()->HasRunningTasks());
    EXPECT_FALSE(project->GetOctree().GetHistogramRequested());
    EXPECT_EQ(log.Text(), "");
}

// The uniforms reach the volume renderer's own mask program: the render's native
// threshold of the channel, and the paint culling off.
TEST_F(VoxelProjectMeshingTest, TheRenderedThresholdReachesTheMaskProgram)
{
    auto project = Open(WriteBallProject("plain", 1));
    ConfigManager::SetBoolVariable("positiveMask", false);
    RenderSchemes::Render& render = project->GetRenderSchemes()->GetCurrentRender();
    TQ::Shader& program = *project->GetDVR().lock()->GetMaskProgram();
    const GLint cull = program.GetUniform("u_cullPaint").location;
    const GLint threshold = program.GetUniform("u_nativeThreshold").location;
    ASSERT_GE(cull, 0);
    ASSERT_GE(threshold, 0);
    program.Use();
    glUniform1i(cull, 5);
    glUniform2f(threshold, -1.0f, -1.0f);

    project->CreateMesh();
    GLint culled = -1;
    glGetUniformiv(program.GetProgramID(), cull, &culled);
    EXPECT_EQ(culled, 0);
    glm::vec2 written(-1.0f);
    glGetUniformfv(program.GetProgramID(), threshold, &written.x);
    EXPECT_EQ(written, glm::clamp(render.GetNativeThreshold(0, false), 0.0f, 1.0f));
    Drain(*project);
}

// With the colour map and several channels the sliders combine with the chosen
// channel's own: its intensity (the fourth channel from "Intensity  Ch. 4"), and a
// channel's high end below the global low end closes the range onto that end.
TEST_F(VoxelProjectMeshingTest, WithTheColourMapTheChannelsOwnSlidersCombine)
{
    auto project = Open(WriteBallProject("four", 4));
    RenderSchemes::Render& render = project->GetRenderSchemes()->GetCurrentRender();
    render.EnableOption("COLORMAP", true, true);
    ASSERT_TRUE(render.IsOptionEnabled("COLORMAP"));
    RenderSchemes::Render::Parameter fourth;
    fourth.name = "Intensity  Ch. 4";
    fourth.value = 2.0f;
    render.GetFloatVect().push_back(fourth);
    auto* channelBrightness = render.FindVec3Parameter("Brightness");
    auto* threshold = render.FindVec2Parameter("Threshold");
    auto* channelHigh = render.FindVec4Parameter("RGBA Threshold High");
    const auto* globalBrightness = render.FindFloatParameter("Brightness");
    ASSERT_TRUE(channelBrightness && threshold && channelHigh && globalBrightness);
    channelBrightness->value = glm::vec3(0.0f, 0.0f, std::log(3.0f));
    threshold->value = glm::vec2(-0.1f, 0.0f);
    channelHigh->value = glm::vec4(0.0f, -2.0f, 0.0f, 0.0f);
    const float brightness = globalBrightness->GetValue();
    const float low = threshold->GetValue().x;
    const float high = channelHigh->GetValue()[1];
    ASSERT_LT(high, low);

    struct Case
    {
        int channel;
        float intensity;
    };
    for (const Case& c : {Case{2, brightness * 3.0f}, Case{3, brightness * 2.0f}})
    {
        GlUniformRecorder sink;
        MaskMeshing::WriteRenderedMaskUniforms(sink, render, c.channel, 4);
        EXPECT_EQ(sink.values["u_useColorMap"].x, 1.0f);
        EXPECT_NEAR(sink.values["u_intensity"].x, c.intensity, 1e-5f) << c.channel;
    }
    GlUniformRecorder closed;
    MaskMeshing::WriteRenderedMaskUniforms(closed, render, 1, 4);
    EXPECT_EQ(closed.values["u_threshold"], glm::vec2(high, high));
}

// F5 hands the current role between the main and the attached project and tells the
// menus which one holds it; without an attached project it keeps this one current.
// M switches foveated rendering. Closing the projects takes their keys away.
TEST_F(VoxelProjectMeshingTest, TheDesktopKeysSwitchProjectsAndFoveationUntilTheProjectsClose)
{
    KeysHost host;
    SelectionRecorder selections;
    host.events.AddReceiver<TQ::BasicEvents::GUIAction>(&selections, 32);
    {
        VoxelProject main(&host, false);
        VoxelProject attached(&host, true);
        main.Init();
        attached.Init();
        attached.SetIsCurrent(false);

        host.input.Dispatch(48, 1);
        EXPECT_TRUE(main.GetIsCurrent()) << "a key press is not its release";
        host.input.Dispatch(48, 2);
        EXPECT_FALSE(main.GetIsCurrent());
        EXPECT_TRUE(attached.GetIsCurrent());
        EXPECT_EQ(selections.arguments, (std::vector<std::string>{"0", "1"}));
        host.input.Dispatch(48, 2);
        EXPECT_TRUE(main.GetIsCurrent());
        EXPECT_FALSE(attached.GetIsCurrent());

        host.attachedShown = false;
        host.input.Dispatch(48, 2);
        EXPECT_TRUE(main.GetIsCurrent());
        EXPECT_TRUE(attached.GetIsCurrent());

        const bool foveated = main.GetIsFoveatedEnabled();
        host.input.Dispatch(28, 2);
        EXPECT_NE(main.GetIsFoveatedEnabled(), foveated);
        host.input.Dispatch(28, 2);
        EXPECT_EQ(main.GetIsFoveatedEnabled(), foveated);
    }
    for (const auto& [code, listeners] : host.input.GetListeners())
        EXPECT_TRUE(listeners.empty()) << code;
    host.input.Dispatch(48, 2);
    host.input.Dispatch(28, 2);
}

namespace
{
// The application's side of the mask statistics: the shared state names the mask
// statistics as the plot on show.
struct StatisticsHost : IProjectHost
{
    StatisticsHost()
    {
        const auto source = static_cast<uint8_t>(MVD::DataSource::MaskStatistics);
        std::memcpy(world.GetGlobalBytes() + offsetof(StateSync::GlobalState, mvdSource), &source, sizeof(source));
    }
    StateSync::WorldState* GetWorldState() override { return &world; }
    StateSync::WorldState world;
};
} // namespace

// Two masks painted with the brush into the bright ball each get one row of the mask
// statistics: their voxel counts as the count pass measured them, the larger brush the
// larger count, and every painted voxel at the ball's 200; choosing a mask's point in
// the plot makes that mask the current one.
TEST_F(VoxelProjectMeshingTest, TwoPaintedMasksEachGetTheirStatisticsRowAndTheirPointSelectsThem)
{
    ConfigManager::SetBoolVariable("demoMode", false);
    ConfigManager::SetBoolVariable("maskBlank", true);
    ConfigManager::SetBoolVariable("eraseCurrentMask", false);
    ConfigManager::SetBoolVariable("cutplaneMaskInteraction", false);
    StatisticsHost host;
    auto project = std::make_unique<VoxelProject>(&host, false);
    project->Init();
    ASSERT_TRUE(project->OpenProjectFile(WriteBallProject("painted", 1).string().c_str(), false, true));
    project->GetRenderSchemes()->GetCurrentRender().FindVec2Parameter("Threshold")->value = glm::vec2(-2.0f, 0.0f);
    project->GetTransformation()->SetTranslation(glm::vec3(0.0f));
    project->GetTransformation()->SetScale(1.0f / 8.0f);
    ZvTest::DesktopEye eye;
    eye.Aim(*project);
    ASSERT_TRUE(ZvTest::StreamFirstFrame(*project));
    const std::shared_ptr<DenseVoxelRenderer> dvr = project->GetDVR().lock();
    ASSERT_NE(dvr, nullptr);
    // The region tool's "show mask octree": the painted masks are edited and counted.
    project->GetOctree().ToggleMaskPreviewMode(true);
    ASSERT_TRUE(dvr->IsMaskPreviewMode());
    const auto frame = [&] { eye.Frame(*project); };
    // The mask bricks come in over the next frames.
    for (int i = 0; i < 10; ++i)
        frame();
    // Two strokes inside the ball, apart from each other, the second one larger. The
    // brush stands in the volume's box, whose half extent along x is h.
    const auto box = project->GetTransformation()->GetBoundingBox();
    const glm::vec3 middle = 0.5f * (box.min + box.max);
    const float h = 0.5f * (box.max.x - box.min.x);
    for (const auto& [id, offset, radius] :
         {std::tuple{uint16_t(3), -0.3f, 0.2f}, std::tuple{uint16_t(5), 0.3f, 0.28f}})
    {
        dvr->SetMaskID(id);
        dvr->SetPaintBrush(middle + glm::vec3(offset * h, 0.0f, 0.0f), radius * h, false, 0);
        project->GetOctree().ResetMaskRasterUpdated(false);
        frame();
    }
    // The region tools count the masks after a stroke.
    project->SetMaskID(5, true);
    MVD::Visualization& plot = *project->GetMultivariateDataMap()[MVD::DataSource::MaskStatistics];
    const auto hasRows = [&plot] {
        const MVD::DataTable& table = plot.GetTable();
        try
        {
            return table.GetColumns().size() >= 7 && table.GetColumns()[0]->GetValueAsInt("3") == 3 &&
                   table.GetColumns()[0]->GetValueAsInt("5") == 5;
        }
        catch (const std::out_of_range&)
        {
            return false;
        }
    };
    for (int i = 0; i < 200 && !(hasRows() && !project->GetOctree().GetHistogramRequested()); ++i)
        frame();
    for (int i = 0; i < 10; ++i)
        frame();
    ASSERT_TRUE(hasRows()) << "both masks have a statistics row";

    const MVD::DataTable& table = plot.GetTable();
    const float three = project->GetOctree().GetMaskedVolumeByID(3);
    const float five = project->GetOctree().GetMaskedVolumeByID(5);
    // The balls' voxels: 16 across the box, so a brush of r half extents holds about
    // 4/3 pi (8 r)^3 of them.
    const auto ball = [](float r) { return 4.0f / 3.0f * 3.14159265f * std::pow(8.0f * r, 3.0f); };
    EXPECT_NEAR(three, ball(0.2f), 0.3f * ball(0.2f));
    EXPECT_NEAR(five, ball(0.28f), 0.3f * ball(0.28f));
    EXPECT_EQ(project->GetOctree().GetMaskedTags(), (std::vector<uint16_t>{3, 5}));
    for (const auto& [id, volume] : {std::pair{"3", three}, std::pair{"5", five}})
    {
        EXPECT_NEAR(table.GetColumns()[1]->GetValueAsInt(id), volume, 1.0f) << id;
        // Minimum and maximum intensity of the mask's voxels: all at the ball's 200.
        EXPECT_EQ(table.GetColumns()[2]->GetValueAsInt(id), 200) << id;
        EXPECT_EQ(table.GetColumns()[3]->GetValueAsInt(id), 200) << id;
    }

    plot.Build();
    for (const MVD::VisualizationPoint& point : plot.GetPoints())
        if (point.rowId == "3")
        {
            MVD::VisualizationPoint chosen = point;
            plot.OnPointHoverBegin(chosen, true);
            plot.OnPointReleased(chosen);
        }
    EXPECT_EQ(project->GetOctree().GetMaskID(), 3);
}
