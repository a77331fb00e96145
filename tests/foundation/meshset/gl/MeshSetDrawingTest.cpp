#include "../MeshSetFixture.h"

#include "configsettings/ConfigManager.h"
#include "support/gl/BuiltResourceArchive.h"
#include "support/gl/GLTest.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>

using ZvTest::Rgba;

namespace
{
// Within a step of rounding and blending per channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

class MeshSetDrawingTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(ZvTest::AddBuiltResourceArchive()) << "data.tq is missing from the build folder";
        ShaderCache::GetInstance().SetFolder("shaders/");
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        for (const char* name : {"renderMeshBackFaces", "colorMeshesByLabel"})
            ConfigManager::SetBoolVariable(name, false);
        for (const char* name : {"meshTexLuminanceOn", "shinySurfaces", "useHighestMeshTagOpacity"})
            ConfigManager::SetBoolVariable(name, true);
        ConfigManager::SetFloatVariable("surfaceCutOffset", 0.0f);
        set = std::make_unique<MeshSet>(&host, false, true);
        // Looking down -z from z = 10 at a 4 x 4 window around the origin.
        camera.SetMatrices(glm::lookAt(glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)),
                           glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, 0.1f, 20.0f));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override
    {
        set.reset();
        glUseProgram(0);
        glDisable(GL_CULL_FACE);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        GLTest::TearDown();
    }

    std::shared_ptr<SurfaceMesh> Add(const std::string& name, const glm::vec3& centre, const glm::vec3& colour,
                                     float opacity, float half = 1.0f)
    {
        auto mesh = ZvTest::Square(name, centre, half);
        mesh->Upload(true);
        host.store->SetNewMeshColour(name, colour * 255.0f);
        set->AddMesh(mesh);
        set->OnMeshLoaded(name, false);
        mesh->SetOpacity(opacity);
        return mesh;
    }

    void Draw()
    {
        set->Update(nullptr, glm::vec3(0.0f, 0.0f, 10.0f), 0.0f);
        set->DrawHighlighted(&camera);
        set->Render(&camera);
        glFinish();
    }

    static constexpr int kCentre = kWindowSize / 2;
    ZvTest::FakeMeshSetHost host;
    std::unique_ptr<MeshSet> set;
    TQ::Camera camera;
};
} // namespace

TEST_F(MeshSetDrawingTest, AnOpaqueAndATranslucentMeshBlendInDrawOrder)
{
    // Added front first: the draw order still puts the opaque one first.
    auto green = Add("green", glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f), 1.0f);
    Add("red", glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
    // Once every name has loaded the store's opacities apply; this one is set after.
    green->SetOpacity(0.5f);
    Draw();
    EXPECT_TRUE(Near(ReadPixel(kCentre, kCentre), Rgba(128, 128, 0)));
    EXPECT_EQ(set->GetMeshes().front()->GetName(), "red");
    EXPECT_TRUE(Near(ReadPixel(2, 2), Rgba(0, 0, 0)));
}

TEST_F(MeshSetDrawingTest, BackFacesShowOnlyWhenAsked)
{
    auto turned = Add("turned", glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
    turned->SetTransform(glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    Draw();
    EXPECT_TRUE(Near(ReadPixel(kCentre, kCentre), Rgba(0, 0, 0)));

    ConfigManager::SetBoolVariable("renderMeshBackFaces", true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw();
    EXPECT_TRUE(Near(ReadPixel(kCentre, kCentre), Rgba(255, 0, 0)));
}

TEST_F(MeshSetDrawingTest, ACutPlaneRemovesHalfAMesh)
{
    Add("red", glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
    // Keeps x >= 0 of the project's space.
    ASSERT_TRUE(set->SetCutPlane(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), 0));
    set->SetCutPlaneCount(1);
    Draw();
    EXPECT_TRUE(Near(ReadPixel(kCentre + 16, kCentre), Rgba(255, 0, 0)));
    EXPECT_TRUE(Near(ReadPixel(kCentre - 16, kCentre), Rgba(0, 0, 0)));
}

TEST_F(MeshSetDrawingTest, AMeshOutsideTheViewCostsNoDrawCall)
{
    Add("inside", glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
    Add("outside", glm::vec3(50.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 1.0f);
    Draw();
    EXPECT_EQ(set->GetLastDrawCount(), 1);
}

// Showing every mesh again also reaches the hidden meshes that are out of view at that draw.
TEST_F(MeshSetDrawingTest, ShowingAllMeshesReachesMeshesOutOfView)
{
    auto inside = Add("inside", glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
    auto outside = Add("outside", glm::vec3(50.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 1.0f);
    inside->SetVisible(false);
    outside->SetVisible(false);
    set->RequestShowAllMeshes();
    Draw();
    EXPECT_TRUE(inside->IsVisible());
    EXPECT_TRUE(outside->IsVisible());
    EXPECT_FALSE(set->IsShowAllRequested());
    EXPECT_TRUE(Near(ReadPixel(kCentre, kCentre), Rgba(255, 0, 0)));
}

TEST_F(MeshSetDrawingTest, ASelectedMeshIsHighlightedAndAnUnselectedOneIsNot)
{
    // The highlight pass ignores the depth already drawn.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    auto selected = Add("selected", glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f, 0.5f);
    selected->SetSelected(true);
    set->Update(nullptr, glm::vec3(0.0f, 0.0f, 10.0f), 0.0f);
    set->DrawHighlighted(&camera);
    glFinish();
    const uint32_t glow = ReadPixel(kCentre, kCentre);
    EXPECT_FALSE(Near(glow, Rgba(0, 0, 0), 20)) << "the highlight is drawn";

    selected->SetSelected(false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    set->DrawHighlighted(&camera);
    glFinish();
    EXPECT_TRUE(Near(ReadPixel(kCentre, kCentre), Rgba(0, 0, 0)));
}


// The rim of a selected surface lies behind everything else (the highlight pass sets it
// to the far depth), so a translucent surface in front lets it show through. The
// selected square is tiny in its own units and scaled up by its transform, so the rim,
// pushed out along its outward-leaning corner normals, is several pixels wide.
TEST_F(MeshSetDrawingTest, ASelectedMeshsRimShowsThroughATranslucentNearerMesh)
{
    const float half = 0.02f;
    ZvTest::Grid grid(2, 2, 4, -half, half, -half, half);
    for (size_t v = 0; v < size_t(grid.VertexCount()); ++v)
    {
        const glm::vec3 p = grid.Position(v);
        grid.vertices[v * 4 + 3] = ZvTest::Word(p.x < 0.0f ? -80 : 80, p.y < 0.0f ? -80 : 80, 50, 0);
    }
    auto selected = std::make_shared<SurfaceMesh>(
        ZvTest::MakeRecord(grid.vertices, 4, grid.indices, 4, glm::vec3(-half, -half, 0.0f), glm::vec3(half, half, 0.0f)),
        "selected", nullptr);
    selected->Upload(true);
    host.store->SetNewMeshColour("selected", glm::vec3(0.0f, 0.0f, 255.0f));
    set->AddMesh(selected);
    set->OnMeshLoaded("selected", false);
    selected->SetOpacity(1.0f);
    // 0.04 units across, shown 1 unit across (32 pixels); the rim is 0.01 x 25 units wide.
    selected->SetTransform(glm::scale(glm::mat4(1.0f), glm::vec3(25.0f)));
    Add("front", glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f), 0.5f);

    // Just outside the selected square's silhouette, under the translucent front square.
    const int rim = kCentre + 19;
    Draw();
    const uint32_t plain = ReadPixel(rim, kCentre);
    EXPECT_LT(int(plain & 0xFFu), 10) << std::hex << plain << ": no highlight without a selection";

    selected->SetSelected(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw();
    const uint32_t lit = ReadPixel(rim, kCentre);
    EXPECT_GT(int(lit & 0xFFu), 60) << std::hex << lit << ": the orange rim shows through the green square";
    EXPECT_GT(int((lit >> 8) & 0xFFu), 60) << std::hex << lit;
    // Inside the silhouette the surface itself is drawn, not the glow.
    const uint32_t inside = ReadPixel(kCentre, kCentre);
    EXPECT_GT(int((inside >> 16) & 0xFFu), 60) << std::hex << inside;
}
