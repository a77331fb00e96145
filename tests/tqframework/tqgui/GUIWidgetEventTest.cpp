#include "tqframework/tqgui/GUIButton.h"
#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqgui/GUIDraggable.h"

#include "GUITestSupport.h"

#include <gtest/gtest.h>

using namespace ZvTest;

namespace
{
// A root filling the surface with one widget at its top-left quarter: x in (-1, 0), y in (0, 1).
template <class W>
struct OneWidget
{
    OneWidget()
    {
        FillParent(root);
        widget = new W();
        widget->SetAction("act");
        widget->SetArgument("arg");
        Place(*widget, 0.0f, 0.0f, 1.0f, 1.0f);
        root.AddChild(widget);
        root.UpdateLayout(GUISurface(), 0.0f, true);
        root.RegisterEvents(&manager, 1);
    }
    TQ::EventManager manager;
    GUIEventLog log{manager};
    GUIElement root;
    W* widget = nullptr;
};
} // namespace

TEST(GUIButton, ClickSequences)
{
    {
        OneWidget<GUIButton> w;
        Move(w.manager, -0.5f, 0.5f);
        Button(w.manager, true);
        Button(w.manager, false);
        ASSERT_EQ(w.log.presses.size(), 1u);
        EXPECT_EQ(w.log.presses[0].action, "act");
        ASSERT_EQ(w.log.actions.size(), 1u);
        EXPECT_EQ(w.log.actions[0].action, "act");
        EXPECT_EQ(w.log.actions[0].argument, "arg");
        ASSERT_EQ(w.log.hovers.size(), 1u);
        EXPECT_TRUE(w.log.hovers[0].hovered);
    }
    {
        OneWidget<GUIButton> w;
        Move(w.manager, -0.5f, 0.5f);
        Button(w.manager, true);
        Move(w.manager, 0.5f, 0.5f);
        Button(w.manager, false);
        EXPECT_TRUE(w.log.actions.empty()) << "press, move off and release is no click";
        EXPECT_FALSE(w.widget->IsPressed());
        ASSERT_EQ(w.log.hovers.size(), 2u);
        EXPECT_FALSE(w.log.hovers[1].hovered);
    }
    {
        OneWidget<GUIButton> w;
        w.widget->SetActive(false);
        Move(w.manager, -0.5f, 0.5f);
        Button(w.manager, true);
        Button(w.manager, false);
        EXPECT_TRUE(w.log.presses.empty());
        EXPECT_TRUE(w.log.actions.empty());
    }
    {
        // Pressed by one pointer, released by the other: the releasing pointer is reported.
        OneWidget<GUIButton> w;
        Move(w.manager, -0.5f, 0.5f, 0);
        Move(w.manager, -0.4f, 0.4f, 1);
        Button(w.manager, true, 0);
        Button(w.manager, false, 1);
        ASSERT_EQ(w.log.actions.size(), 1u);
        EXPECT_EQ(w.log.actions[0].pointerIndex, 1);
    }
    {
        // Only pointer indices 0 and 1 exist.
        OneWidget<GUIButton> w;
        Move(w.manager, -0.5f, 0.5f, 2);
        Button(w.manager, true, 2);
        Button(w.manager, false, 2);
        Move(w.manager, -0.5f, 0.5f, -1);
        EXPECT_TRUE(w.log.presses.empty());
        EXPECT_TRUE(w.log.actions.empty());
        EXPECT_TRUE(w.log.hovers.empty());
    }
}

TEST(GUIButton, ChannelMaskLimitsWhoHears)
{
    TQ::EventManager manager;
    GUIEventLog log(manager);
    GUIElement root;
    FillParent(root);
    auto* button = new GUIButton();
    Place(*button, 0.0f, 0.0f, 1.0f, 1.0f);
    root.AddChild(button);
    root.UpdateLayout(GUISurface(), 0.0f, true);
    root.RegisterEvents(&manager, 2);
    struct OnChannel1 : TQ::EventReceiver<TQ::BasicEvents::GUIAction>
    {
        void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction&) override { ++count; }
        int count = 0;
    } other;
    manager.AddReceiver<TQ::BasicEvents::GUIAction>(&other, 1);
    manager.SendEvent(GUIPointerMoveEvent{-0.5f, 0.5f, 0}, 2);
    GUIPointerButtonEvent press;
    press.pressed = true;
    manager.SendEvent(press, 2);
    manager.SendEvent(GUIPointerButtonEvent{}, 2);
    EXPECT_EQ(log.actions.size(), 1u);
    EXPECT_EQ(other.count, 0);
    root.UnregisterEvents();
    manager.SendEvent(GUIPointerMoveEvent{0.5f, -0.5f, 0}, 2);
    EXPECT_TRUE(button->IsHovered(0)) << "an unregistered widget does not hear the move away";
    manager.SendEvent(press, 2);
    manager.SendEvent(GUIPointerButtonEvent{}, 2);
    EXPECT_EQ(log.actions.size(), 1u);
}

TEST(GUICheckBox, ClickedTwiceTogglesBackAndReportsEachState)
{
    OneWidget<GUICheckBox> w;
    Move(w.manager, -0.5f, 0.5f);
    for (int i = 0; i < 2; ++i)
    {
        Button(w.manager, true);
        Button(w.manager, false);
    }
    ASSERT_EQ(w.log.actions.size(), 2u);
    EXPECT_TRUE(w.log.actions[0].checked);
    EXPECT_FALSE(w.log.actions[1].checked);
    EXPECT_FALSE(w.log.actions[1].inProgress);
    EXPECT_FALSE(w.widget->IsChecked());
    EXPECT_TRUE(w.log.presses.empty()) << "check boxes send no press notice";

    // A release without a press, and clicks while disabled, change nothing.
    Button(w.manager, false);
    w.widget->SetEnabled(false);
    Button(w.manager, true);
    Button(w.manager, false);
    EXPECT_EQ(w.log.actions.size(), 2u);
    EXPECT_FALSE(w.widget->IsChecked());

    // The element aliases reach a check box below them.
    w.root.SetChecked(true);
    EXPECT_TRUE(w.widget->IsChecked());
    EXPECT_TRUE(w.root.IsChecked());
}

// A mouse moves farther than a small handle between two events: the handle stays
// with the pointer that holds it, and only with that one.
TEST(GUIDraggable, AHeldHandleFollowsItsPointerPastItsEdge)
{
    TQ::EventManager manager;
    GUIEventLog log(manager);
    GUIElement root;
    FillParent(root);
    auto* handle = new GUIDraggable();
    handle->SetAction("drop");
    Place(*handle, 0.0f, 0.0f, 0.1f, 0.1f);
    handle->SetPosition({0.0f, 0.0f});
    root.AddChild(handle);
    root.UpdateLayout(GUISurface(), 0.0f, true);
    root.RegisterEvents(&manager, 1);

    Move(manager, 0.6f, 0.6f);
    Button(manager, true);
    EXPECT_FALSE(handle->IsDragging()) << "a press beside the handle takes nothing";
    Button(manager, false);

    Move(manager, 0.01f, 0.01f);
    Button(manager, true);
    ASSERT_TRUE(handle->IsDragging());
    Move(manager, 0.5f, -0.4f);
    EXPECT_EQ(handle->GetPosition(), glm::vec2(0.5f, -0.4f)) << "a jump past the handle's edge";
    Move(manager, -0.7f, 0.3f);
    EXPECT_EQ(handle->GetPosition(), glm::vec2(-0.7f, 0.3f));
    Button(manager, false);
    EXPECT_FALSE(handle->IsDragging());
    ASSERT_EQ(log.actions.size(), 1u) << "the release over the handle ends the drag";
    Move(manager, 0.5f, 0.5f);
    EXPECT_EQ(handle->GetPosition(), glm::vec2(-0.7f, 0.3f)) << "a released handle stays";
}

TEST(GUIDraggable, StackedDraggablesShareOnePress)
{
    TQ::EventManager manager;
    GUIEventLog log(manager);
    GUIElement root;
    FillParent(root);
    GUIDraggable* handles[2];
    for (GUIDraggable*& handle : handles)
    {
        handle = new GUIDraggable();
        handle->SetAction("drop");
        handle->SetArgument("ignored");
        Place(*handle, 0.0f, 0.0f, 0.4f, 0.4f);
        handle->SetPosition({0.0f, 0.0f});
        root.AddChild(handle);
    }
    root.UpdateLayout(GUISurface(), 0.0f, true);
    root.RegisterEvents(&manager, 1);

    Move(manager, 0.1f, 0.1f);
    EXPECT_TRUE(handles[0]->IsHovered(0));
    EXPECT_TRUE(handles[1]->IsHovered(0));
    Button(manager, true);
    EXPECT_TRUE(handles[0]->IsDragging()) << "the first receiver takes the press";
    EXPECT_FALSE(handles[1]->IsDragging()) << "the second sees it consumed";

    Move(manager, 0.15f, -0.1f);
    EXPECT_EQ(handles[0]->GetPosition(), glm::vec2(0.15f, -0.1f));
    EXPECT_EQ(handles[1]->GetPosition(), glm::vec2(0.0f, 0.0f));
    root.UpdateLayout(GUISurface(), 0.0f, true);
    EXPECT_EQ(handles[0]->GetCentre(), glm::vec2(0.15f, -0.1f)) << "the layout keeps the dragged position";

    Button(manager, false);
    ASSERT_EQ(log.actions.size(), 1u);
    EXPECT_EQ(log.actions[0].action, "drop");
    EXPECT_FALSE(handles[0]->IsDragging());
}
