#include "projects/voxelproject/DataSliceRenderer.h"

#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using ZvTest::Rgba;

constexpr int kSize = 64;

// Planes in z = 0 seen head on from z = 2: the left, the right and the top third of the view.
const glm::vec3 kLeft[3] = {{-0.9f, -0.9f, 0.0f}, {-0.3f, -0.9f, 0.0f}, {-0.9f, 0.3f, 0.0f}};
const glm::vec3 kRight[3] = {{0.3f, -0.9f, 0.0f}, {0.9f, -0.9f, 0.0f}, {0.3f, 0.3f, 0.0f}};
const glm::vec3 kTop[3] = {{-0.9f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}, {-0.9f, 0.9f, 0.0f}};

class DataSliceRendererTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path());
        m_renderer.Init();
        ASSERT_NE(m_renderer.GetShader(), nullptr);
        ASSERT_NE(m_renderer.GetShader()->GetProgramID(), TQ::Shader::kNoProgram);
        ASSERT_EQ(m_target.Init(kSize, kSize, true, false, true, false), 0);
        m_camera.SetMatrices(glm::lookAt(glm::vec3(0, 0, 2), glm::vec3(0.0f), glm::vec3(0, 1, 0)),
                             glm::perspective(glm::radians(53.13f), 1.0f, 0.1f, 10.0f));
    }

    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_FRAMEBUFFER_SRGB);
        m_target.Release();
        m_pictures.clear();
        m_setup.Restore();
        GLTest::TearDown();
    }

    // A producer's picture: a small target filled with one colour.
    std::shared_ptr<TQ::Texture> Picture(uint32_t rgba)
    {
        auto picture = std::make_unique<FBO>();
        EXPECT_EQ(picture->Init(4, 4, false, false, true, false), 0);
        picture->Bind();
        glClearColor(float(rgba & 0xFF) / 255.0f, float((rgba >> 8) & 0xFF) / 255.0f,
                     float((rgba >> 16) & 0xFF) / 255.0f, float(rgba >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        picture->Unbind();
        m_pictures.push_back(std::move(picture));
        return m_pictures.back()->GetTexture();
    }

    void Queue(const glm::vec3 (&corners)[3], int count = 3)
    {
        for (int i = 0; i < count; ++i)
            m_renderer.AddSlice(corners[i], 0.0f, glm::ivec4(0));
    }

    void Draw(VoxelProject* project = nullptr)
    {
        m_target.Bind();
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        FrameStatistics::GetInstance().Update(0.0f);
        m_renderer.Draw(&m_camera, glm::mat4(1.0f), project);
        FrameStatistics::GetInstance().Update(0.0f);
        glDisable(GL_FRAMEBUFFER_SRGB);
        m_target.BindRead();
    }

    // The pixel under the middle of a plane.
    uint32_t Middle(const glm::vec3 (&corners)[3])
    {
        const glm::vec3 centre = (corners[1] + corners[2]) * 0.5f;
        const glm::vec4 clip = m_camera.GetProjection() * m_camera.GetView() * glm::vec4(centre, 1.0f);
        const glm::vec2 pixel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * float(kSize);
        return ReadPixel(int(pixel.x), int(pixel.y));
    }

    ZvTest::TempDir m_dir;
    ZvTest::VolumeDrawingSetup m_setup;
    DataSliceRenderer m_renderer;
    FBO m_target;
    TQ::Camera m_camera;
    std::vector<std::unique_ptr<FBO>> m_pictures;
};

const uint32_t kRed = Rgba(255, 0, 0);
const uint32_t kGreen = Rgba(0, 255, 0);
const uint32_t kBlue = Rgba(0, 0, 255);
const uint32_t kBackground = Rgba(0, 0, 0);

// Each committed plane shows the picture it was committed with, whatever the source
// became afterwards; corners not yet committed show nothing.
TEST_F(DataSliceRendererTest, CommittedPlanesKeepTheirOwnPicturesAndUncommittedCornersAreNotDrawn)
{
    Queue(kLeft);
    m_renderer.SetSource(Picture(kRed));
    m_renderer.CommitSlices();
    Queue(kRight);
    m_renderer.SetSource(Picture(kGreen));
    m_renderer.CommitSlices();
    m_renderer.SetSource(Picture(kBlue));
    Queue(kTop);

    Draw();
    EXPECT_EQ(Middle(kLeft), kRed);
    EXPECT_EQ(Middle(kRight), kGreen);
    EXPECT_EQ(Middle(kTop), kBackground);
    EXPECT_EQ(FrameStatistics::GetInstance().GetLastDrawCalls(), 2);
    EXPECT_EQ(FrameStatistics::GetInstance().GetLastTriangles(), 4);

    // The late corners become a plane of the current source once committed.
    m_renderer.CommitSlices();
    Draw();
    EXPECT_EQ(Middle(kTop), kBlue);
    EXPECT_EQ(Middle(kLeft), kRed);
}

// Corners committed without a whole plane, or a plane whose picture is gone, show
// nothing and leave the planes of the other producers as they are.
TEST_F(DataSliceRendererTest, IncompleteGroupsAndMissingPicturesAreSkippedWithoutDisturbingTheRest)
{
    Queue(kTop, 2);
    m_renderer.SetSource(Picture(kBlue));
    m_renderer.CommitSlices();
    Queue(kLeft);
    m_renderer.SetSource(nullptr);
    m_renderer.CommitSlices();
    Queue(kRight);
    m_renderer.SetSource(Picture(kGreen));
    m_renderer.CommitSlices();
    Queue(kLeft, 1);
    m_renderer.CommitSlices();
    EXPECT_EQ(m_renderer.GetBatches().size(), 6u);

    Draw();
    EXPECT_EQ(Middle(kTop), kBackground);
    EXPECT_EQ(Middle(kLeft), kBackground);
    EXPECT_EQ(Middle(kRight), kGreen);
    EXPECT_EQ(FrameStatistics::GetInstance().GetLastDrawCalls(), 1);

    // Reset forgets every corner but keeps the source for the next producer.
    m_renderer.Reset();
    EXPECT_TRUE(m_renderer.GetVertices().empty());
    EXPECT_TRUE(m_renderer.GetBatches().empty());
    EXPECT_EQ(m_renderer.GetCommittedCount(), 0);
    Draw();
    EXPECT_EQ(Middle(kRight), kBackground);
    Queue(kLeft);
    m_renderer.CommitSlices();
    Draw();
    EXPECT_EQ(Middle(kLeft), kGreen);
}

// Writes a render scheme whose renders carry the options the slices read, with a
// trivial programme for every option combination.
void WriteSchemes(const boost::filesystem::path& resources)
{
    const boost::filesystem::path shaders = resources / "shaders";
    boost::filesystem::create_directories(shaders / "DVR");
    boost::filesystem::ofstream(shaders / "SliceOptions.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<RenderSchemes>
  <render name="Options" fshader="SliceOptions" vshader="DVR">
    <parameter type="float" name="Brightness" uniform="u_intensity" min="0" max="4" default="1.5"/>
    <parameter type="vec3" name="Brightness" uniform="u_intensity_rgb" min="0 0 0" max="4 4 4" default="0.5 0.6 0.7"/>
    <parameter type="float" name="Brightness  Ch. 4" uniform="u_intensity_alpha" min="0" max="4" default="0.8"/>
    <option name="COLORMAP" text="Colour map" icon="colormap" defines="cmap"/>
    <option name="ZMAP" text="Depth" icon="zmap" defines="zmap"/>
    <option name="GRAD" text="Gradient" icon="grad" defines="grad"/>
    <option name="COLORRGB" text="Channel colours" icon="colorrgb" defines="rgb"/>
  </render>
  <render name="Dim" fshader="SliceOptions" vshader="DVR">
    <parameter type="float" name="Contrast" uniform="u_contrast" min="0.1" max="4" default="1"/>
  </render>
</RenderSchemes>
)";
    std::vector<RenderSchemes::Render::Option> options;
    for (const char* defines : {"cmap", "zmap", "grad", "rgb"})
    {
        RenderSchemes::Render::Option option;
        option.name = defines;
        option.defines = defines;
        options.push_back(option);
    }
    std::map<std::string, RenderSchemes::Render::Rule> rules;
    for (const auto& variant : RenderSchemes::Render::EnumerateVariants("", options, rules))
        boost::filesystem::ofstream(shaders / "DVR" / ("SliceOptions" + variant.second + ".fs"))
            << "#version 450 compatibility\nout vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n";
}

// The uniforms a draw leaves in the slice programme follow the project's current render.
TEST_F(DataSliceRendererTest, TheProjectsRenderOptionsChooseTheColouring)
{
    WriteSchemes(m_dir / "resources");
    TQ::FileSystem::AddResourcesSearchPath((m_dir / "resources").string());
    RenderSchemes::SchemeRenders().clear();
    RenderSchemes::OpenSchemeFile("shaders/SliceOptions.xml");
    ASSERT_EQ(RenderSchemes::SchemeRenders().size(), 2u);

    // A one-channel project: its octree's colour matrix keeps the first channel only.
    ProjectIO::Project file = ProjectIO::CreateProject(m_dir.Path(), "volume");
    file.Init(ProjectIO::UINT8, ProjectIO::Channels(1), glm::ivec3(16), 1, 0);
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 1), glm::ivec3(16));
    MemoryReservation reservation = file.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
    ASSERT_TRUE(file.AddBlock(block, 0, 0, reservation, false));
    file.FinilizeConversion();
    file.Close();
    IProjectHost host;
    VoxelProject project(&host, false);
    project.Init();
    ASSERT_TRUE(project.OpenProjectFile((m_dir / "volume").string().c_str(), false, false));
    const glm::mat4 channels = project.GetOctree().GetColorMatrix();
    ASSERT_NE(channels, glm::mat4(1.0f));

    Queue(kLeft);
    m_renderer.SetSource(Picture(kRed));
    m_renderer.CommitSlices();
    const GLuint program = m_renderer.GetShader()->GetProgramID();
    const auto at = [this](const char* name) { return m_renderer.GetShader()->GetUniform(name).location; };
    const auto integer = [&](const char* name) {
        GLint value = -1;
        glGetUniformiv(program, at(name), &value);
        return value;
    };
    const auto vector = [&](const char* name) {
        glm::vec4 value(-1.0f);
        glGetUniformfv(program, at(name), &value[0]);
        return value;
    };
    const auto matrix = [&](const char* name) {
        glm::mat4 value(-1.0f);
        glGetUniformfv(program, at(name), &value[0][0]);
        return value;
    };
    const auto scalar = [&](const char* name) { return vector(name).x; };

    struct Case
    {
        std::set<std::string> options;
        int mapMode;
        bool octreeMatrix;
        int gradMode;
        int rgbaMode;
    };
    const Case cases[] = {
        {{}, 0, true, 0, 0},
        {{"COLORMAP"}, 1, false, 0, 0},
        {{"ZMAP"}, 2, false, 0, 0},
        {{"COLORMAP", "ZMAP"}, 1, false, 0, 0},
        {{"GRAD"}, 0, true, 1, 0},
        {{"COLORRGB"}, 0, true, 0, 1},
        {{"ZMAP", "GRAD", "COLORRGB"}, 2, false, 1, 1},
    };
    RenderSchemes& schemes = *project.GetRenderSchemes();
    schemes.SetCurrentRenderID(0);
    RenderSchemes::Render& render = schemes.GetRender(0);
    for (const Case& c : cases)
    {
        std::string name;
        for (const std::string& option : c.options)
            name += option + " ";
        SCOPED_TRACE(name);
        for (const char* option : {"COLORMAP", "ZMAP", "GRAD", "COLORRGB"})
            render.EnableOption(option, c.options.count(option) != 0, false);
        // What an earlier draw left in the intensities must not show through.
        glProgramUniform4f(program, at("u_intensity_rgba"), -1.0f, -1.0f, -1.0f, -1.0f);
        Draw(&project);
        EXPECT_EQ(integer("u_texture"), 0);
        EXPECT_EQ(integer("u_colormap"), 5);
        EXPECT_EQ(integer("u_mapMode"), c.mapMode);
        EXPECT_EQ(integer("u_gradMode"), c.gradMode);
        EXPECT_EQ(integer("u_rgbaMode"), c.rgbaMode);
        EXPECT_EQ(matrix("u_colorMatrix"), c.octreeMatrix ? channels : glm::mat4(1.0f));
        EXPECT_FLOAT_EQ(scalar("u_intensity"), 1.5f);
        EXPECT_EQ(vector("u_intensity_rgba"), c.rgbaMode ? glm::vec4(0.5f, 0.6f, 0.7f, 0.8f) : glm::vec4(-1.0f));
        // The red picture through the first channel's white: grey at the render's
        // brightness (1.5, so full), or at the first channel's (0.5).
        if (c.options.empty())
        {
            EXPECT_EQ(Middle(kLeft), Rgba(255, 255, 255));
        }
        if (c.options == std::set<std::string>{"COLORRGB"})
        {
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((Middle(kLeft) >> shift) & 0xFF), 128, 1) << shift;
        }
    }

    // A render without a "Brightness" slider leaves the intensity as it was.
    schemes.SetCurrentRenderID(1);
    glProgramUniform1f(program, at("u_intensity"), 0.25f);
    Draw(&project);
    EXPECT_FLOAT_EQ(scalar("u_intensity"), 0.25f);
    EXPECT_EQ(integer("u_mapMode"), 0);
    EXPECT_EQ(matrix("u_colorMatrix"), channels);
}

// Without a project the picture shows as it is, at the last brightness given.
TEST_F(DataSliceRendererTest, WithoutAProjectPicturesShowPlain)
{
    Queue(kLeft);
    m_renderer.SetSource(Picture(Rgba(200, 0, 0)));
    m_renderer.CommitSlices();
    // The programme is shared: another test's render may have left its brightness.
    const TQ::Shader& shader = *m_renderer.GetShader();
    glProgramUniform1f(shader.GetProgramID(), shader.GetUniform("u_intensity").location, 1.0f);
    Draw();
    EXPECT_EQ(Middle(kLeft), Rgba(200, 0, 0));

    glProgramUniform1f(shader.GetProgramID(), shader.GetUniform("u_intensity").location, 0.5f);
    Draw();
    EXPECT_NEAR(int(Middle(kLeft) & 0xFF), 100, 1);
}
} // namespace
