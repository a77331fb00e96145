#include "tqframework/tqgui/GUIButton.h"
#include "tqframework/tqgui/GUIScrollWindow.h"

#include "GUITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZvTest;

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// A vertical window over the top half of the surface (y from 1 to 0, h = 0.5) at
// 0.01 GUI units per point, with a button near the content's top.
struct ScrollFixture
{
    explicit ScrollFixture(float lengthPoints)
    {
        FillParent(root);
        window = new GUIScrollWindow();
        Place(*window, 0.0f, 0.0f, 2.0f, 1.0f);
        window->SetScrollingLength(lengthPoints);
        button = new GUIButton();
        button->SetAction("row");
        Place(*button, 0.2f, 0.2f, 1.0f, 0.5f);
        window->AddChild(button);
        root.AddChild(window);
        Frame(0.0f);
        root.RegisterEvents(&manager, 1);
    }
    void Frame(float dt = kFrame) { root.UpdateLayout(GUISurface(), dt, true); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    TQ::EventManager manager;
    GUIEventLog log{manager};
    GUIElement root;
    GUIScrollWindow* window = nullptr;
    GUIButton* button = nullptr;
};
} // namespace

TEST(GUIScrollWindow, ShortContentStaysAtTheStart)
{
    ScrollFixture f(50.0f);
    f.window->SetOffset(0.3f);
    f.Frame();
    EXPECT_FLOAT_EQ(f.window->GetOffset(), 0.0f);
    // A drag cannot move it for longer than a frame either.
    Move(f.manager, 0.0f, 0.5f);
    Button(f.manager, true);
    f.Frame();
    Move(f.manager, 0.0f, 0.8f);
    f.Frame();
    EXPECT_FLOAT_EQ(f.window->GetOffset(), 0.0f);
}

TEST(GUIScrollWindow, DragThresholdDecidesBetweenClickAndScroll)
{
    {
        ScrollFixture f(300.0f);
        Move(f.manager, 0.0f, 0.5f);
        Button(f.manager, true);
        f.Frame();
        Move(f.manager, 0.0f, 0.54f); // 0.04 < 0.1 * h
        f.Frame();
        EXPECT_FLOAT_EQ(f.window->GetOffset(), 0.0f);
        Button(f.manager, false);
        ASSERT_EQ(f.log.actions.size(), 1u) << "a small drag still clicks the button";
        EXPECT_EQ(f.log.actions[0].action, "row");
    }
    {
        ScrollFixture f(300.0f);
        Move(f.manager, 0.0f, 0.5f);
        Button(f.manager, true);
        f.Frame();
        Move(f.manager, 0.0f, 0.54f);
        f.Frame();
        Move(f.manager, 0.0f, 0.6f); // 0.1 from the press: the drag starts
        EXPECT_NEAR(f.window->GetOffset(), 0.06f, 1e-5f) << "the offset follows the last move";
        EXPECT_TRUE(f.window->IsHeld());
        // Two moves without a frame between them change nothing.
        Move(f.manager, 0.0f, 0.7f);
        EXPECT_NEAR(f.window->GetOffset(), 0.06f, 1e-5f);
        EXPECT_TRUE(std::isfinite(f.window->GetVelocity()));
        Button(f.manager, false);
        EXPECT_TRUE(f.log.actions.empty()) << "a drag never clicks a button inside";
        f.Frame();
        EXPECT_FALSE(f.window->IsHeld());
        EXPECT_GT(f.window->GetOffset(), 0.06f) << "the fling keeps moving";
    }
}

TEST(GUIScrollWindow, SpringsSettle)
{
    struct Case
    {
        const char* what;
        float snapPoints; // 0: none
        float start;
        float low, high; // where it comes to rest
    };
    // L = 3 units, h = 0.5; a snap of 25 points is 0.25 units and leaves m = 0.25.
    // Without snapping the spring only pulls the strip back into range, where it coasts
    // to a stop under friction.
    const Case cases[] = {
        {"before the start", 0.0f, -0.5f, 0.0f, 0.1f},
        {"beyond the end", 0.0f, 3.5f, 2.9f, 3.0f},
        {"between snap points", 25.0f, 1.1f, 0.998f, 1.002f},
        {"just past a snap point", 25.0f, 1.2f, 1.248f, 1.252f},
        {"beyond the end with snapping", 25.0f, 3.2f, 2.748f, 2.752f},
    };
    for (const Case& c : cases)
    {
        ScrollFixture f(300.0f);
        if (c.snapPoints > 0.0f)
            f.window->SetSnapInterval(c.snapPoints);
        f.window->SetOffset(c.start);
        f.Frames(600);
        EXPECT_GE(f.window->GetOffset(), c.low) << c.what;
        EXPECT_LE(f.window->GetOffset(), c.high) << c.what;
        EXPECT_NEAR(f.window->GetVelocity(), 0.0f, 1e-2f) << c.what;
    }
    // Without a snap interval a free offset stays where it is.
    ScrollFixture f(300.0f);
    f.window->SetOffset(1.37f);
    f.Frames(60);
    EXPECT_FLOAT_EQ(f.window->GetOffset(), 1.37f);
    // The content follows the offset.
    EXPECT_NEAR(f.button->GetTop(), 1.0f - 0.2f + 1.37f, 1e-5f);
}

TEST(GUIScrollWindow, FlingSettlesOnASnapPoint)
{
    ScrollFixture f(300.0f);
    f.window->SetSnapInterval(25.0f);
    Move(f.manager, 0.0f, 0.2f);
    Button(f.manager, true);
    for (float y = 0.3f; y < 0.95f; y += 0.1f)
    {
        f.Frame();
        Move(f.manager, 0.0f, y);
    }
    Button(f.manager, false);
    const float released = f.window->GetOffset();
    f.Frames(900);
    const float settled = f.window->GetOffset();
    EXPECT_GT(settled, released);
    EXPECT_NEAR(std::remainder(settled, 0.25f), 0.0f, 2e-3f) << settled;
    EXPECT_TRUE(f.button->IsActive()) << "children are enabled again after the drag";
}

TEST(GUIScrollWindow, WheelStopsAtTheEnds)
{
    ScrollFixture f(300.0f);
    GUIScrollEvent up;
    up.delta = 1.0f;
    f.manager.SendEvent(up);
    EXPECT_NEAR(f.window->GetOffset(), -0.15f, 1e-6f) << "wheel up moves toward the start";
    EXPECT_TRUE(f.window->IsHeld());
    f.manager.SendEvent(up);
    EXPECT_NEAR(f.window->GetOffset(), -0.15f, 1e-6f) << "no further past the start";
    f.Frames(5);
    EXPECT_FALSE(f.window->IsHeld()) << "each step holds the springs for 0.075 s";

    f.window->SetOffset(2.8f); // beyond L - 0.7 h = 2.65
    GUIScrollEvent down;
    down.delta = -1.0f;
    f.manager.SendEvent(down);
    EXPECT_FLOAT_EQ(f.window->GetOffset(), 2.8f);

    // A pointer-bound step needs the pointer over the window.
    f.window->SetOffset(1.0f);
    Move(f.manager, 0.0f, -0.5f);
    down.pointerBound = true;
    f.manager.SendEvent(down);
    EXPECT_FLOAT_EQ(f.window->GetOffset(), 1.0f);
    Move(f.manager, 0.0f, 0.5f);
    f.manager.SendEvent(down);
    EXPECT_NEAR(f.window->GetOffset(), 1.15f, 1e-6f);
}

TEST(GUIScrollWindow, BarDragSetsTheOffset)
{
    ScrollFixture f(300.0f);
    Move(f.manager, 0.95f, 0.9f); // within 0.1 of the right edge
    Button(f.manager, true);
    Move(f.manager, 0.95f, 0.25f); // three quarters down
    EXPECT_NEAR(f.window->GetOffset(), 0.75f * 3.0f, 1e-5f);
    Move(f.manager, 0.95f, -3.0f);
    EXPECT_NEAR(f.window->GetOffset(), 3.0f, 1e-5f);
    Button(f.manager, false);
    EXPECT_TRUE(f.log.actions.empty());
}
