#include "toolchain/Tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// A component that answers from a script and records that it was asked.
class Probe : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;
    bool consumes = false;
    int id = 0;
};

template <int N>
class ProbeOf : public Probe
{
public:
    using Probe::Probe;
};

// A family of classes that share one slot, as scenes and menu handlers do.
class FamilyBase : public ToolComponent
{
public:
    explicit FamilyBase(Tool* tool) : ToolComponent(tool) { ++s_alive; }
    ~FamilyBase() override { --s_alive; }
    static int s_alive;
};
int FamilyBase::s_alive = 0;

class FamilyA : public FamilyBase
{
public:
    using FamilyBase::FamilyBase;
};

class FamilyB : public FamilyBase
{
public:
    using FamilyBase::FamilyBase;
};
} // namespace

template <class T>
struct ComponentSlot<T, std::enable_if_t<std::is_base_of_v<FamilyBase, T>>>
{
    using Type = FamilyBase;
};

namespace
{
struct ProbeSpec
{
    int mode;
    int priority;
    bool consumes;
};

Probe* AddProbe(Tool& tool, int n)
{
    switch (n)
    {
    case 0:
        return tool.AddComponent<ProbeOf<0>>();
    case 1:
        return tool.AddComponent<ProbeOf<1>>();
    case 2:
        return tool.AddComponent<ProbeOf<2>>();
    default:
        return tool.AddComponent<ProbeOf<3>>();
    }
}

// Builds a tool of the given probes, dispatches one event and returns the ids asked, in order.
std::vector<int> Dispatch(const std::vector<ProbeSpec>& specs, bool& consumed)
{
    auto tool = std::make_shared<Tool>(nullptr, "probe tool");
    for (size_t i = 0; i < specs.size(); ++i)
    {
        Probe* probe = AddProbe(*tool, int(i));
        probe->id = int(i);
        probe->SetInputMode(specs[i].mode);
        probe->SetPriority(specs[i].priority);
        probe->consumes = specs[i].consumes;
    }
    tool->SortComponents();
    std::vector<int> asked;
    consumed = Tool::DispatchInput(tool, [&](const std::shared_ptr<ToolComponent>& component) {
        auto* probe = static_cast<Probe*>(component.get());
        asked.push_back(probe->id);
        return probe->consumes;
    });
    return asked;
}

constexpr int kAlways = ToolComponent::Always;
constexpr int kQueue = ToolComponent::Queue;
} // namespace

TEST(Tool, DispatchAsksAlwaysComponentsFirstThenTheQueueByFallingPriority)
{
    const struct
    {
        const char* name;
        std::vector<ProbeSpec> probes;
        // The ids asked: the "always" ones as a set first (their order is free), then the queue in order.
        std::set<int> always;
        std::vector<int> queue;
        bool consumed;
    } cases[] = {
        {"all always, none consumes", {{kAlways, 0, false}, {kAlways, 0, false}, {kAlways, 0, false}}, {0, 1, 2}, {},
         false},
        {"all always, one consumes", {{kAlways, 0, false}, {kAlways, 0, true}, {kAlways, 0, false}}, {0, 1, 2}, {},
         true},
        {"an always consumer hides the event from the queue",
         {{kQueue, 5, true}, {kAlways, 0, true}, {kQueue, 2, true}},
         {1},
         {},
         true},
        {"priority 2 runs when 5 did not consume", {{kQueue, 2, true}, {kQueue, 5, false}}, {}, {1, 0}, true},
        {"priority 2 does not run when 5 consumed", {{kQueue, 2, false}, {kQueue, 5, true}}, {}, {1}, true},
        {"no queue component consumes", {{kQueue, 2, false}, {kQueue, 5, false}}, {}, {1, 0}, false},
        {"an always priority has no effect",
         {{kQueue, 5, false}, {kAlways, -3, false}, {kQueue, 1, false}, {kAlways, 9, false}},
         {1, 3},
         {0, 2},
         false},
        {"an unknown mode is never asked and keeps the order",
         {{7, 9, true}, {kQueue, 1, false}, {kAlways, 0, false}, {kQueue, 4, false}},
         {2},
         {3, 1},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool consumed = false;
        const std::vector<int> asked = Dispatch(c.probes, consumed);
        ASSERT_EQ(asked.size(), c.always.size() + c.queue.size());
        EXPECT_EQ(std::set<int>(asked.begin(), asked.begin() + long(c.always.size())), c.always);
        EXPECT_EQ(std::vector<int>(asked.begin() + long(c.always.size()), asked.end()), c.queue);
        EXPECT_EQ(consumed, c.consumed);
    }

    int calls = 0;
    EXPECT_FALSE(Tool::DispatchInput(nullptr, [&](const std::shared_ptr<ToolComponent>&) { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);

    // Only the sorted list is dispatched to: a tool never sorted asks nobody.
    auto unsorted = std::make_shared<Tool>(nullptr, "unsorted");
    unsorted->AddComponent<ProbeOf<0>>();
    EXPECT_FALSE(Tool::DispatchInput(unsorted, [&](const std::shared_ptr<ToolComponent>&) { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);
}

TEST(Tool, ASlotHoldsOneComponentOfItsClassOrFamily)
{
    FamilyBase::s_alive = 0;
    {
        Tool tool(nullptr, "slots");
        EXPECT_EQ(tool.GetComponent<FamilyBase>(), nullptr);

        FamilyA* first = tool.AddComponent<FamilyA>();
        EXPECT_EQ(tool.GetComponent<FamilyBase>(), first);
        EXPECT_EQ(tool.GetComponent<FamilyA>(), first);
        EXPECT_EQ(tool.GetComponent<FamilyB>(), nullptr);

        // Another class of the family takes the slot and the first is destroyed.
        FamilyB* second = tool.AddComponent<FamilyB>();
        EXPECT_EQ(FamilyBase::s_alive, 1);
        EXPECT_EQ(tool.GetComponent<FamilyBase>(), second);
        EXPECT_EQ(tool.GetComponent<FamilyA>(), nullptr);

        // The same class twice keeps the second object.
        FamilyB* third = tool.AddComponent<FamilyB>();
        EXPECT_NE(third, second);
        EXPECT_EQ(FamilyBase::s_alive, 1);
        EXPECT_EQ(tool.GetComponent<FamilyB>(), third);

        // Classes outside a family coexist with it and with each other.
        Probe* zero = tool.AddComponent<ProbeOf<0>>();
        Probe* one = tool.AddComponent<ProbeOf<1>>();
        EXPECT_EQ(tool.GetComponent<ProbeOf<0>>(), zero);
        EXPECT_EQ(tool.GetComponent<ProbeOf<1>>(), one);
        EXPECT_EQ(tool.GetComponent<FamilyBase>(), third);
        EXPECT_EQ(third->GetTool(), &tool);
    }
    EXPECT_EQ(FamilyBase::s_alive, 0);
}

TEST(Tool, SlotsGrowOnlyToTheIndexOfTheClassAdded)
{
    // Give both classes their indices, then add the lower one to a fresh tool.
    const size_t low = size_t(std::min(ComponentTypeIndex<ProbeOf<2>>(), ComponentTypeIndex<ProbeOf<3>>()));
    const size_t high = size_t(std::max(ComponentTypeIndex<ProbeOf<2>>(), ComponentTypeIndex<ProbeOf<3>>()));
    const bool twoIsLow = size_t(ComponentTypeIndex<ProbeOf<2>>()) == low;

    Tool tool(nullptr, "growth");
    EXPECT_EQ(tool.GetComponentSlotCount(), 0u);
    if (twoIsLow)
        tool.AddComponent<ProbeOf<2>>();
    else
        tool.AddComponent<ProbeOf<3>>();
    EXPECT_EQ(tool.GetComponentSlotCount(), low + 1);
    // A lookup beyond the slots answers null and does not grow them.
    EXPECT_EQ(twoIsLow ? static_cast<Probe*>(tool.GetComponent<ProbeOf<3>>())
                       : static_cast<Probe*>(tool.GetComponent<ProbeOf<2>>()),
              nullptr);
    EXPECT_EQ(tool.GetComponentSlotCount(), low + 1);
    if (twoIsLow)
        tool.AddComponent<ProbeOf<3>>();
    else
        tool.AddComponent<ProbeOf<2>>();
    EXPECT_EQ(tool.GetComponentSlotCount(), high + 1);

    // Shrinking releases what lies beyond.
    tool.ResizeComponentSlots(low);
    EXPECT_EQ(tool.GetComponent<ProbeOf<2>>(), nullptr);
    EXPECT_EQ(tool.GetComponent<ProbeOf<3>>(), nullptr);
}

TEST(Tool, ANewToolHasEmptyTextsAndAPendingSceneUntilOneIsShown)
{
    Tool tool(nullptr, "Counting");
    EXPECT_EQ(tool.GetName(), "Counting");
    EXPECT_EQ(tool.GetLabelState(), 0);
    EXPECT_EQ(tool.GetController(), nullptr);
    EXPECT_TRUE(tool.GetToolchain().expired());
    EXPECT_EQ(tool.GetDisplayTexts(), (std::vector<std::string>{"", "", ""}));

    tool.SetTexts("counting.png", "Counting", "Counts cells");
    EXPECT_EQ(tool.GetDisplayTexts(), (std::vector<std::string>{"counting.png", "Counting", "Counts cells"}));
    std::string icon, name, description;
    tool.GetDisplayInfo(icon, name, description);
    EXPECT_EQ(icon + "|" + name + "|" + description, "counting.png|Counting|Counts cells");

    // Without a scene there is nothing to prepare: the tool keeps trying.
    tool.AddComponent<ProbeOf<0>>();
    tool.InitScene();
    EXPECT_TRUE(tool.IsScenePending());
}
