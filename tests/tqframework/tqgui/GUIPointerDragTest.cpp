#include "tqframework/tqgui/GUIPointerDrag.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using DragButton = GUIPointerDrag::Button;

struct DragStep
{
    enum Kind
    {
        Move,
        Press,
        Release,
    } kind;
    int pointer = 0;
    // Move: inside the widget, and the grip a press would take.
    bool inside = false;
    int aim = -1;
    // Press: the pointer leaves the other grips it held.
    bool exclusive = false;
};

DragStep Over(int pointer, int aim)
{
    return {DragStep::Move, pointer, true, aim};
}
DragStep Away(int pointer)
{
    return {DragStep::Move, pointer, false, -1};
}
DragStep PressBy(int pointer, bool exclusive = false)
{
    return {DragStep::Press, pointer, false, -1, exclusive};
}
DragStep ReleaseBy(int pointer)
{
    return {DragStep::Release, pointer};
}

// What the widget sees after the last step: the last button's outcome, pointer 0's
// hover, the pressed flag, and each of the two grips' dragging flag and pointer.
struct DragExpected
{
    DragButton button;
    bool hovered;
    bool pressed;
    bool dragging[2];
    int pointer[2];
};
} // namespace

TEST(GUIPointerDrag, HoverPressDragAndReleaseTransitions)
{
    struct Case
    {
        const char* what;
        std::vector<DragStep> steps;
        DragExpected expected;
    };
    const Case cases[] = {
        {"hover in", {Over(0, 0)}, {DragButton::Outside, true, false, {false, false}, {-1, -1}}},
        {"hover out", {Over(0, 0), Away(0)}, {DragButton::Outside, false, false, {false, false}, {-1, -1}}},
        {"a press takes the aimed grip",
         {Over(0, 1), PressBy(0)},
         {DragButton::Pressed, true, true, {false, true}, {-1, 0}}},
        {"a press over no grip only presses",
         {Over(0, -1), PressBy(0)},
         {DragButton::Pressed, true, true, {false, false}, {-1, -1}}},
        {"a press outside is not the widget's",
         {Away(0), PressBy(0)},
         {DragButton::Outside, false, false, {false, false}, {-1, -1}}},
        {"a drag keeps its pointer hovering outside",
         {Over(0, 0), PressBy(0), Away(0)},
         {DragButton::Pressed, true, true, {true, false}, {0, -1}}},
        {"a release outside still ends the drag; the drag pointer stays",
         {Over(0, 0), PressBy(0), Away(0), ReleaseBy(0)},
         {DragButton::Released, true, false, {false, false}, {0, -1}}},
        {"after the release the pointer hovers no more outside",
         {Over(0, 0), PressBy(0), Away(0), ReleaseBy(0), Away(0)},
         {DragButton::Released, false, false, {false, false}, {0, -1}}},
        {"a release outside without a drag drops the pressed flag",
         {Over(0, -1), PressBy(0), Away(0), ReleaseBy(0)},
         {DragButton::Outside, false, false, {false, false}, {-1, -1}}},
        {"a second press while dragging takes the other grip too",
         {Over(0, 0), PressBy(0), Over(0, 1), PressBy(0)},
         {DragButton::Pressed, true, true, {true, true}, {0, 0}}},
        {"an exclusive second press leaves the first grip without a pointer",
         {Over(0, 0), PressBy(0, true), Over(0, 1), PressBy(0, true), Away(0)},
         {DragButton::Pressed, true, true, {true, true}, {-1, 0}}},
        {"the other pointer's press takes the grip from the first",
         {Over(0, 0), PressBy(0), Over(1, 0), PressBy(1), Away(0)},
         {DragButton::Pressed, false, true, {true, false}, {1, -1}}},
        {"a release by the other pointer ends every drag",
         {Over(0, 0), PressBy(0), Over(1, 1), ReleaseBy(1)},
         {DragButton::Released, true, false, {false, false}, {0, -1}}},
    };
    for (const Case& c : cases)
    {
        GUIPointerDrag drag(2);
        DragButton button = DragButton::Outside;
        for (const DragStep& step : c.steps)
        {
            switch (step.kind)
            {
            case DragStep::Move:
            {
                drag.Aim(step.pointer, step.aim);
                const bool hovered = drag.Move(step.pointer, 0.0f, 0.0f, step.inside);
                EXPECT_EQ(hovered, drag.IsHovered(step.pointer)) << c.what;
                break;
            }
            case DragStep::Press:
                button = drag.OnButton(step.pointer, true, step.exclusive);
                break;
            case DragStep::Release:
                button = drag.OnButton(step.pointer, false, false);
                if (button == DragButton::Released)
                    drag.EndDrag();
                break;
            }
        }
        const DragExpected& e = c.expected;
        EXPECT_EQ(button, e.button) << c.what;
        EXPECT_EQ(drag.IsHovered(0), e.hovered) << c.what;
        EXPECT_EQ(drag.IsPressed(), e.pressed) << c.what;
        for (int g = 0; g < 2; ++g)
        {
            EXPECT_EQ(drag.IsDragging(g), e.dragging[g]) << c.what << ", grip " << g;
            EXPECT_EQ(drag.GetDragPointer(g), e.pointer[g]) << c.what << ", grip " << g;
        }
    }
}

TEST(GUIPointerDrag, DeltaAndAimFollowTheirPointerAndGrip)
{
    GUIPointerDrag drag(3);
    drag.Move(1, 2.0f, 0.5f, true);
    drag.Move(1, 5.5f, -0.25f, true);
    EXPECT_FLOAT_EQ(drag.GetDeltaX(1), 3.5f);
    EXPECT_FLOAT_EQ(drag.GetOffsetY(1), -0.25f);
    EXPECT_FLOAT_EQ(drag.GetDeltaX(0), 0.0f) << "each pointer has its own";
    drag.ResetDelta(1);
    EXPECT_FLOAT_EQ(drag.GetDeltaX(1), 0.0f);
    EXPECT_FLOAT_EQ(drag.GetX(1), 5.5f);

    // Removing a grip renumbers the later ones; a pointer aiming at the removed one aims at none.
    drag.Aim(0, 2);
    drag.Aim(1, 0);
    drag.RemoveGrip(0);
    EXPECT_TRUE(drag.IsAimedBy(1, 0));
    EXPECT_TRUE(drag.IsAimedBy(-1, 1));
    EXPECT_EQ(drag.GetGripCount(), 2);
    EXPECT_EQ(drag.OnButton(1, true, false), DragButton::Pressed);
    EXPECT_FALSE(drag.IsDragging(0));
    EXPECT_FALSE(drag.IsDragging(1));
    EXPECT_FALSE(drag.IsDragging(7)) << "no such grip";
}
