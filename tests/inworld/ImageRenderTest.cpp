#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractiveObject.h"

#include "support/GlmExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct FakeImageHost : IImageRenderHost
{
    bool IsHeadsetInUse() const override { return headset; }
    GeometryRenderer* GetGeometryRenderer() const override { return renderer; }

    bool headset = true;
    GeometryRenderer* renderer = nullptr;
};

std::shared_ptr<ImagePanel> MakePanel(int layer, const std::string& name)
{
    auto panel = std::make_shared<ImagePanel>();
    panel->SetLayer(layer);
    panel->SetName(name);
    panel->SetTexture(nullptr, glm::vec2(200.0f, 100.0f));
    return panel;
}

glm::vec3 VertexAt(const GeometryRenderer& renderer, size_t index)
{
    const GeometryVertex& v = renderer.GetVertices().at(index);
    return glm::vec3(v.x, v.y, v.z);
}

class ImageRenderTest : public ::testing::Test
{
protected:
    void SetUp() override { m_host.renderer = &m_renderer; }

    FakeImageHost m_host;
    GeometryRenderer m_renderer{0};
    ImageRender m_render{m_host};
};

TEST_F(ImageRenderTest, SwitchingLayersShowsOneAndNeverHidesTheCameraLayer)
{
    // Panels on layers 0, 0, 1, 2, each visible at first.
    const std::vector<std::shared_ptr<ImagePanel>> panels = {MakePanel(0, "a"), MakePanel(0, "b"),
                                                             MakePanel(1, "c"), MakePanel(2, "mirror")};
    for (const auto& panel : panels)
        m_render.AddPanel(panel);

    struct Step
    {
        int layer;
        bool on;
        std::vector<bool> visible;
        std::vector<int> active;
        int activeLayer;
    };
    const std::vector<Step> steps = {
        {3, false, {false, false, false, true}, {2}, 2},
        {0, true, {true, true, false, true}, {2, 0}, 0},
        {1, true, {false, false, true, true}, {2, 0, 1}, 0},
        {0, false, {false, false, true, true}, {2, 1}, 1},
        // A layer that is not on: nothing changes.
        {0, false, {false, false, true, true}, {2, 1}, 1},
        {1, false, {false, false, false, true}, {2}, 2},
        {0, true, {true, true, false, true}, {2, 0}, 0},
        {3, true, {false, false, false, true}, {2, 0}, 0},
    };
    for (size_t s = 0; s < steps.size(); ++s)
    {
        const Step& step = steps[s];
        m_render.SetLayerActive(step.layer, step.on);
        for (size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->IsVisible(), step.visible[i]) << "step " << s << " panel " << i;
        EXPECT_EQ(m_render.GetActiveLayers(), step.active) << "step " << s;
        EXPECT_EQ(m_render.GetActiveLayer(), step.activeLayer) << "step " << s;
    }

    // Layer 0 is on: its panels, and the camera's only when asked for.
    EXPECT_EQ(m_render.GetPanels(false).size(), 2u);
    ASSERT_EQ(m_render.GetPanels(true).size(), 3u);
    EXPECT_EQ(m_render.GetPanels(true)[2].second, panels[3]);
    EXPECT_EQ(m_render.GetPanelNames(), (std::vector<std::string>{"a", "b", "c", "mirror"}));
}

TEST_F(ImageRenderTest, APanelIsDrawnAtItsCornersWithAnOrangeFrameWhenSelected)
{
    auto panel = MakePanel(2, "p");
    glm::mat4 transform(1.0f);
    transform[0] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);  // width axis
    transform[1] = glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f); // normal
    transform[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);  // height axis
    transform[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    panel->SetTransform(transform);
    panel->SetPosition(glm::vec3(0.5f, 0.0f, 0.0f));
    panel->SetScale(2.0f);
    panel->SetSelected(true);
    panel->SetInteractive(true);
    m_render.AddPanel(panel);

    m_render.Update(0.0f);

    // 200 x 100 at scale 2: 0.2 wide, 0.1 high, its lower edge 0.2 down the height
    // axis, 0.1 out along the normal from (1.5, 2, 3).
    const glm::vec3 v0(1.4f, 1.9f, 2.8f), v1(1.4f, 2.1f, 2.8f), v2(1.4f, 1.9f, 2.9f), v3(1.4f, 2.1f, 2.9f);
    ASSERT_EQ(m_renderer.GetVertices().size(), 3u + 8u);
    ZvTest::ExpectNear(VertexAt(m_renderer, 0), v0);
    ZvTest::ExpectNear(VertexAt(m_renderer, 1), v1);
    ZvTest::ExpectNear(VertexAt(m_renderer, 2), v2);
    EXPECT_EQ(m_renderer.GetPlanes().size(), 3u); // one item per corner
    const glm::vec3 frame[8] = {v0, v1, v0, v2, v2, v3, v1, v3};
    for (size_t i = 0; i < 8; ++i)
    {
        ZvTest::ExpectNear(VertexAt(m_renderer, 3 + i), frame[i]);
        const GeometryVertex& v = m_renderer.GetVertices()[3 + i];
        EXPECT_EQ(glm::ivec3(v.r, v.g, v.b), glm::ivec3(255, 153, 5));
    }
    EXPECT_EQ(m_renderer.GetLineIndices().size(), 8u);

    // The grab box sits at the first corner, turned like the panel.
    const auto object = panel->GetInteractiveObject();
    ZvTest::ExpectNear(object->GetSize(), glm::vec3(0.1f, -0.03f, 0.1f));
    ZvTest::ExpectNear(object->GetPosition(), v0);
    glm::mat4 rotation = transform;
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    ZvTest::ExpectNear(object->GetRotation(), rotation);
    // Its height: 0.1 x scale x the picture's share of the longest side, downward.
    ZvTest::ExpectNear(panel->GetHeightVector(), glm::vec3(0.0f, 0.0f, -0.1f));
}

TEST_F(ImageRenderTest, NothingIsDrawnWithoutAHeadsetOrForHiddenInactiveOrShapelessPanels)
{
    auto shown = MakePanel(2, "shown");
    auto hidden = MakePanel(2, "hidden");
    hidden->SetVisible(false);
    auto inactive = MakePanel(0, "inactive");
    auto shapeless = MakePanel(2, "no size");
    shapeless->SetTexture(nullptr, glm::vec2(0.0f));
    for (const auto& panel : {shown, hidden, inactive, shapeless})
        m_render.AddPanel(panel);

    m_host.headset = false;
    m_render.Update(0.0f);
    EXPECT_TRUE(m_renderer.GetVertices().empty());

    m_host.headset = true;
    m_render.SetEnabled(false);
    m_render.Update(0.0f);
    EXPECT_TRUE(m_renderer.GetVertices().empty());

    m_render.SetEnabled(true);
    m_render.Update(0.0f);
    EXPECT_EQ(m_renderer.GetVertices().size(), 3u);
    EXPECT_EQ(m_renderer.GetPlanes().size(), 3u); // one item per corner
    EXPECT_TRUE(m_renderer.GetLineIndices().empty());
}

TEST_F(ImageRenderTest, RemovingAndSelectingFollowEntryOrder)
{
    auto a = MakePanel(0, "a"), b = MakePanel(0, "b"), c = MakePanel(1, "c");
    for (const auto& panel : {a, b, c, a})
        m_render.AddPanel(panel);
    m_render.RemovePanel(a);
    EXPECT_EQ(m_render.GetPanelNames(), (std::vector<std::string>{"b", "c", "a"}));

    struct Case
    {
        int index;
        std::vector<bool> selected;
    };
    // Starting from "b" selected each time.
    const std::vector<Case> cases = {
        {-1, {true, false, false}}, {0, {false, true, false}}, {1, {false, false, true}},
        {2, {false, false, false}}, // past the last entry: none
        {3, {true, false, false}},  // further: nothing changes
        {-5, {true, false, false}},
    };
    const std::vector<std::shared_ptr<ImagePanel>> order = {b, c, a};
    for (const Case& test : cases)
    {
        m_render.ClearSelection();
        b->SetSelected(true);
        m_render.SelectNext(test.index);
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i]->IsSelected(), test.selected[i]) << "index " << test.index << " entry " << i;
    }
    m_render.ClearHighlights();
    EXPECT_FALSE(b->IsSelected());
}

TEST(ImagePanelTest, VisibilityCarriesToTheGrabBoxAndAFreshPanelIsClickable)
{
    ImagePanel panel;
    EXPECT_TRUE(panel.IsClickable());
    EXPECT_EQ(panel.GetInteractiveObject(), nullptr);
    panel.SetInteractive(true);
    const auto object = panel.GetInteractiveObject();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsBox());
    EXPECT_EQ(object->GetSize(), glm::vec3(0.0f));
    panel.SetVisible(false);
    EXPECT_FALSE(object->m_enabled);
    panel.SetVisible(true);
    EXPECT_TRUE(object->m_enabled);
    panel.SetInteractive(false);
    EXPECT_EQ(panel.GetInteractiveObject(), nullptr);
}
} // namespace
