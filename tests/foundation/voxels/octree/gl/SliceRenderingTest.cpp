#include "FakeOctreeProject.h"
#include "VolumeDrawingFixture.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "support/FakeDataSliceRenderer.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZvTest::FakeDataSliceRenderer;
using ZvTest::FakeHost;
using ZvTest::FakeOctreeProject;
using ZvTest::FakePlacement;

constexpr int kPicture = OctreeDriver::kSliceSize;
// A 32^3 brick over [-1, 1]^3 holding a bright ball of ten voxels' radius at the
// centre: 0.625 units, 160 pixels of a slice that spans the box.
constexpr int kEdge = 32;
constexpr float kBallRadius = 10.0f / 16.0f;

// The view of a slice across the box parallel to the x-y plane at height z: the
// square of side 2 fills the picture, the slab is 1 % of the side either way.
glm::mat4 SliceAtHeight(float z)
{
    const glm::mat4 frame(glm::vec4(1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 0.02f, 0),
                          glm::vec4(0, 0, z, 1));
    return glm::inverse(frame);
}

std::vector<uint8_t> ReadTexture(const TQ::Texture& texture)
{
    std::vector<uint8_t> pixels(size_t(kPicture) * kPicture * 4);
    glGetTextureImage(texture.GetName(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    return pixels;
}

int Lit(const std::vector<uint8_t>& rgba, int x, int y)
{
    return rgba[(size_t(y) * kPicture + size_t(x)) * 4] > 100 ? 1 : 0;
}

int LitCount(const std::vector<uint8_t>& rgba)
{
    int count = 0;
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x)
            count += Lit(rgba, x, y);
    return count;
}

int LitInMiddleRow(const std::vector<uint8_t>& rgba)
{
    int count = 0;
    for (int x = 0; x < kPicture; ++x)
        count += Lit(rgba, x, kPicture / 2);
    return count;
}

// The picture of a disc of radius r (in box units) centred in the slice.
void ExpectDisc(const std::vector<uint8_t>& rgba, float r)
{
    const float pixels = r * kPicture / 2.0f;
    EXPECT_NEAR(LitInMiddleRow(rgba), 2.0f * pixels, 20.0f);
    EXPECT_NEAR(LitCount(rgba), 3.14159f * pixels * pixels, 0.1f * 3.14159f * pixels * pixels);
    EXPECT_EQ(Lit(rgba, 2, 2), 0);
}

// The GL state that a pass which draws nothing must leave alone.
struct GLState
{
    GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, activeTexture = 0, texture0 = 0, texture4 = 0;
    GLint viewport[4] = {};
    GLint depthFunc = 0, blendSource = 0, blendDestination = 0;
    GLboolean depthMask = GL_FALSE;
    bool blend = false, depthTest = false, cull = false, srgb = false, scissor = false;

    static GLState Now()
    {
        GLState s;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        glGetIntegeri_v(GL_TEXTURE_BINDING_2D, 0, &s.texture0);
        glGetIntegeri_v(GL_TEXTURE_BINDING_2D, 4, &s.texture4);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSource);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDestination);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        s.blend = glIsEnabled(GL_BLEND);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.cull = glIsEnabled(GL_CULL_FACE);
        s.srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        return s;
    }
    std::string Text() const
    {
        std::string t;
        for (GLint v : {drawFramebuffer, readFramebuffer, program, activeTexture, texture0, texture4, viewport[0],
                        viewport[1], viewport[2], viewport[3], depthFunc, blendSource, blendDestination,
                        GLint(depthMask), GLint(blend), GLint(depthTest), GLint(cull), GLint(srgb), GLint(scissor)})
            t += std::to_string(v) + " ";
        return t;
    }
};

// A driver over the ball volume with a real renderer and the shipped render
// schemes; its project's data slice renderer is a recorder.
class SliceRenderingTest : public ZvTest::VolumeDrawingFixture
{
protected:
    void SetUp() override
    {
        VolumeDrawingFixture::SetUp();
        m_host.slices = &m_slices;
    }

    void OpenBall()
    {
        Raster raster = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT16, 1), glm::ivec3(kEdge));
        uint16_t* data = reinterpret_cast<uint16_t*>(raster.GetData());
        for (int z = 0; z < kEdge; ++z)
            for (int y = 0; y < kEdge; ++y)
                for (int x = 0; x < kEdge; ++x)
                {
                    const glm::vec3 centre = (glm::vec3(x, y, z) + 0.5f) / 16.0f - 1.0f;
                    data[(z * kEdge + y) * kEdge + x] = glm::length(centre) <= kBallRadius ? 60000 : 0;
                }
        m_fake = std::make_shared<FakeOctreeProject>(8, 0, glm::ivec3(kEdge), ProjectIO::UINT16);
        m_fake->SetBlockRaster(raster);
        m_placement = std::make_unique<FakePlacement>(OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)});
        ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), m_placement.get(), m_schemes.get(), &m_renderer,
                                  &m_host, false));
        ZvTest::SetEyeLookingAtOrigin(m_driver, glm::vec3(0.0f, 0.0f, 4.0f));
        m_driver.Update();
        ASSERT_TRUE(m_driver.IsNodeLoaded(0));
    }

    std::vector<uint8_t> Slice(float z, bool applyBrightness = false)
    {
        FBO* picture = m_driver.RenderSlice(SliceAtHeight(z), glm::mat4(1.0f), applyBrightness);
        EXPECT_NE(picture, nullptr);
        if (picture == nullptr)
            return std::vector<uint8_t>(size_t(kPicture) * kPicture * 4, 0);
        EXPECT_EQ(picture->GetSize(), glm::ivec2(kPicture));
        return ReadTexture(*picture->GetTexture());
    }

    FakeHost m_host;
    FakeDataSliceRenderer m_slices;
    std::shared_ptr<FakeOctreeProject> m_fake;
    std::unique_ptr<FakePlacement> m_placement;
    OctreeDriver m_driver;
};

TEST_F(SliceRenderingTest, ASliceShowsTheSectionOfTheBallAtItsHeight)
{
    ASSERT_NO_FATAL_FAILURE(OpenBall());
    // Through the centre, off the centre, and beside the ball.
    ExpectDisc(Slice(0.0f), kBallRadius);
    ExpectDisc(Slice(0.4f), std::sqrt(kBallRadius * kBallRadius - 0.16f));
    EXPECT_EQ(LitCount(Slice(0.8f)), 0);
    EXPECT_EQ(LitCount(Slice(-0.8f)), 0);

    // Streaming goes on from the slice's view: a sound frustum, not one of NaNs.
    m_driver.Update();
    for (const glm::vec4& plane : m_driver.GetFrustum().GetPlanes())
        EXPECT_TRUE(std::isfinite(plane.x) && std::isfinite(plane.y) && std::isfinite(plane.z) &&
                    std::isfinite(plane.w));
}

TEST_F(SliceRenderingTest, LensDistortionLeavesTheSliceAloneAndIsOnAgainAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(OpenBall());
    ConfigManager::SetFloatVariable("voxelDistortionCoeff", 1.6f);
    m_renderer.SetDistortion(true);
    ASSERT_FLOAT_EQ(m_renderer.GetDistortionCoefficient(), 1.6f);
    ExpectDisc(Slice(0.0f), kBallRadius);
    EXPECT_TRUE(m_renderer.GetDistortionEnabled());
    EXPECT_FLOAT_EQ(m_renderer.GetDistortionCoefficient(), 1.6f);
    ConfigManager::SetFloatVariable("voxelDistortionCoeff", 1.0f);
    m_renderer.SetDistortion(true);
}

TEST_F(SliceRenderingTest, TheSliceProgramTakesTheCurrentRendersSettings)
{
    ASSERT_NO_FATAL_FAILURE(OpenBall());
    RenderSchemes::Render& multipurpose = m_schemes->GetRender(0);
    multipurpose.FindFloatParameter("Brightness")->value = std::log(2.0f);
    multipurpose.FindFloatParameter("Contrast")->value = 1.5f;
    multipurpose.FindVec3Parameter("Brightness")->value = glm::log(glm::vec3(1.5f, 2.5f, 3.0f));
    multipurpose.FindFloatParameter("Brightness  Ch. 4")->value = std::log(0.5f);
    multipurpose.FindVec4Parameter("RGBA Window High")->value = glm::vec4(-1.0f);
    const glm::vec4 windowHigh = multipurpose.FindVec4Parameter("RGBA Window High")->GetValue();
    const glm::vec2 threshold = multipurpose.FindVec2Parameter("Threshold")->GetValue();
    const float brightness = multipurpose.FindFloatParameter("Brightness")->GetValue();
    const glm::vec4 channelBrightness(multipurpose.FindVec3Parameter("Brightness")->GetValue(),
                                      multipurpose.FindFloatParameter("Brightness  Ch. 4")->GetValue());
    ASSERT_NEAR(brightness, 2.0f, 1e-5f);
    ASSERT_NEAR(channelBrightness.w, 0.5f, 1e-5f);
    RenderSchemes::Render& slice = m_schemes->GetRender(3);

    const auto uniform = [&slice](const char* name, int components) {
        const TQ::Shader* program = slice.GetShader();
        const int at = program->GetUniform(name).location;
        EXPECT_GE(at, 0) << name;
        glm::vec4 value(-99.0f);
        if (at >= 0)
            glGetUniformfv(program->GetProgramID(), at, &value.x);
        for (int i = components; i < 4; ++i)
            value[i] = 0.0f;
        return value;
    };
    struct Case
    {
        int render;
        bool rgb;
        bool brightness;
        glm::vec4 intensityRgba;
        float intensity;
        glm::vec4 windowsHigh;
    };
    // Surface has none of the channel sliders: they take their neutral values.
    const Case cases[] = {
        {0, true, true, channelBrightness, brightness, windowHigh},
        {0, true, false, glm::vec4(1.0f), 1.0f, windowHigh},
        {0, false, true, glm::vec4(0.0f), brightness, glm::vec4(0.0f)},
        {0, false, false, glm::vec4(0.0f), 1.0f, glm::vec4(0.0f)},
        {1, true, true, glm::vec4(1.0f), 1.0f, glm::vec4(1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.render) + (c.rgb ? " rgb" : " grey") + (c.brightness ? " bright" : ""));
        m_schemes->ActivateRender(c.render, true);
        m_schemes->GetCurrentRender().EnableOption("COLORRGB", c.rgb, true);
        ASSERT_EQ(m_schemes->GetCurrentRender().IsOptionEnabled("COLORRGB"), c.rgb);
        ASSERT_NE(m_driver.RenderSlice(SliceAtHeight(0.0f), glm::mat4(1.0f), c.brightness), nullptr);
        EXPECT_EQ(slice.IsOptionEnabled("COLORRGB"), c.rgb);
        EXPECT_FLOAT_EQ(uniform("u_intensity", 1).x, c.intensity);
        if (c.rgb)
        {
            EXPECT_EQ(uniform("u_intensity_rgba", 4), c.intensityRgba);
            EXPECT_EQ(uniform("u_channelWindowsHigh", 4), c.windowsHigh);
        }
        else
        {
            EXPECT_FLOAT_EQ(uniform("u_contrast", 1).x, 1.5f);
            EXPECT_EQ(glm::vec2(uniform("u_threshold", 2)), threshold);
        }
    }
}

TEST_F(SliceRenderingTest, ARenderListWithoutTheSliceRenderDrawsNothingAndSaysSoOnce)
{
    RenderSchemes::SchemeRenders().resize(3);
    m_schemes = std::make_unique<RenderSchemes>();
    ASSERT_NO_FATAL_FAILURE(OpenBall());
    ZvTest::LogCapture log;
    EXPECT_EQ(m_driver.RenderSlice(SliceAtHeight(0.0f), glm::mat4(1.0f), false), nullptr);
    m_driver.EnableOrthogonalPatches(true);
    m_driver.SetOrthogonalPatches(glm::vec3(0.0f), glm::mat4(1.0f), 2.0f);
    m_driver.RenderOrthogonalPatches();
    EXPECT_TRUE(m_slices.commits.empty());
    const std::string text = log.Text();
    const std::string warning = "no slice render";
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << text;
}

TEST_F(SliceRenderingTest, TheSliceTargetTakesItsSizeAndRestoresTheState)
{
    FBO other;
    ASSERT_EQ(other.Init(40, 30, true, false, true, false), 0);
    FBO reading;
    ASSERT_EQ(reading.Init(8, 8, false, false, true, false), 0);
    m_renderer.SetDistortion(false);
    struct Case
    {
        glm::ivec2 requested;
        bool srgb;
        glm::ivec2 size;
    };
    // (0, 0) asks for the viewport's size; any other size is taken whole, with
    // at least one pixel each way.
    for (const Case& c : {Case{{0, 0}, true, {20, 10}}, Case{{640, 0}, false, {640, 1}}, Case{{64, 48}, true, {64, 48}}})
    {
        SCOPED_TRACE(c.requested.x);
        other.BindDraw();
        reading.BindRead();
        glViewport(3, 4, 20, 10);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_GREATER);
        glDisable(GL_DEPTH_TEST);
        if (c.srgb)
            glEnable(GL_FRAMEBUFFER_SRGB);
        else
            glDisable(GL_FRAMEBUFFER_SRGB);
        const GLState before = GLState::Now();

        m_renderer.BeginSliceTarget(TQ::Camera(), c.requested);
        EXPECT_EQ(m_renderer.GetTargetSize(), c.size);
        GLint drawing = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
        EXPECT_EQ(GLuint(drawing), m_renderer.GetVolumeTarget().GetID());
        EXPECT_FALSE(glIsEnabled(GL_FRAMEBUFFER_SRGB));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        m_renderer.EndSliceTarget();

        GLState after = GLState::Now();
        EXPECT_TRUE(after.depthTest);
        after.depthTest = before.depthTest;
        EXPECT_EQ(after.Text(), before.Text());
        EXPECT_EQ(GLuint(after.drawFramebuffer), other.GetID());
        EXPECT_EQ(GLuint(after.readFramebuffer), reading.GetID());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    m_renderer.SetDistortion(true);
}

TEST_F(SliceRenderingTest, ThePatchesAreTheThreeSectionsThroughTheirCentre)
{
    ASSERT_NO_FATAL_FAILURE(OpenBall());
    EXPECT_FALSE(m_driver.GetIsOrthogonalPatchesEnabled());
    m_driver.EnableOrthogonalPatches(true);
    EXPECT_TRUE(m_driver.GetIsOrthogonalPatchesEnabled());
    m_driver.SetOrthogonalPatches(glm::vec3(0.0f), glm::mat4(1.0f), 2.0f);
    m_driver.RenderOrthogonalPatches();

    // Near left, near right and far left of each square: the x-z, y-z and x-y planes.
    const std::vector<std::vector<glm::vec3>> corners = {
        {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}},
        {{0, -1, 1}, {0, 1, 1}, {0, -1, -1}},
        {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}},
    };
    ASSERT_EQ(m_slices.commits.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const FakeDataSliceRenderer::Commit& commit = m_slices.commits[i];
        ASSERT_EQ(commit.corners.size(), 3u);
        for (size_t k = 0; k < 3; ++k)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(commit.corners[k][axis], corners[i][k][axis], 1e-5f) << k;
        EXPECT_EQ(commit.values, std::vector<float>(3, 0.0f));
        EXPECT_EQ(commit.colours, std::vector<glm::ivec4>(3, glm::ivec4(0)));
        ASSERT_TRUE(commit.source);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(commit.source, m_slices.commits[j].source);
        // Every section through the ball's centre is its great disc.
        ExpectDisc(ReadTexture(*commit.source), kBallRadius);
    }
    // The host's own slice of the first square is the same picture.
    const glm::mat4 frame(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, -1, 0), glm::vec4(0, 0.02f, 0, 0),
                          glm::vec4(0, 0, 0, 1));
    FBO* own = m_driver.RenderSlice(glm::inverse(frame), glm::mat4(1.0f), false);
    ASSERT_NE(own, nullptr);
    const std::vector<uint8_t> patch = ReadTexture(*m_slices.commits[0].source);
    const std::vector<uint8_t> slice = ReadTexture(*own->GetTexture());
    int differing = 0;
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x)
            differing += Lit(patch, x, y) != Lit(slice, x, y) ? 1 : 0;
    EXPECT_LT(differing, kPicture * 4);

    // Moved off the centre along x, placed and turned: only the y-z section misses
    // the ball, and the corners follow the project's placement into the room.
    m_slices.commits.clear();
    m_placement->transform = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    m_driver.SetOrthogonalPatches(glm::vec3(0.8f, 0.0f, 0.0f), glm::mat4(1.0f), 2.0f);
    m_driver.RenderOrthogonalPatches();
    ASSERT_EQ(m_slices.commits.size(), 3u);
    EXPECT_GT(LitCount(ReadTexture(*m_slices.commits[0].source)), 1000);
    EXPECT_EQ(LitCount(ReadTexture(*m_slices.commits[1].source)), 0);
    EXPECT_GT(LitCount(ReadTexture(*m_slices.commits[2].source)), 1000);
    const glm::vec3 expected = glm::vec3(1, 2, 3) + 0.5f * (glm::vec3(0.8f, 0, 0) + glm::vec3(-1, 0, 1));
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(m_slices.commits[0].corners[0][axis], expected[axis], 1e-5f);
}

TEST_F(SliceRenderingTest, PatchesThatAreOffOrWithoutASizeTouchNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenBall());
    FBO other;
    ASSERT_EQ(other.Init(40, 30, true, false, true, false), 0);
    other.Bind();
    glViewport(1, 2, 30, 20);
    glEnable(GL_BLEND);
    glEnable(GL_FRAMEBUFFER_SRGB);
    const GLState before = GLState::Now();

    // Placed but off; then on again, which forgets the size until the next placing.
    m_driver.SetOrthogonalPatches(glm::vec3(0.0f), glm::mat4(1.0f), 2.0f);
    m_driver.RenderOrthogonalPatches();
    EXPECT_EQ(GLState::Now().Text(), before.Text());
    m_driver.EnableOrthogonalPatches(true);
    m_driver.RenderOrthogonalPatches();
    EXPECT_EQ(GLState::Now().Text(), before.Text());
    EXPECT_TRUE(m_slices.commits.empty());

    // While they are on, the eye's drawing pass draws nothing either.
    TQ::Camera eye;
    eye.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    eye.SetPosition(glm::vec3(0.0f, 0.0f, 4.0f));
    eye.LookAt(glm::vec3(0.0f));
    eye.SetPerspective(45.0f, 1.0f);
    eye.SetFrustum();
    m_driver.Draw(other.GetDepthTexture()->GetName(), false, &eye);
    EXPECT_EQ(GLState::Now().Text(), before.Text());
    glDisable(GL_BLEND);
    glDisable(GL_FRAMEBUFFER_SRGB);
}
} // namespace
