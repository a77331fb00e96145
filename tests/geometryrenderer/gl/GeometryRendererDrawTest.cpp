#include "geometryrenderer/GeometryRenderer.h"

#include "confetti/ConfettiEmitter.h"
#include "foundation/pointtracemanager/IndexedColor.h"

#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace
{
class GeometryRendererDraw : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        m_camera.SetPosition(glm::vec3(0.0f, 0.0f, 4.0f));
        m_camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
        m_camera.LookAt(glm::vec3(0.0f));
        m_camera.SetPerspective(45.0f, 1.0f);
        m_camera.SetNearFar(0.1f, 100.0f);
        m_camera.SetFrustum();
        ASSERT_EQ(m_target.Init(32, 32, true, false, true, false), 0);
        m_target.Bind();
        glViewport(0, 0, 32, 32);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        m_target.Unbind();
        GLTest::TearDown();
    }

    TQ::Camera m_camera;
    FBO m_target;
};

TEST_F(GeometryRendererDraw, RedPointReadsBackRedNearTheCentre)
{
    GeometryRenderer gr(0);
    gr.Init();
    gr.AddOpaqueVertex(glm::vec3(0.0f), 0.8f, glm::ivec3(255, 0, 0));
    gr.CommitPoints();
    gr.DrawInRoom(&m_camera);
    m_target.BindRead();
    const uint32_t centre = ReadPixel(16, 16);
    EXPECT_EQ(centre & 0xFFFFFFu, ZvTest::Rgba(255, 0, 0) & 0xFFFFFFu) << std::hex << centre;
    EXPECT_EQ(ReadPixel(1, 1) & 0xFFFFFFu, 0u);
}

TEST_F(GeometryRendererDraw, ProjectClipPlanesCutSpheresAndModelMatrixMovesThem)
{
    GeometryRenderer gr(10);
    gr.Init();
    gr.AddOpaqueVertex(glm::vec3(0.0f), 1.0f, glm::ivec3(0, 255, 0));
    gr.CommitSpheres();
    // Moved right by the model matrix: the centre of the view stays empty.
    gr.Draw(&m_camera, glm::translate(glm::mat4(1.0f), glm::vec3(1.2f, 0.0f, 0.0f)));
    m_target.BindRead();
    EXPECT_EQ(ReadPixel(16, 16) & 0xFF00u, 0u);
    EXPECT_NE(ReadPixel(25, 16) & 0xFF00u, 0u);

    // At the origin, with a plane cutting away x < 0.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gr.SetClipPlanes({glm::vec4(1.0f, 0.0f, 0.0f, 0.0f)}, 1);
    gr.DrawInRoom(&m_camera);
    EXPECT_EQ(ReadPixel(12, 16) & 0xFF00u, 0u);
    EXPECT_NE(ReadPixel(19, 16) & 0xFF00u, 0u);
}

// Callers give shaded spheres and skeleton cylinders their size in room units, with the
// placement's scale already multiplied in: a scaled model matrix moves them but must not
// shrink them a second time.
TEST_F(GeometryRendererDraw, ShadedSizesAreRoomUnitsWhateverTheModelScale)
{
    const auto coveredColumns = [this](const glm::mat4& model) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GeometryRenderer gr(0);
        gr.Init();
        gr.AddOpaqueVertex(glm::vec3(0.0f), 1.0f, glm::ivec3(0, 255, 0));
        gr.CommitSpheres();
        gr.Draw(&m_camera, model);
        m_target.BindRead();
        int sphere = 0;
        for (int x = 0; x < 32; ++x)
            sphere += (ReadPixel(x, 16) & 0xFF00u) != 0 ? 1 : 0;
        return sphere;
    };
    const int inRoom = coveredColumns(glm::mat4(1.0f));
    // The centre stays at the origin under a pure scale.
    const int scaled = coveredColumns(glm::scale(glm::mat4(1.0f), glm::vec3(0.25f)));
    EXPECT_GT(inRoom, 6);
    EXPECT_NEAR(scaled, inRoom, 1);
    // A skeleton cylinder keeps its width too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GeometryRenderer gr(0);
    gr.Init();
    gr.AddOpaqueVertex(glm::vec3(-4.0f, 0.0f, 0.0f), 0.4f, glm::ivec3(0, 0, 255));
    gr.AddOpaqueVertex(glm::vec3(4.0f, 0.0f, 0.0f), 0.4f, glm::ivec3(0, 0, 255));
    gr.CommitSWCCylinders();
    gr.Draw(&m_camera, glm::scale(glm::mat4(1.0f), glm::vec3(0.25f)));
    m_target.BindRead();
    int band = 0;
    for (int y = 0; y < 32; ++y)
        band += (ReadPixel(16, y) & 0xFF0000u) != 0 ? 1 : 0;
    // 0.4 room units at distance 4 under a 45 degree view over 32 pixels: about 3.9 pixels.
    EXPECT_GE(band, 3);
}

TEST_F(GeometryRendererDraw, EveryPassDrawsAndLeavesTheStatedState)
{
    GeometryRenderer gr(10);
    gr.Init();
    for (const TQ::Shader* program : {ShaderCache::GetInstance().GetProgram("Box.fs", "BoxVertexCommon.vs", "Box.gs"),
                                      ShaderCache::GetInstance().GetProgram("SWCCylinder.fs", "SWCVertexCommon.vs",
                                                                            "SWCCylinder.gs"),
                                      ShaderCache::GetInstance().GetProgram("GlowGeometryBillboardAlpha.fs",
                                                                            "GlowGeometry.vs", "GeometryPlane.gs")})
    {
        ASSERT_NE(program->GetProgramID(), TQ::Shader::kNoProgram);
        ASSERT_NE(program->GetProgramID(), 0u);
    }
    TQ::TexturePtr texture = TQ::Texture::Create();
    texture->Bind(0);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

    const auto strip = [&](int n) {
        for (int i = 0; i < n; ++i)
            gr.AddOpaqueVertex(glm::vec3(-0.5f + 0.5f * float(i), 0.2f * float(i), 0.0f), 0.2f,
                               glm::ivec3(200, 100, 50));
    };
    strip(3);
    gr.CommitSWCSegments();
    strip(3);
    gr.CommitLinesWithPoints();
    strip(2);
    gr.CommitCylinders();
    gr.SetTexture(texture, glm::ivec2(1, 1), glm::ivec2(0, 0));
    strip(1);
    gr.CommitBillboards();
    strip(3);
    gr.CommitPlanes();
    strip(3);
    gr.CommitAlphaPlanes(true);
    gr.AddBox(glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)), glm::ivec3(0, 0, 255));
    gr.CommitBoxes();
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    gr.DrawInRoom(&m_camera);

    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    m_target.BindRead();
    EXPECT_NE(ReadPixel(16, 16) & 0xFFFFFFu, 0u);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
}
} // namespace

namespace
{
TEST_F(GeometryRendererDraw, AConfettiBurstShowsAtItsStartPointInItsColours)
{
    // Close enough that a 5 mm particle covers a few pixels.
    m_camera.SetPosition(glm::vec3(0.0f, 0.0f, 0.05f));
    m_camera.LookAt(glm::vec3(0.0f));
    m_camera.SetNearFar(0.01f, 10.0f);
    m_camera.SetFrustum();
    GeometryRenderer gr(0);
    gr.Init();
    ConfettiEmitter burst(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_FALSE(burst.Update(&gr, 0.0f));
    gr.DrawInRoom(&m_camera);
    m_target.BindRead();
    const uint32_t centre = ReadPixel(16, 16) & 0xFFFFFFu;
    bool indexed = false;
    for (int j = 0; j < ConfettiEmitter::kParticleCount; ++j)
    {
        const glm::ivec3 c(GetIndexedColor(j));
        indexed = indexed || centre == (ZvTest::Rgba(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)) & 0xFFFFFFu);
    }
    EXPECT_TRUE(indexed) << std::hex << centre;
    EXPECT_EQ(ReadPixel(1, 1) & 0xFFFFFFu, 0u);

    // Once the last particle is down nothing of the burst is drawn.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gr.Clear(false);
    while (!burst.Update(nullptr, 0.1f))
    {
    }
    burst.Update(&gr, 0.0f);
    gr.DrawInRoom(&m_camera);
    EXPECT_EQ(ReadPixel(16, 16) & 0xFFFFFFu, 0u);
}
} // namespace
