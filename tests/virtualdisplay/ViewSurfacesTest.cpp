#include "virtualdisplay/DisplayFixture.h"

#include "menustates/MenuStateMachine.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/MeshBuffers.h"
#include "virtualdisplay/PanelGrid.h"
#include "virtualdisplay/ViewSizes.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using namespace VirtualDisplayViews;
using ZvTest::DisplayTest;

// The targets of the views with Core's arguments (radius 1.175 m, half-height 0.4 m,
// half-angle 0.5).
TEST_F(DisplayTest, ViewTargetsAreSizedFromThePanel)
{
    const struct
    {
        int view;
        glm::ivec2 pixels;
    } cases[] = {
        {0, {1503, 1024}}, {1, {919, 306}},  {2, {601, 204}},   {3, {601, 204}}, {4, {760, 1295}},
        {5, {760, 1295}},  {6, {1352, 204}}, {7, {976, 447}},   {8, {989, 1295}}, {9, {175, 50}},
        {10, {400, 400}},  {11, {400, 400}}, {12, {0, 0}},      {13, {0, 0}},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(m_display->GetFrameBuffer(c.view), nullptr) << c.view;
        EXPECT_EQ(m_display->GetFrameBuffer(c.view)->GetSize(), c.pixels) << "view " << c.view;
    }
    EXPECT_EQ(m_display->GetFrameBuffer(14), nullptr);
    EXPECT_EQ(m_display->GetFrameBuffer(-1), nullptr);
    EXPECT_EQ(m_display->GetDPI(), glm::ivec2(72, 72));
}

TEST_F(DisplayTest, PromptHeightAndWristScaleResizeTheirTargets)
{
    const float aspectBefore = m_display->GetViewAspect(kPrompt);
    m_display->SetPromptHeight(0.3f);
    // Same width, taller.
    EXPECT_EQ(m_display->GetFrameBuffer(kPrompt)->GetSize(), glm::ivec2(976, 767));
    EXPECT_FLOAT_EQ(m_display->GetViewAspect(kPrompt), 0.65f * 1.175f * 0.5f / 0.3f);
    EXPECT_LT(m_display->GetViewAspect(kPrompt), aspectBefore);

    m_display->ChangeWristMenuWidthHeight(2.0f);
    EXPECT_EQ(m_display->GetFrameBuffer(kWrist)->GetSize(), glm::ivec2(350, 50));
    EXPECT_FLOAT_EQ(m_display->GetViewAspect(kWrist), 7.0f);
    EXPECT_FLOAT_EQ(m_display->GetWristAngle(), 0.667f * 2.0f);

    // Sizes that leave no surface change nothing.
    m_display->SetPromptHeight(0.0f);
    m_display->SetPromptHeight(-1.0f);
    m_display->ChangeWristMenuWidthHeight(0.0f);
    EXPECT_EQ(m_display->GetFrameBuffer(kPrompt)->GetSize(), glm::ivec2(976, 767));
    EXPECT_EQ(m_display->GetFrameBuffer(kWrist)->GetSize(), glm::ivec2(350, 50));
    EXPECT_FLOAT_EQ(m_display->GetPromptHeight(), 0.3f);
}

TEST_F(DisplayTest, SurfaceAndProjectionFollowTheTarget)
{
    const GUILayoutContext surface = m_display->GetSurface(kMainScreen);
    EXPECT_EQ(surface.widthPixels, 1503);
    EXPECT_EQ(surface.heightPixels, 1024);
    EXPECT_FLOAT_EQ(surface.aspect, 1503.0f / 1024.0f);
    EXPECT_FLOAT_EQ(surface.halfHeight, 1.0f);
    EXPECT_FLOAT_EQ(surface.pointsPerPixelX, 1.0f);
    EXPECT_FLOAT_EQ(m_display->GetProjectionMatrix(kMainScreen)[0][0], 1024.0f / 1503.0f);
    EXPECT_FLOAT_EQ(m_display->GetProjectionMatrix(kMainScreen)[1][1], 1.0f);
    EXPECT_EQ(m_display->GetProjectionMatrix(14), glm::mat4(1.0f));
}

// Bind makes the view's target current at its size, cleared; UnBind gives back the
// caller's target.
TEST_F(DisplayTest, BindDrawsIntoTheViewAndUnBindRestoresTheCallersTarget)
{
    FBO outer;
    ASSERT_EQ(outer.Init(8, 8, false, true, true, false), 0);
    outer.Bind();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);

    m_display->Bind(kToolMenuRight);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), m_display->GetFrameBuffer(kToolMenuRight)->GetID());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 760);
    EXPECT_EQ(viewport[3], 1295);
    EXPECT_EQ(ReadPixel(10, 10), 0u); // transparent
    m_display->UnBind();

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), outer.GetID());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    outer.Unbind();

    // Ids that are no rendered view bind nothing.
    for (int view : {-1, 12, 14})
    {
        m_display->Bind(view);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << view;
        m_display->UnBind();
    }
}

// The laser dot is 10 by 10 pixels with one corner at the cursor, and only a
// controller whose dot shows on the view draws one.
TEST_F(DisplayTest, LaserDotsAreDrawnAtTheCursor)
{
    ASSERT_TRUE(Hit(Toward(kMainScreen)).IsHit()); // controller 0's cursor at the centre
    m_display->Bind(kMainScreen);
    m_display->DrawCursor(kMainScreen);
    // The centre of the target is pixel (751.5, 512): the dot spans x 751.5..761.5 and y 512..522.
    const uint32_t inside = ReadPixel(756, 517);
    EXPECT_GT(inside & 0xFF, 200u) << std::hex << inside;
    EXPECT_GT(inside >> 24, 200u) << std::hex << inside;
    EXPECT_EQ(ReadPixel(746, 517), 0u);
    EXPECT_EQ(ReadPixel(756, 507), 0u);
    EXPECT_EQ(ReadPixel(766, 517), 0u);
    m_display->UnBind();

    m_display->HideCursor(0);
    m_display->Bind(kMainScreen);
    m_display->DrawCursor(kMainScreen);
    EXPECT_EQ(ReadPixel(756, 517), 0u);
    m_display->UnBind();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST(PanelGrid, VerticesInRowOrderAndTwoTrianglesPerCell)
{
    const struct
    {
        int columns, rows;
        std::vector<glm::vec2> vertices;
        std::vector<uint32_t> indices;
    } cases[] = {
        {2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 1, 2, 1, 3, 2}},
        {3, 2, {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}}, {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4}},
        {1, 2, {}, {}},
        {2, 0, {}, {}},
        {-3, 2, {}, {}},
        {PanelGrid::kMaxSide + 1, 2, {}, {}},
    };
    for (const auto& c : cases)
    {
        const PanelGrid grid = PanelGrid::Make(c.columns, c.rows);
        EXPECT_EQ(grid.vertices, c.vertices) << c.columns << " x " << c.rows;
        EXPECT_EQ(grid.indices, c.indices) << c.columns << " x " << c.rows;
    }
}

TEST_F(DisplayTest, ThePanelMeshIsUploadedOnce)
{
    const MeshBuffers* mesh = m_display->GetPanelMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->indexCount, 6);
    EXPECT_EQ(mesh->vertexCount, 4);
    std::vector<uint32_t> indices(6);
    mesh->ReadIndices(indices.data(), 6);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
}

// One table of views and channels, read by the display and the menus alike.
TEST(VirtualDisplayViews, ChannelsOfTheViewsAreTheMenusChannels)
{
    const std::array<int, 10> expected{1, 2, 256, 512, 8, 16, 2048, 128, 1024, 32};
    for (int view = 0; view < 10; ++view)
        EXPECT_EQ(VirtualDisplay::GetMask(view), expected[static_cast<size_t>(view)]) << view;
    for (int view : {10, 11, 12, 13, 14, -1, 1000})
        EXPECT_EQ(VirtualDisplay::GetMask(view), 0) << view;

    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kMenuView), int(MenuStateMachine::kMenuStateChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kNavigationBarView),
              int(MenuStateMachine::kNavigationBarChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kToolbarRightView), int(MenuStateMachine::kToolbarRightChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kToolbarLeftView), int(MenuStateMachine::kToolbarLeftChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kToolmenuRightView),
              int(MenuStateMachine::kToolmenuRightChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kToolmenuLeftView), int(MenuStateMachine::kToolmenuLeftChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kViewerPodiumView),
              int(MenuStateMachine::kViewerPodiumChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kPromptView), int(MenuStateMachine::kPromptChannel));
    EXPECT_EQ(VirtualDisplay::GetMask(MenuStateMachine::kToolListView), int(MenuStateMachine::kToolListChannel));
}
} // namespace
