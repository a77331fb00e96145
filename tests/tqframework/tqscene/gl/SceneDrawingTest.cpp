#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/gl/ResourceFolder.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqscene/PostProcessing.h"
#include "tqframework/tqscene/QuadProxy.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include "support/MemoryFiles.h"
#include "support/ResourceLists.h"
#include "support/gl/GLTest.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <fstream>
#include <iterator>
#include <map>

using ZvTest::TextHandle;

namespace
{
const boost::filesystem::path kAssets(ZV_ASSETS_DIR);

// Serves the engine's assets and extra files from resource search folders, and
// counts the files that were asked for and not found (each missing texture raises
// one assertion box).
class AssetResources
{
public:
    explicit AssetResources(std::map<std::string, std::string> extra = {})
    {
        ZvTest::EnsureResourcesSearchPath(kAssets.string());
        ShaderCache::GetInstance().SetFolder("shaders/");
        for (const auto& [name, bytes] : extra)
            m_extra.Write(name, bytes);
    }
    int Opens(const std::string& name) const
    {
        int count = 0;
        for (const auto& box : m_boxes.Shown())
            count += box.text.find("'" + name + "'") != std::string::npos ? 1 : 0;
        return count;
    }

private:
    ZvTest::ResourceFolder m_extra;
    ZvTest::ScriptedMessageBoxes m_boxes;
};

const char* kQuadVertex = R"(#version 450 compatibility
in vec2 a_pos;
in vec2 a_uv;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = vec4(a_pos, 0.0, 1.0); }
)";

const char* kQuadFragment = R"(#version 450 compatibility
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv); }
)";

constexpr int kSize = ZvTest::GLTest::kWindowSize;
} // namespace

using SkyboxTest = ZvTest::GLTest;
using QuadProxyTest = ZvTest::GLTest;
using PostProcessingTest = ZvTest::GLTest;
using FlipMenuSphereTest = ZvTest::GLTest;

TEST_F(SkyboxTest, GreenScreenClearsToTheConfiguredColourWithoutSrgbConversion)
{
    AssetResources resources;
    FBO target;
    ASSERT_EQ(target.Init(kSize, kSize, false, false, true, true), 0);
    target.Bind();
    RenderQueue queue;
    queue.LoadSkybox(true, RenderQueue::kNoSkybox);
    TQ::Camera camera;

    struct Case
    {
        int argb;
        uint32_t pixel;
    };
    // The top byte is not a colour; mid grey would come out brighter through sRGB encoding.
    const Case cases[] = {{0x0000FF00, ZvTest::Rgba(0, 255, 0)},
                          {static_cast<int>(0xFF804020u), ZvTest::Rgba(0x80, 0x40, 0x20)}};
    for (const Case& c : cases)
    {
        ConfigManager::SetIntVariable("greenScreenColorARGB", c.argb);
        glEnable(GL_FRAMEBUFFER_SRGB);
        queue.DrawSkybox(camera, RenderQueue::kGreenScreen);
        EXPECT_EQ(ReadPixel(3, 5), c.pixel) << std::hex << c.argb;
        EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB));
    }
    glDisable(GL_FRAMEBUFFER_SRGB);
}

TEST_F(SkyboxTest, SwitchingBackToANumberRequestsItsFileAgain)
{
    AssetResources resources;
    ZvTest::LogCapture log;
    const auto requests = [&log]() {
        const std::string text = log.Text();
        int count = 0;
        for (size_t at = text.find("skybox_3.pvr is not installed"); at != std::string::npos;
             at = text.find("skybox_3.pvr is not installed", at + 1))
            ++count;
        return count;
    };
    RenderQueue queue;
    queue.LoadSkybox(true, 3);
    EXPECT_EQ(requests(), 1);
    TQ::Camera camera;
    queue.DrawSkybox(camera, RenderQueue::kGreenScreen);
    EXPECT_EQ(queue.GetSkyboxNumber(), RenderQueue::kGreenScreen);
    queue.DrawSkybox(camera, 3);
    EXPECT_EQ(queue.GetSkyboxNumber(), 3);
    EXPECT_EQ(requests(), 2);
    // A skybox that is not installed draws nothing and raises no assertion.
    EXPECT_EQ(queue.GetSkyboxTexture(), nullptr);
    EXPECT_EQ(resources.Opens("skybox_3.pvr"), 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
}

TEST_F(QuadProxyTest, FullTextureQuadShowsTheImageUpright)
{
    TQ::Shader program;
    program.Build("", "quad", TextHandle(kQuadVertex), TextHandle(kQuadFragment), TQ::FileHandle());
    // Texel row 0 is the image's top row: red, green; then blue, white.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

    QuadProxy quad;
    quad.Build(glm::vec2(0.0f), glm::vec2(1.0f));
    EXPECT_EQ(quad.GetTextureTransform(), glm::vec4(0, 0, 1, 1));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.Use();
    quad.Draw(&program);

    // ReadPixel counts rows from the bottom.
    EXPECT_EQ(ReadPixel(2, kSize - 3), ZvTest::Rgba(255, 0, 0));
    EXPECT_EQ(ReadPixel(kSize - 3, kSize - 3), ZvTest::Rgba(0, 255, 0));
    EXPECT_EQ(ReadPixel(2, 2), ZvTest::Rgba(0, 0, 255));
    EXPECT_EQ(ReadPixel(kSize - 3, 2), ZvTest::Rgba(255, 255, 255));
    glDeleteTextures(1, &texture);
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
}

TEST_F(PostProcessingTest, FxaaFollowsTheSettingAndLeavesDepthWritesAsTheyWere)
{
    AssetResources resources;
    PostProcessing post;
    post.InitFxaa();
    TQ::Shader* program = ShaderCache::GetInstance().GetProgram("FxaaFilter.fs", "FxaaFilter.vs", "");
    ASSERT_NE(program->GetProgramID(), TQ::Shader::kNoProgram);

    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const uint32_t before = ReadPixel(kSize / 2, kSize / 2);

    ConfigManager::SetBoolVariable("FXAA", false);
    FBO copy;
    EXPECT_FALSE(post.Run(copy, glm::ivec2(kSize)));
    EXPECT_FALSE(post.IsAnyFilterEnabled());
    // No copy was made: the target was never created.
    EXPECT_EQ(copy.GetID(), FBO::kNoFramebuffer);

    ConfigManager::SetBoolVariable("FXAA", true);
    ASSERT_EQ(copy.Init(16, 16, false, true, true, false), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDepthMask(GL_FALSE);
    EXPECT_TRUE(post.Run(copy, glm::ivec2(kSize)));
    EXPECT_EQ(copy.GetSize(), glm::ivec2(kSize));
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_FALSE);

    GLfloat inverseSize[3] = {};
    glGetUniformfv(program->GetProgramID(), program->GetUniform("u_inverseFilterTextureSize").location, inverseSize);
    EXPECT_FLOAT_EQ(inverseSize[0], 1.0f / kSize);
    EXPECT_FLOAT_EQ(inverseSize[2], 0.0f);
    // The filter drew over the whole frame (writing through sRGB encoding), and a
    // flat image stays flat.
    glDisable(GL_FRAMEBUFFER_SRGB);
    const uint32_t after = ReadPixel(kSize / 2, kSize / 2);
    EXPECT_NE(after, before);
    EXPECT_EQ(ReadPixel(3, 3), after);
    EXPECT_EQ(ReadPixel(kSize - 4, kSize - 7), after);
    glDepthMask(GL_TRUE);
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
}

TEST_F(FlipMenuSphereTest, InstancesDrawInOneCallWithTheirColoursAndClearEmptiesTheFrame)
{
    AssetResources resources;
    TQ::FileSystem::AddResourcesSearchPath(kAssets.string());
    MaterialFactory factory;
    TQ::Camera camera;
    camera.SetPerspective(60.0f, 1.0f);
    camera.SetPosition(glm::vec3(0.0f, 0.0f, 4.0f));
    camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.LookAt(glm::vec3(0.0f));
    camera.SetNearFar(0.1f, 100.0f);
    camera.SetFrustum();

    FlipMenuSphere spheres(&factory, &camera);
    SceneNode* sphere = spheres.GetModel()->FindChild("Sphere");
    ASSERT_NE(sphere, nullptr);
    ASSERT_FALSE(sphere->GetProxies().empty());
    ASSERT_NE(sphere->GetProxies()[0].GetMaterialInstance(), nullptr);

    RenderQueue queue;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    spheres.Draw(queue);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(ReadPixel(kSize / 2, kSize / 2), ZvTest::Rgba(0, 0, 0));

    const glm::vec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i)
        spheres.AddInstance(glm::translate(glm::mat4(1.0f), glm::vec3(static_cast<float>(i - 1) * 1.5f, 0, 0)),
                            colours[i]);
    EXPECT_EQ(spheres.GetInstanceCount(), 3u);
    spheres.Draw(queue);
    const TQ::Mesh& mesh = *sphere->GetProxies()[0].GetMesh();
    EXPECT_EQ(mesh.m_instanceCount, 3);
    EXPECT_EQ(mesh.GetBuffers().instanceCount, 3);
    EXPECT_TRUE(queue.GetQueued().empty());

    // The centre of each sphere shows its own colour.
    const glm::mat4 viewProjection = camera.GetProjection() * camera.GetView();
    for (int i = 0; i < 3; ++i)
    {
        const glm::vec4 clip = viewProjection * glm::vec4(static_cast<float>(i - 1) * 1.5f, 0, 0, 1);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kSize);
        const int y = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * kSize);
        const uint32_t pixel = ReadPixel(x, y);
        for (int channel = 0; channel < 3; ++channel)
        {
            const uint32_t value = (pixel >> (8 * channel)) & 0xFF;
            if (channel == i)
                EXPECT_GT(value, 50u) << "sphere " << i;
            else
                EXPECT_EQ(value, 0u) << "sphere " << i << " channel " << channel;
        }
    }

    spheres.Clear();
    EXPECT_EQ(spheres.GetInstanceCount(), 0u);
    EXPECT_TRUE(sphere->GetProxies()[0].GetColors().empty());
    glClear(GL_COLOR_BUFFER_BIT);
    spheres.Draw(queue);
    EXPECT_EQ(ReadPixel(kSize / 2, kSize / 2), ZvTest::Rgba(0, 0, 0));
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
}
