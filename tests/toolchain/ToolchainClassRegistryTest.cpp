#include "toolchain/ToolchainClassRegistry.h"

#include "support/LogCapture.h"
#include "support/TextLines.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolComponentCreator.h"
#include "toolchain/components/ControllerExerciseComponent.h"
#include "toolchain/components/LinePointerComponent.h"
#include "toolchain/toolfactory/ToolFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
class RegistryTestComponent : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;
};
} // namespace

TEST(ToolchainClassRegistry, ClassesRegisterByNameInTableOrderWithALogLine)
{
    const auto& entries = ToolchainClassEntries();
    ASSERT_EQ(entries.size(), 76u);
    std::set<std::string> names;
    for (const auto& entry : entries)
        names.insert(entry.name);
    EXPECT_EQ(names.size(), 76u);
    EXPECT_EQ(std::string(entries.front().name), "DefaultToolScene");
    EXPECT_EQ(std::string(entries.back().name), "MeshMover");

    // Every class that is part of the build is registered, in table order, each with its line.
    ZvTest::LogCapture log;
    RegisterToolchainClasses();
    std::vector<std::string> expected;
    for (const auto& entry : entries)
        if (entry.factory)
        {
            expected.push_back(std::string("I: Registered toolchain class: ") + entry.name);
            EXPECT_NE(FindToolchainClass(entry.name), nullptr) << entry.name;
        }
        else
            EXPECT_EQ(FindToolchainClass(entry.name), nullptr) << entry.name;
    EXPECT_EQ(ZvTest::Lines(log.Text()), expected);
    for (const char* built :
         {"LinePointerComponent", "ControllerExerciseComponent", "CameraToolLogic", "CameraToolMenuHandler"})
        EXPECT_NE(std::find(expected.begin(), expected.end(), std::string("I: Registered toolchain class: ") + built),
                  expected.end())
            << built;

    // A later registration of a name replaces the earlier one.
    log.Clear();
    EXPECT_EQ(FindToolchainClass("RegistryTestComponent"), nullptr);
    RegisterToolchainClass<RegistryTestComponent>("RegistryTestComponent");
    auto replacement = MakeToolComponentCreator<RegistryTestComponent>();
    const IToolComponentCreator* second = replacement.get();
    RegisterToolchainClass("RegistryTestComponent", std::move(replacement));
    EXPECT_EQ(FindToolchainClass("RegistryTestComponent"), second);
    EXPECT_EQ(log.Text(), "I: Registered toolchain class: RegistryTestComponent\n"
                          "I: Registered toolchain class: RegistryTestComponent\n");
    ToolchainClassRegistry().erase("RegistryTestComponent");
}

TEST(ToolchainClassRegistry, CreationByNameIsExact)
{
    Tool tool(nullptr, "pointer tool");
    ToolComponent* pointer = ToolFactory::CreateComponent(&tool, "LinePointerComponent");
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(tool.GetComponent<LinePointerComponent>(), pointer);
    EXPECT_EQ(pointer->GetTool(), &tool);
    EXPECT_FALSE(pointer->IsHidden());
    EXPECT_EQ(pointer->GetLinePointer(), pointer);
    const size_t slots = tool.GetComponentSlotCount();

    ZvTest::LogCapture log;
    for (const char* name : {"linepointercomponent", "LinePointerComponent ", " LinePointerComponent", "",
                             "LinePointer"})
    {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_EQ(ToolFactory::CreateComponent(&tool, name), nullptr);
        EXPECT_EQ(tool.GetComponentSlotCount(), slots);
        EXPECT_EQ(tool.GetComponent<LinePointerComponent>(), pointer);
    }
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(ToolFactory::CreateComponent(nullptr, "LinePointerComponent"), nullptr);
}

TEST(ToolchainClassRegistry, TheTwoToolsOfOneEntryGetSeparateObjects)
{
    Tool hand0(nullptr, "exercise");
    Tool hand1(nullptr, "exercise");
    for (const char* name : {"LinePointerComponent", "ControllerExerciseComponent"})
    {
        SCOPED_TRACE(name);
        ToolComponent* first = ToolFactory::CreateComponent(&hand0, name);
        ToolComponent* second = ToolFactory::CreateComponent(&hand1, name);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(first->GetTool(), &hand0);
        EXPECT_EQ(second->GetTool(), &hand1);
    }
    EXPECT_NE(hand0.GetComponent<ControllerExerciseComponent>(), nullptr);
    EXPECT_NE(hand0.GetComponent<LinePointerComponent>(), nullptr);
}
