#include "toolchain/components/DefaultToolDevices.h"

#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/LinePointerComponent.h"

#include <gtest/gtest.h>

#include <memory>

using ZvTest::ScriptedController;

namespace
{
std::shared_ptr<ScriptedController> Controller(const char* name, int kind = TQ::VR::ITrackedDevice::HandController)
{
    return std::make_shared<ScriptedController>(name, 0, kind);
}
} // namespace

TEST(DefaultToolDevices, WithoutNamedHandsTheTrackedHandControllersFillInInListOrder)
{
    Tool tool(nullptr, "tool");
    DefaultToolDevices* devices = tool.AddComponent<DefaultToolDevices>();
    EXPECT_EQ(devices->GetPrimaryController(), nullptr);
    EXPECT_EQ(devices->GetSecondaryController(), nullptr);
    EXPECT_FALSE(devices->HasOffHandController());

    const auto headset = Controller("headset", TQ::VR::ITrackedDevice::Headset);
    const auto base = std::make_shared<TQ::VR::ITrackedDevice>("base station", 3);
    const auto first = Controller("first");
    const auto second = Controller("second");
    const auto third = Controller("third");
    const TQ::VR::TrackedDeviceList list = {headset, nullptr, base, first, second, third};
    devices->SetControllers(list, nullptr, nullptr);

    EXPECT_EQ(devices->GetDominantController(), first);
    EXPECT_EQ(devices->GetOffHandController(), second);
    EXPECT_TRUE(devices->HasOffHandController());
    // Unnamed hands answer with the other one: hand 0 with the off hand, hand 1 with the dominant.
    EXPECT_EQ(devices->GetPrimaryController(), second);
    EXPECT_EQ(devices->GetSecondaryController(), first);
    EXPECT_EQ(devices->GetDevices().size(), list.size());
    EXPECT_TRUE(devices->IsRightHanded());
    EXPECT_FALSE(devices->IsHidden());

    // Devices of another kind are never taken, even when no hand controller is left.
    devices->SetControllers({headset, base}, nullptr, nullptr);
    EXPECT_EQ(devices->GetDominantController(), nullptr);
    EXPECT_EQ(devices->GetOffHandController(), nullptr);
    EXPECT_EQ(devices->GetPrimaryController(), nullptr);
}

TEST(DefaultToolDevices, NamedHandsMakeHandOneDominantAndFillOnlyTheMissingHand)
{
    Tool tool(nullptr, "tool");
    DefaultToolDevices* devices = tool.AddComponent<DefaultToolDevices>();
    const auto left = Controller("left");
    const auto right = Controller("right");
    const auto spare = Controller("spare");

    devices->SetControllers({spare, left, right}, left, right);
    EXPECT_EQ(devices->GetPrimaryController(), left);
    EXPECT_EQ(devices->GetSecondaryController(), right);
    EXPECT_EQ(devices->GetDominantController(), right);
    EXPECT_EQ(devices->GetOffHandController(), left);

    // Only hand 0 named: the dominant hand goes to the first other hand controller.
    devices->SetControllers({left, spare, right}, left, nullptr);
    EXPECT_EQ(devices->GetOffHandController(), left);
    EXPECT_EQ(devices->GetDominantController(), spare);
    EXPECT_EQ(devices->GetSecondaryController(), spare);

    // Each call replaces all four: a call without controllers leaves none.
    devices->SetControllers({}, nullptr, nullptr);
    EXPECT_EQ(devices->GetDominantController(), nullptr);
    EXPECT_EQ(devices->GetOffHandController(), nullptr);
    EXPECT_TRUE(devices->GetDevices().empty());

    // The component's own list passed back in is kept as it is.
    devices->SetControllers({left, right}, nullptr, nullptr);
    devices->SetControllers(devices->GetDevices(), nullptr, nullptr);
    EXPECT_EQ(devices->GetDevices().size(), 2u);
    EXPECT_EQ(devices->GetDominantController(), left);
}

TEST(DefaultToolDevices, ComponentsFindTheirToolsSceneAndDevices)
{
    Tool tool(nullptr, "tool");
    LinePointerComponent* pointer = tool.AddComponent<LinePointerComponent>();
    EXPECT_EQ(pointer->GetScene(), nullptr);
    EXPECT_EQ(pointer->GetDevices(), nullptr);
    EXPECT_EQ(tool.GetScene(), nullptr);

    DefaultToolDevices* devices = tool.AddComponent<DefaultToolDevices>();
    DefaultToolScene* scene = tool.AddComponent<DefaultToolScene>();
    EXPECT_EQ(pointer->GetScene(), scene);
    EXPECT_EQ(pointer->GetDevices(), devices);
    EXPECT_EQ(devices->GetScene(), scene);
    EXPECT_EQ(tool.GetScene(), scene);

    // Another tool's slots are its own.
    Tool other(nullptr, "other");
    EXPECT_EQ(other.AddComponent<LinePointerComponent>()->GetDevices(), nullptr);
}
