#include "inputmanager/InputManager.h"

#include "tqframework/events/EventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int kKeyW = 3;
constexpr int kWheel = InputManager::kWheelCode;

struct MaskCase
{
    int mask;
    bool press, release, repeat;
};
} // namespace

TEST(InputManagerTest, ListenersFireOnTheActionsOfTheirMask)
{
    const MaskCase cases[] = {
        {1, true, false, false},
        {2, false, true, false},
        {3, true, true, false},
        {4, false, false, true},
        {7, true, true, true},
        // The wheel masks never match a key action.
        {8, false, false, false},
        {16, false, false, false},
    };
    for (const MaskCase& c : cases)
    {
        InputManager manager;
        std::vector<int> fired;
        manager.AddListener(kKeyW, c.mask, [&] { fired.push_back(1); });
        const bool expected[] = {c.press, c.release, c.repeat};
        const int actions[] = {1, 2, 4};
        for (int i = 0; i < 3; ++i)
        {
            fired.clear();
            manager.Dispatch(kKeyW, actions[i]);
            EXPECT_EQ(!fired.empty(), expected[i]) << "mask " << c.mask << ", action " << actions[i];
        }
        // Another code does not reach the listener.
        fired.clear();
        manager.Dispatch(kKeyW + 1, 7);
        EXPECT_TRUE(fired.empty());
    }
}

TEST(InputManagerTest, TheWheelFiresWholeStepsOfExactMasksOnly)
{
    InputManager manager;
    std::vector<std::string> fired;
    manager.AddListener(kWheel, 8, [&] { fired.push_back("up"); });
    manager.AddListener(kWheel, 16, [&] { fired.push_back("down"); });
    manager.AddListener(kWheel, 9, [&] { fired.push_back("nine"); });
    manager.AddListener(kWheel, 24, [&] { fired.push_back("both"); });

    // Small deltas add up: the third 0.4 makes a whole step.
    manager.OnScroll(0.4f);
    manager.OnScroll(0.4f);
    EXPECT_TRUE(fired.empty());
    manager.OnScroll(0.4f);
    EXPECT_EQ(fired, (std::vector<std::string>{"up"}));

    // A big delta is one step; the rest is dropped.
    fired.clear();
    manager.OnScroll(2.5f);
    EXPECT_EQ(fired, (std::vector<std::string>{"up"}));
    manager.OnScroll(-0.6f);
    EXPECT_TRUE(fired.size() == 1u) << "the remainder of 2.5 was kept";

    fired.clear();
    manager.OnScroll(-0.4f);
    EXPECT_EQ(fired, (std::vector<std::string>{"down"}));
    fired.clear();
    manager.OnScroll(-1.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"down"}));

    // Dispatching the wheel's codes directly matches exactly too: 9 never fires.
    fired.clear();
    manager.Dispatch(kWheel, 8);
    manager.Dispatch(kWheel, 16);
    EXPECT_EQ(fired, (std::vector<std::string>{"up", "down"}));
}

TEST(InputManagerTest, ListenersFireInTheOrderAddedAndOwnersComeAndGo)
{
    InputManager manager;
    const int menu = 0, view = 0;
    std::vector<std::string> fired;
    manager.AddListener(kKeyW, 2, [&] { fired.push_back("view"); }, &view);
    manager.AddListener(kKeyW, 2, [&] { fired.push_back("menu"); }, &menu);
    manager.AddListener(kKeyW, 2, [&] { fired.push_back("view again"); }, &view);
    manager.Dispatch(kKeyW, 2);
    EXPECT_EQ(fired, (std::vector<std::string>{"view", "menu", "view again"}));

    fired.clear();
    manager.SetOwnerEnabled(&view, false);
    manager.Dispatch(kKeyW, 2);
    EXPECT_EQ(fired, (std::vector<std::string>{"menu"}));

    fired.clear();
    manager.SetOwnerEnabled(&view, true);
    manager.RemoveOwner(&menu);
    manager.Dispatch(kKeyW, 2);
    EXPECT_EQ(fired, (std::vector<std::string>{"view", "view again"}));
    EXPECT_EQ(manager.GetListeners().at(kKeyW).size(), 2u);
}

TEST(InputManagerTest, AListenerMayRemoveOthersOrAddNewOnesWhileItRuns)
{
    InputManager manager;
    const int closer = 0, closed = 0;
    int closedCalls = 0, addedCalls = 0;
    // A key that closes a menu takes the menu's keys with it, and the menu below
    // registers its own.
    manager.AddListener(kKeyW, 2, [&] {
        manager.RemoveOwner(&closed);
        manager.RemoveOwner(&closer);
        manager.AddListener(kKeyW, 2, [&] { ++addedCalls; });
    }, &closer);
    manager.AddListener(kKeyW, 2, [&] { ++closedCalls; }, &closed);

    manager.Dispatch(kKeyW, 2);
    EXPECT_EQ(closedCalls, 0);
    EXPECT_EQ(addedCalls, 0) << "a listener added during a dispatch waits for the next input";
    ASSERT_EQ(manager.GetListeners().at(kKeyW).size(), 1u);

    manager.Dispatch(kKeyW, 2);
    EXPECT_EQ(addedCalls, 1);
}

TEST(InputManagerTest, TheEventManagerDeliversKeysButtonsAndTheWheel)
{
    TQ::EventManager events;
    std::vector<std::string> fired;
    {
        InputManager manager;
        manager.Register(events);
        manager.AddListener(kKeyW, 1, [&] { fired.push_back("w"); });
        manager.AddListener(2, 2, [&] { fired.push_back("middle"); });
        manager.AddListener(kWheel, 16, [&] { fired.push_back("down"); });

        events.SendEvent(TQ::BasicEvents::OnKeyEvent{kKeyW, 87, 1});
        events.SendEvent(TQ::BasicEvents::OnMouseButtonEvent{2, 2});
        events.SendEvent(TQ::BasicEvents::OnMouseButtonEvent{-1, 2});
        events.SendEvent(TQ::BasicEvents::OnScrollEvent{-1.0f, true, 0});
        EXPECT_EQ(fired, (std::vector<std::string>{"w", "middle", "down"}));
    }
    // A destroyed manager has left the event manager.
    fired.clear();
    events.SendEvent(TQ::BasicEvents::OnKeyEvent{kKeyW, 87, 1});
    EXPECT_TRUE(fired.empty());
}

TEST(InputManagerTest, AMemberListenerCallsItsOwnerUnlessDisabled)
{
    struct Counter
    {
        void Hit() { ++hits; }
        int hits = 0;
    } counter;
    InputManager manager;
    manager.AddListener(kKeyW, std::make_unique<MemberInputListener<Counter>>(1, &counter, &Counter::Hit));
    manager.Dispatch(kKeyW, 1);
    manager.SetOwnerEnabled(&counter, false);
    manager.Dispatch(kKeyW, 1);
    EXPECT_EQ(counter.hits, 1);
}
