#include "startup/GUIActorRegistry.h"
#include "startup/ToolchainClassRegistry.h"
#include "support/LogCapture.h"
#include "tqframework/profiler/ProfilerLog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(StartupRegistries, GUIActorsAreRegisteredAtLoadInOrder)
{
    // Nothing in this program clears the in-memory log before this test reads it.
    const std::string log = ProfilerLog::Instance().GetText();
    const size_t sliding = log.find("I: Registered GUI actor SlidingButton class\n");
    const size_t grow = log.find("I: Registered GUI actor HighlightGrowButton class\n");
    const size_t selector = log.find("I: Registered GUI actor VRSelectorButtom class\n");
    ASSERT_NE(sliding, std::string::npos) << log;
    ASSERT_NE(grow, std::string::npos);
    ASSERT_NE(selector, std::string::npos);
    EXPECT_LT(sliding, grow);
    EXPECT_LT(grow, selector);
}

TEST(StartupRegistries, GUIActorsApplyTheirEffectOnlyWhileHoveredAndEnabled)
{
    const GUIActorRegistry& registry = GUIActorRegistry::GetInstance();
    EXPECT_EQ(registry.CreateActor("VRSelectorButton"), nullptr) << "the registered name ends in m";

    struct Case
    {
        const char* actor;
        bool hovered;
        bool enabled;
        glm::vec2 size;
        float x;
    };
    const Case cases[] = {
        {"SlidingButton", true, true, {10.0f, 4.0f}, 5.0f},
        {"SlidingButton", false, true, {10.0f, 4.0f}, 2.0f},
        {"SlidingButton", true, false, {10.0f, 4.0f}, 2.0f},
        {"HighlightGrowButton", true, true, {10.3f, 4.12f}, 2.0f},
        {"VRSelectorButtom", true, true, {10.3f, 4.12f}, 2.0f},
        {"VRSelectorButtom", false, true, {10.0f, 4.0f}, 2.0f},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<GUIActor> actor = registry.CreateActor(c.actor);
        ASSERT_NE(actor, nullptr) << c.actor;
        EXPECT_TRUE(actor->IsEnabled());
        actor->SetEnabled(c.enabled);
        glm::vec2 size(10.0f, 4.0f);
        float x = 2.0f;
        actor->Apply(nullptr, size, x, c.hovered, false);
        EXPECT_NEAR(size.x, c.size.x, 1e-5f) << c.actor << " hovered " << c.hovered;
        EXPECT_NEAR(size.y, c.size.y, 1e-5f) << c.actor;
        EXPECT_NEAR(x, c.x, 1e-5f) << c.actor;
    }
    EXPECT_TRUE(registry.Find("SlidingButton")->IsEnabled()) << "clones leave the prototype alone";
}

namespace
{
class FakeCreator : public ToolchainClassCreator
{
public:
    std::shared_ptr<ToolComponent> Create(Tool&) const override { return nullptr; }
};
} // namespace

TEST(StartupRegistries, ToolchainClassesRegisterByNameWithALogLine)
{
    const auto& entries = ToolchainClassEntries();
    ASSERT_EQ(entries.size(), 76u);
    std::set<std::string> names;
    for (const auto& entry : entries)
        names.insert(entry.name);
    EXPECT_EQ(names.size(), 76u);
    EXPECT_EQ(std::string(entries.front().name), "DefaultToolScene");
    EXPECT_EQ(std::string(entries.back().name), "MeshMover");

    ZvTest::LogCapture log;
    EXPECT_EQ(FindToolchainClass("TestOnlyComponent"), nullptr);
    RegisterToolchainClass("TestOnlyComponent", std::make_unique<FakeCreator>());
    auto replacement = std::make_unique<FakeCreator>();
    const ToolchainClassCreator* second = replacement.get();
    RegisterToolchainClass("TestOnlyComponent", std::move(replacement));
    EXPECT_EQ(FindToolchainClass("TestOnlyComponent"), second);
    EXPECT_TRUE(log.Contains("I: Registered toolchain class: TestOnlyComponent\n"));
    ToolchainClassRegistry().erase("TestOnlyComponent");
}
