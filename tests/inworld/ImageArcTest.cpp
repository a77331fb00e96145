#include "inworld/ImageArc.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"

#include "interactiveobject/InteractiveObject.h"

#include "support/GlmExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct NoHeadsetHost : IImageRenderHost
{
    bool IsHeadsetInUse() const override { return false; }
    GeometryRenderer* GetGeometryRenderer() const override { return nullptr; }
};

// With the identity frame at the origin the arc turns about (0, -0.6, 0.1).
const glm::vec3 kCentre(0.0f, -0.6f, 0.1f);

glm::vec3 HandAt(float degrees)
{
    const float radians = glm::radians(degrees);
    return kCentre + 0.5f * glm::vec3(std::cos(radians), std::sin(radians), 0.3f);
}

class ImageArcTest : public ::testing::Test
{
protected:
    std::vector<std::shared_ptr<ImagePanel>> AddPanels(int layer, int count)
    {
        std::vector<std::shared_ptr<ImagePanel>> panels;
        for (int i = 0; i < count; ++i)
        {
            auto panel = std::make_shared<ImagePanel>();
            panel->SetLayer(layer);
            panel->SetInteractive(true);
            m_render.AddPanel(panel);
            panels.push_back(panel);
        }
        return panels;
    }

    void Show(int layer)
    {
        m_render.SetLayerActive(layer, true);
        m_arc.SetEnabled(true);
    }

    // Grabs the panel with the first hand at the given angle about the centre.
    void Grab(ImagePanel& panel, float degrees)
    {
        panel.GetInteractiveObject()->m_grabbed = true;
        m_arc.SetGrabHand(0);
        m_arc.SetFirstHandPosition(HandAt(degrees));
        m_arc.BeginGrab(HandAt(degrees));
    }

    // Moves the grabbing hand and runs one frame.
    void SwingTo(float degrees)
    {
        m_arc.SetFirstHandPosition(HandAt(degrees));
        m_arc.Update(0.016f);
    }

    // Small steps, as a hand moves from frame to frame.
    void SwingThrough(float from, float to)
    {
        const float step = to > from ? 5.0f : -5.0f;
        for (float hand = from + step; step > 0.0f ? hand <= to : hand >= to; hand += step)
            SwingTo(hand);
    }

    std::vector<float> FirstAngles(size_t count) const
    {
        const std::vector<float>& angles = m_arc.GetSlotAngles();
        return std::vector<float>(angles.begin(), angles.begin() + long(count));
    }

    NoHeadsetHost m_host;
    ImageRender m_render{m_host};
    ImageArc m_arc{m_render};
};

void ExpectAngles(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << "slot " << i;
}

TEST_F(ImageArcTest, ThreePanelsTakeThreeSlotsAndRespaceOnceTheLastFallsBelowThirty)
{
    const auto panels = AddPanels(0, 3);
    Show(0);
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetSlotCount(), 3);
    ExpectAngles(FirstAngles(3), {130.0f, 110.0f, 90.0f});

    // The slots sit on the arc's radius at their angles, facing its centre.
    ZvTest::ExpectNear(panels[2]->GetPosition(), kCentre + 0.6f * glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(panels[2]->GetTransform()[3][3], 1.0f);

    // Swinging backward 30 degrees a frame: three slots turn each frame until the
    // third falls below 30.
    Grab(*panels[1], 90.0f);
    for (float hand : {60.0f, 30.0f, 0.0f})
        SwingTo(hand);
    EXPECT_LT(m_arc.GetSlotAngles()[2], 30.0f);
    SwingTo(0.0f);
    ExpectAngles(FirstAngles(3), {70.0f, 50.0f, 30.0f});
    EXPECT_EQ(m_arc.GetFirstIndex(0), 0);
}

TEST_F(ImageArcTest, ScrollingForwardShiftsTheWindowThenClampsAtTheEnd)
{
    const auto panels = AddPanels(0, 6);
    Show(0);
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetSlotCount(), 5);

    // Forward past 150: the window moves on by one panel.
    Grab(*panels[0], 90.0f);
    SwingThrough(90.0f, 115.0f);
    EXPECT_GT(m_arc.GetSlotAngles()[0], 150.0f);
    panels[0]->GetInteractiveObject()->m_grabbed = false;
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetFirstIndex(0), 1);
    EXPECT_FALSE(panels[0]->IsVisible());
    EXPECT_TRUE(panels[5]->IsVisible());
    ExpectAngles(m_arc.GetSlotAngles(), {130.0f, 110.0f, 90.0f, 70.0f, 50.0f});

    // At the end of the list the first angle stops at 150.
    Grab(*panels[1], 90.0f);
    SwingThrough(90.0f, 115.0f);
    panels[1]->GetInteractiveObject()->m_grabbed = false;
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetFirstIndex(0), 1);
    EXPECT_EQ(m_arc.GetSlotAngles()[0], 150.0f);

    // Backward below 130: the window moves back and 150 comes in front.
    Grab(*panels[1], 90.0f);
    SwingThrough(90.0f, 65.0f);
    panels[1]->GetInteractiveObject()->m_grabbed = false;
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetFirstIndex(0), 0);
    EXPECT_EQ(m_arc.GetSlotAngles()[0], 150.0f);
    EXPECT_NEAR(m_arc.GetSlotAngles()[1], 125.0f, 1e-3f);
    EXPECT_TRUE(panels[0]->IsVisible());
    EXPECT_FALSE(panels[5]->IsVisible());
}

TEST_F(ImageArcTest, ScrollingBackwardAtTheStartShiftsNothing)
{
    const auto panels = AddPanels(0, 6);
    Show(0);
    m_arc.Update(0.0f);
    Grab(*panels[0], 90.0f);
    SwingTo(80.0f);
    panels[0]->GetInteractiveObject()->m_grabbed = false;
    const std::vector<float> before = m_arc.GetSlotAngles();
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetFirstIndex(0), 0);
    ExpectAngles(m_arc.GetSlotAngles(), before);
    EXPECT_NEAR(before[0], 120.0f, 1e-3f);
}

TEST_F(ImageArcTest, ATapStaysClickableAndASwingOfFiveDegreesDoesNot)
{
    const auto panels = AddPanels(0, 5);
    Show(0);
    m_arc.Update(0.0f);
    Grab(*panels[2], 90.0f);

    // The scroll counts once per slot moved: five slots turn 1.2 degrees each.
    struct Step
    {
        float hand;
        bool clickable;
    };
    const std::vector<Step> steps = {{90.0f, true}, {90.5f, true}, {91.2f, false}, {90.0f, true}};
    for (const Step& step : steps)
    {
        SwingTo(step.hand);
        EXPECT_EQ(panels[2]->IsClickable(), step.clickable) << "hand at " << step.hand;
    }
    // While dragged the grab box follows the slot and keeps a pure rotation.
    const auto object = panels[2]->GetInteractiveObject();
    ZvTest::ExpectNear(object->GetPosition(), panels[2]->GetPosition());
    EXPECT_EQ(object->m_rotation[3], glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(ImageArcTest, EachLayerKeepsItsOwnFirstIndex)
{
    const auto first = AddPanels(0, 6);
    AddPanels(1, 6);
    Show(0);
    m_arc.Update(0.0f);
    Grab(*first[0], 90.0f);
    SwingThrough(90.0f, 115.0f);
    first[0]->GetInteractiveObject()->m_grabbed = false;
    m_arc.Update(0.0f);
    ASSERT_EQ(m_arc.GetFirstIndex(0), 1);

    m_render.SetLayerActive(0, false);
    m_render.SetLayerActive(1, true);
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetFirstIndex(1), 0);

    m_render.SetLayerActive(1, false);
    m_render.SetLayerActive(0, true);
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetFirstIndex(0), 1);
    EXPECT_FALSE(first[0]->IsVisible());
}

TEST_F(ImageArcTest, ADisabledOrEmptyArcHidesAllButTheCameraLayer)
{
    const auto panels = AddPanels(0, 3);
    const auto mirror = AddPanels(2, 1);
    m_render.SetLayerActive(0, true);
    m_arc.SetSlotCount(3);
    m_arc.Update(0.0f);
    for (const auto& panel : panels)
        EXPECT_FALSE(panel->IsVisible());
    EXPECT_TRUE(mirror[0]->IsVisible());
    ExpectAngles(m_arc.GetSlotAngles(), {130.0f, 110.0f, 90.0f, 70.0f, 50.0f});

    // A hand on the arc's axis gives no swing rather than a broken angle.
    Show(0);
    m_arc.Update(0.0f);
    panels[0]->GetInteractiveObject()->m_grabbed = true;
    m_arc.BeginGrab(kCentre);
    m_arc.SetFirstHandPosition(kCentre);
    m_arc.Update(0.0f);
    for (float angle : m_arc.GetSlotAngles())
        EXPECT_TRUE(std::isfinite(angle));
}
TEST_F(ImageArcTest, PanelsRemovedOrMoreSlotsThanTheDefaultsKeepTheWindowInRange)
{
    const auto panels = AddPanels(0, 6);
    Show(0);
    m_arc.Update(0.0f);
    Grab(*panels[0], 90.0f);
    SwingThrough(90.0f, 115.0f);
    panels[0]->GetInteractiveObject()->m_grabbed = false;
    m_arc.Update(0.0f);
    ASSERT_EQ(m_arc.GetFirstIndex(0), 1);

    // Three panels left: the window starts at the first again.
    for (int i = 3; i < 6; ++i)
        m_render.RemovePanel(panels[size_t(i)]);
    m_arc.Update(0.0f);
    EXPECT_EQ(m_arc.GetSlotCount(), 3);
    EXPECT_EQ(m_arc.GetFirstIndex(0), 0);

    // Seven slots for eight panels: twenty degrees apart from 150 down to 30.
    AddPanels(0, 5);
    m_render.SetLayerActive(0, true);
    m_arc.SetSlotCount(7);
    m_arc.ResetSlots();
    m_arc.Update(0.0f);
    ASSERT_GE(m_arc.GetSlotAngles().size(), 7u);
    ExpectAngles(FirstAngles(7), {150.0f, 130.0f, 110.0f, 90.0f, 70.0f, 50.0f, 30.0f});
}
} // namespace
