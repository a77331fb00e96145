#include "startup/ToolchainClassRegistry.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
