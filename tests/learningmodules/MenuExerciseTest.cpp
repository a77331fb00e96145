#include "learningmodules/MenuExercise.h"

#include "learningmodules/FakeExerciseHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;
using ZvTest::FakeExerciseHost;

GUIAction Action(const std::string& action, const std::string& argument = "", bool checked = false,
                 bool inProgress = true)
{
    GUIAction event;
    event.action = action;
    event.argument = argument;
    event.checked = checked;
    event.inProgress = inProgress;
    return event;
}

MenuExercise::MenuEvent Expect(const std::string& action, const std::string& argument = "",
                               const std::string& checked = "", const std::string& pressed = "",
                               const std::string& prompt = "")
{
    return {action, argument, checked, pressed, prompt};
}

TEST(MenuExerciseTest, AnExpectedEventMatchesOnEveryCriterionItNames)
{
    struct Case
    {
        const char* what;
        MenuExercise::MenuEvent expected;
        GUIAction sent;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"all empty: any action", Expect(""), Action("anything", "x", true, false), true},
        {"action", Expect("open"), Action("open", "whatever"), true},
        {"other action", Expect("open"), Action("close"), false},
        {"action is case-sensitive", Expect("open"), Action("Open"), false},
        {"argument", Expect("", "7"), Action("any", "7"), true},
        {"other argument", Expect("", "7"), Action("any", "8"), false},
        {"checked true", Expect("", "", "true"), Action("box", "", true), true},
        {"checked true, box clear", Expect("", "", "true"), Action("box", "", false), false},
        {"checked false", Expect("", "", "false"), Action("box", "", false), true},
        {"checked False never matches", Expect("", "", "False"), Action("box", "", false), false},
        {"checked True never matches", Expect("", "", "True"), Action("box", "", true), false},
        {"checked 1 never matches", Expect("", "", "1"), Action("box", "", true), false},
        {"pressed true", Expect("", "", "", "true"), Action("button", "", false, true), true},
        {"pressed false", Expect("", "", "", "false"), Action("slider", "", false, false), true},
        {"pressed false, still in progress", Expect("", "", "", "false"), Action("slider", "", false, true), false},
        {"all four", Expect("toggle", "shadows", "true", "false"), Action("toggle", "shadows", true, false), true},
        {"all four, one off", Expect("toggle", "shadows", "true", "false"), Action("toggle", "shadow", true, false),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeExerciseHost host;
        MenuExercise exercise(&host, "", "", 1, {c.expected});
        exercise.Init(&host);
        host.events->SendEvent(c.sent);
        exercise.Update(0.016f);
        EXPECT_EQ(exercise.GetIsCompleted(), c.matches);
    }
}

TEST(MenuExerciseTest, EventsMustComeInOrderButGapsAreIgnored)
{
    FakeExerciseHost host;
    MenuExercise exercise(&host, "", "", 3,
                          {Expect("a", "", "", "", "Press A"), Expect("b", "", "", "", "Press B")});
    exercise.Init(&host);

    exercise.Update(0.016f);
    EXPECT_EQ(host.LastMessage().text, "Press A");
    EXPECT_EQ(host.LastMessage().milliseconds, 1000);
    EXPECT_FLOAT_EQ(host.LastMessage().scale, 0.0002f);
    EXPECT_FLOAT_EQ(host.LastMessage().offset.y, 0.08f);

    // B before A does not count; unrelated actions in between are ignored.
    host.events->SendEvent(Action("b"));
    host.events->SendEvent(Action("a"));
    host.events->SendEvent(Action("unrelated"));
    exercise.Update(0.016f);
    EXPECT_FALSE(exercise.GetIsCompleted());
    EXPECT_EQ(host.LastMessage().text, "Press B");

    host.events->SendEvent(Action("b"));
    // Completion comes with the next update.
    EXPECT_FALSE(exercise.GetIsCompleted());
    exercise.Update(0.016f);
    EXPECT_TRUE(exercise.GetIsCompleted());
    EXPECT_EQ(exercise.GetResults().earnedPoints, 3);
    // Completed exercises stop listening.
    EXPECT_TRUE(host.events->GetReceivers<GUIAction>().m_receivers.empty());
}

TEST(MenuExerciseTest, ListensFromInitAndLeavesTheMenusWhenStoppedOrDestroyed)
{
    FakeExerciseHost host;
    auto exercise = std::make_shared<MenuExercise>(&host, "", "", 1, std::vector{Expect("a")});
    exercise->Init(&host);
    // A second preparation does not listen twice.
    exercise->Init(&host);
    EXPECT_EQ(host.events->GetReceivers<GUIAction>().m_receivers.size(), 1u);

    // The user may be ahead of the exercise: actions count before it is current.
    host.events->SendEvent(Action("a"));
    exercise->Update(0.016f);
    EXPECT_TRUE(exercise->GetIsCompleted());

    exercise->Reset();
    exercise->Init(&host);
    exercise->Stop();
    host.events->SendEvent(Action("a"));
    exercise->Update(0.016f);
    EXPECT_FALSE(exercise->GetIsCompleted());

    // A destroyed exercise is no longer called.
    exercise->Init(&host);
    exercise.reset();
    host.events->SendEvent(Action("a"));
    EXPECT_TRUE(host.events->GetReceivers<GUIAction>().m_receivers.empty());
}

TEST(MenuExerciseTest, WithoutEventsItCompletesOnItsFirstUpdate)
{
    FakeExerciseHost host;
    MenuExercise exercise(&host, "Nothing to do", "", 2, {});
    exercise.Init(&host);
    exercise.Update(0.016f);
    EXPECT_TRUE(exercise.GetIsCompleted());
    EXPECT_EQ(exercise.GetResults().earnedPoints, 2);
}
} // namespace
