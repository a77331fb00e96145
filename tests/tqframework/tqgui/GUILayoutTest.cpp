#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// 200 x 200 pixels over a half height of 1: 0.01 GUI units per pixel.
GUILayoutContext Surface(float pointsPerPixel = 1.0f)
{
    return GUILayoutContext{1.0f, 1.0f, 200, 200, pointsPerPixel, pointsPerPixel};
}

struct Rect
{
    float l, t, r, b;
};

Rect LayOut(const std::vector<LayoutAnchor>& anchors, float pointsPerPixel = 1.0f)
{
    GUIElement root;
    auto* child = new GUIElement();
    for (const LayoutAnchor& a : anchors)
        child->AddLayoutAnchor(a.kind, a.mode, a.value);
    root.AddLayoutAnchor(LayoutAnchor::Left, 0, 0.0f);
    root.AddLayoutAnchor(LayoutAnchor::Right, 0, 0.0f);
    root.AddLayoutAnchor(LayoutAnchor::Top, 0, 0.0f);
    root.AddLayoutAnchor(LayoutAnchor::Bottom, 0, 0.0f);
    root.AddChild(child);
    root.UpdateLayout(Surface(pointsPerPixel), 0.016f, true);
    return {child->GetLeft(), child->GetTop(), child->GetRight(), child->GetBottom()};
}
} // namespace

TEST(GUILayout, AnchorsGiveTheSpecifiedRectangles)
{
    using A = LayoutAnchor;
    struct Case
    {
        const char* what;
        std::vector<LayoutAnchor> anchors;
        float pointsPerPixel;
        Rect expected;
    };
    const Case cases[] = {
        {"no anchors", {}, 1.0f, {0, 0, 0, 0}},
        {"size only sits top-left", {{A::Width, A::Abs, 0.4f}, {A::Height, A::Abs, 0.2f}}, 1.0f, {-1, 1, -0.6f, 0.8f}},
        {"abs left, rel width", {{A::Left, A::Abs, 0.1f}, {A::Width, A::Rel, 50.0f}}, 1.0f, {-0.9f, 0, 0.1f, 0}},
        {"later left wins", {{A::Left, A::Abs, 0.1f}, {A::Left, A::Abs, 0.5f}, {A::Width, A::Abs, 0.2f}}, 1.0f,
         {-0.5f, 0, -0.3f, 0}},
        {"width ignored when both edges known",
         {{A::Left, A::Abs, 0.1f}, {A::Right, A::Abs, 0.1f}, {A::Width, A::Abs, 0.2f}}, 1.0f, {-0.9f, 0, 0.9f, 0}},
        {"constAspect without horizontal anchors", {{A::Height, A::Abs, 1.0f}, {A::ConstAspect, A::Abs, 2.0f}}, 1.0f,
         {0, 1, 2, 0}},
        {"constAspect from the width", {{A::Top, A::Abs, 0.0f}, {A::Left, A::Abs, 0.0f}, {A::Width, A::Abs, 1.0f},
                                         {A::ConstAspect, A::Abs, 2.0f}},
         1.0f, {-1, 1, 0, 0.5f}},
        {"cleft centres", {{A::Width, A::Abs, 0.4f}, {A::CLeft, A::Rel, 50.0f}}, 1.0f, {-0.2f, 0, 0.2f, 0}},
        {"ctop centres", {{A::Height, A::Abs, 0.4f}, {A::CTop, A::Abs, 1.0f}}, 1.0f, {0, 0.2f, 0, -0.2f}},
        {"pt at 144 dpi", {{A::Left, A::Abs, 0.0f}, {A::Width, A::Pt, 72.0f}}, 0.5f, {-1, 0, 0.44f, 0}},
    };
    for (const Case& c : cases)
    {
        const Rect r = LayOut(c.anchors, c.pointsPerPixel);
        EXPECT_NEAR(r.l, c.expected.l, 1e-5f) << c.what;
        EXPECT_NEAR(r.t, c.expected.t, 1e-5f) << c.what;
        EXPECT_NEAR(r.r, c.expected.r, 1e-5f) << c.what;
        EXPECT_NEAR(r.b, c.expected.b, 1e-5f) << c.what;
    }
}

TEST(GUILayout, TreeOperations)
{
    GUIElement root;
    root.SetName("panel");
    auto* a = new GUIElement();
    a->SetName("a");
    auto* inner = new GUIElement();
    inner->SetName("panel");
    a->AddChild(inner);
    root.AddChild(a);
    EXPECT_EQ(root.FindChild("panel"), &root) << "the element itself comes first";
    EXPECT_EQ(a->FindChild("panel"), inner);
    EXPECT_FALSE(inner->IsRoot());

    a->AddLayoutAnchor(LayoutAnchor::Left, 0, 1.0f);
    a->SetLayoutAnchor(LayoutAnchor::Width, 0, 2.0f);
    ASSERT_EQ(a->GetLayoutAnchors().size(), 1u) << "setting a missing kind adds nothing";

    std::unique_ptr<GUIElement> copy(root.CloneTree());
    ASSERT_EQ(copy->GetChildCount(), 1u);
    EXPECT_NE(copy->GetChild(0), a);
    EXPECT_EQ(copy->GetChild(0)->GetChild(0)->GetName(), "panel");

    std::unique_ptr<GUIElement> removed(root.RemoveChildByName("panel"));
    EXPECT_EQ(removed.get(), inner);
    EXPECT_EQ(a->GetChildCount(), 0u);
    EXPECT_EQ(root.RemoveChild(inner), nullptr);
}

TEST(GUILayout, HitTestIsStrictAndClipped)
{
    GUIElement root;
    auto* child = new GUIElement();
    child->AddLayoutAnchor(LayoutAnchor::Left, 0, 0.0f);
    child->AddLayoutAnchor(LayoutAnchor::Width, 0, 1.0f);
    child->AddLayoutAnchor(LayoutAnchor::Top, 0, 0.0f);
    child->AddLayoutAnchor(LayoutAnchor::Height, 0, 1.0f);
    root.AddChild(child);
    root.AddLayoutAnchor(LayoutAnchor::Left, 0, 0.0f);
    root.AddLayoutAnchor(LayoutAnchor::Right, 0, 0.0f);
    root.AddLayoutAnchor(LayoutAnchor::Top, 0, 0.0f);
    root.AddLayoutAnchor(LayoutAnchor::Bottom, 0, 0.0f);
    root.UpdateLayout(Surface(), 0.0f, true);
    EXPECT_TRUE(child->IsPointOver(-0.5f, 0.5f));
    EXPECT_FALSE(child->IsPointOver(0.0f, 0.5f)) << "the edge is outside";
    child->SetClipRect({-1.0f, 1.0f}, {-0.6f, -1.0f});
    EXPECT_FALSE(child->IsPointOver(-0.5f, 0.5f));
    EXPECT_TRUE(child->IsPointOver(-0.7f, 0.5f));
}
