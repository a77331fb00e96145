#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using TQ::BasicEvents::OnKeyEvent;
using TQ::BasicEvents::OnMouseButtonEvent;

namespace
{
struct Ping
{
    int value = 0;
};
struct Pong
{
};
struct NeverSent
{
};

// Writes its name to a shared journal; a hook may act during the dispatch.
class Listener : public TQ::EventReceiver<Ping>
{
public:
    Listener(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}
    void EventReceiver_OnEvent(const Ping& event) override
    {
        m_journal.push_back(m_name + std::to_string(event.value));
        if (hook)
            hook(event);
    }
    std::function<void(const Ping&)> hook;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class KeysAndButtons : public TQ::EventReceiver<OnKeyEvent>, public TQ::EventReceiver<OnMouseButtonEvent>
{
public:
    void EventReceiver_OnEvent(const OnKeyEvent&) override { ++keys; }
    void EventReceiver_OnEvent(const OnMouseButtonEvent&) override { ++buttons; }
    int keys = 0;
    int buttons = 0;
};
} // namespace

TEST(EventManager, TypeIdsAreHandedOutOnFirstUseAndStayTheSame)
{
    const uint32_t first = TQ::EventManager::GetEventTypeId<Pong>();
    const uint32_t second = TQ::EventManager::GetEventTypeId<NeverSent>();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(TQ::EventManager::GetEventTypeId<Pong>(), first);
}

TEST(EventManager, DeliversInRegistrationOrderToReceiversWhoseMaskMatches)
{
    struct Case
    {
        const char* what;
        uint64_t receiverMask;
        uint64_t eventMask;
        bool heard;
    };
    const Case cases[] = {
        {"defaults on both sides", TQ::EventManager::kDefaultMask, TQ::EventManager::kDefaultMask, true},
        {"group bit sent with the group bit", 32, 32, true},
        {"group bit sent with the default mask", 32, TQ::EventManager::kDefaultMask, true},
        {"group bit sent with another bit", 32, 1, false},
        {"mask 0 reaches nobody", TQ::EventManager::kDefaultMask, 0, false},
        {"the top bit is not part of the default", 1ull << 63, TQ::EventManager::kDefaultMask, false},
    };
    for (const Case& c : cases)
    {
        TQ::EventManager manager;
        std::vector<std::string> journal;
        Listener a("A", journal), b("B", journal), c2("C", journal);
        manager.AddReceiver<Ping>(&a);
        manager.AddReceiver<Ping>(&b, c.receiverMask);
        manager.AddReceiver<Ping>(&c2);
        manager.SendEvent(Ping{1}, c.eventMask);

        std::vector<std::string> expected;
        const bool defaultHears = (TQ::EventManager::kDefaultMask & c.eventMask) != 0;
        if (defaultHears)
            expected.push_back("A1");
        if (c.heard)
            expected.push_back("B1");
        if (defaultHears)
            expected.push_back("C1");
        EXPECT_EQ(journal, expected) << c.what;
    }
}

TEST(EventManager, AddingAgainKeepsThePlaceAndChangesOnlyTheMask)
{
    TQ::EventManager manager;
    std::vector<std::string> journal;
    Listener a("A", journal), b("B", journal);
    manager.AddReceiver<Ping>(&a);
    manager.AddReceiver<Ping>(&b);
    manager.AddReceiver<Ping>(&a, 4);
    manager.SendEvent(Ping{1});
    manager.SendEvent(Ping{2}, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"A1", "B1", "B2"}));
}

TEST(EventManager, PausingAnObjectSilencesAllItsReceiversUntilCleared)
{
    TQ::EventManager manager;
    KeysAndButtons object;
    manager.AddReceiver<OnKeyEvent>(&object);
    manager.AddReceiver<OnMouseButtonEvent>(&object);

    object.SetEventReceiverPaused(true);
    manager.SendEvent(OnKeyEvent{});
    manager.SendEvent(OnMouseButtonEvent{});
    EXPECT_EQ(object.keys + object.buttons, 0);

    object.SetEventReceiverPaused(false);
    manager.SendEvent(OnKeyEvent{});
    manager.SendEvent(OnMouseButtonEvent{});
    EXPECT_EQ(object.keys, 1);
    EXPECT_EQ(object.buttons, 1);
}

TEST(EventManager, RemoveReceiverTakesAnObjectOutOfEveryTypeAndDestructionDetaches)
{
    TQ::EventManager manager;
    KeysAndButtons removed;
    manager.AddReceiver<OnKeyEvent>(&removed);
    manager.AddReceiver<OnMouseButtonEvent>(&removed);
    manager.RemoveReceiver(&removed);
    manager.SendEvent(OnKeyEvent{});
    manager.SendEvent(OnMouseButtonEvent{});
    EXPECT_EQ(removed.keys + removed.buttons, 0);

    // Only the address is kept, as a number: the receiver itself is gone.
    std::uintptr_t shortLivedAddress = 0;
    {
        KeysAndButtons shortLived;
        shortLivedAddress = reinterpret_cast<std::uintptr_t>(&shortLived);
        manager.AddReceiver<OnKeyEvent>(&shortLived);
    }
    EXPECT_TRUE(manager.GetReceivers<OnKeyEvent>().m_receivers.empty());
    const auto& masks = manager.GetReceivers<OnKeyEvent>().m_masks;
    EXPECT_EQ(masks.count(reinterpret_cast<TQ::EventReceiver<OnKeyEvent>*>(shortLivedAddress)), 0u);
    manager.SendEvent(NeverSent{});
}

TEST(EventManager, ChangesMadeDuringADispatch)
{
    TQ::EventManager manager;
    std::vector<std::string> journal;
    auto a = std::make_unique<Listener>("A", journal);
    auto b = std::make_unique<Listener>("B", journal);
    auto c = std::make_unique<Listener>("C", journal);
    Listener late("L", journal);
    manager.AddReceiver<Ping>(a.get());
    manager.AddReceiver<Ping>(b.get());
    manager.AddReceiver<Ping>(c.get());

    // A destroys C, which comes later in the same dispatch, and adds L; B detaches itself.
    a->hook = [&](const Ping& event) {
        if (event.value == 1)
        {
            c.reset();
            manager.AddReceiver<Ping>(&late);
        }
    };
    b->hook = [&](const Ping&) { manager.Detach<Ping>(b.get()); };
    manager.SendEvent(Ping{1});
    EXPECT_EQ(journal, (std::vector<std::string>{"A1", "B1"}));

    manager.SendEvent(Ping{2});
    EXPECT_EQ(journal, (std::vector<std::string>{"A1", "B1", "A2", "L2"}));
}

TEST(EventManager, ANestedSendOfTheSameTypeLeavesTheOuterDispatchIntact)
{
    TQ::EventManager manager;
    std::vector<std::string> journal;
    Listener a("A", journal), b("B", journal), c("C", journal);
    manager.AddReceiver<Ping>(&a);
    manager.AddReceiver<Ping>(&b);
    manager.AddReceiver<Ping>(&c);
    // B leaves and passes the event on to the others, as a menu's voice receiver does.
    b.hook = [&](const Ping& event) {
        if (event.value == 1)
        {
            manager.Detach<Ping>(&b);
            manager.SendEvent(Ping{9});
        }
    };
    manager.SendEvent(Ping{1});
    EXPECT_EQ(journal, (std::vector<std::string>{"A1", "B1", "A9", "C9", "C1"}));
}
