#include "toolchain/ToolComponent.h"

#include "core/Core.h"
#include "sharedconstants/ControllerConstants.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Tool.h"
#include "toolchain/components/LinePointerComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/NullVR.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// A full Core, whose world transform places the tracked room in the world.
using ToolComponentWorldTest = ZvTest::FullCoreGLTest;
} // namespace

TEST_F(ToolComponentWorldTest, TheTipIsCarriedFromTheRoomIntoTheWorld)
{
    Core core(glm::ivec2(96, 96));
    TQ::VRWorldTransform* world = core.GetVRWorldTransform();
    ASSERT_NE(world, nullptr);
    world->SetRotation(glm::radians(90.0f));
    world->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));

    Tool tool(&core, "test tool");
    const ToolComponent* component = tool.AddComponent<LinePointerComponent>();
    auto controller = std::make_shared<TQ::VR::NullController>("controller", 0);
    controller->SetPosition(glm::vec3(0.5f, 0.0f, 0.0f));

    const glm::vec3 roomTip(0.5f, 0.0f, -ControllerTipDistance);
    const glm::vec3 worldTip = world->TransformPoint(roomTip);
    ASSERT_GT(glm::distance(worldTip, roomTip), 1.0f) << "the transform moves the point";
    const glm::vec3 tip = component->GetControllerTip(controller);
    EXPECT_NEAR(tip.x, worldTip.x, 1e-5f);
    EXPECT_NEAR(tip.y, worldTip.y, 1e-5f);
    EXPECT_NEAR(tip.z, worldTip.z, 1e-5f);
}
