#include "toolchain/ToolComponent.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "learningmodules/ControllerExercise.h"
#include "learningmodules/LearningModuleState.h"
#include "support/LogCapture.h"
#include "support/RecordingGeometrySharing.h"
#include "sharedconstants/ControllerConstants.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/ControllerExerciseComponent.h"
#include "toolchain/components/LinePointerComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/NullVR.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

TEST_F(ToolComponentWorldTest, TheControllerRayRunsFromJustAheadOfTheTipToItsLength)
{
    Core core(glm::ivec2(96, 96));
    TQ::VRWorldTransform* world = core.GetVRWorldTransform();
    GeometryRenderer* renderer = core.GetGeometryRenderer();
    ASSERT_NE(renderer, nullptr);
    world->SetRotation(glm::radians(90.0f));
    world->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));

    Tool tool(&core, "test tool");
    const ToolComponent* component = tool.AddComponent<LinePointerComponent>();
    auto controller = std::make_shared<TQ::VR::NullController>("controller", 0);
    controller->SetPosition(glm::vec3(0.5f, 0.0f, 1.0f));
    // Points along the room's x axis, which the world turns onto its y axis.
    controller->SetTransform(glm::mat4(glm::vec4(0, 0, 1, 0), glm::vec4(0, 1, 0, 0), glm::vec4(-1, 0, 0, 0),
                                       glm::vec4(0, 0, 0, 1)));
    const glm::vec3 tip = component->GetControllerTip(controller);
    const glm::vec3 pointing(0.0f, 1.0f, 0.0f);

    struct Case
    {
        float length;
        float reach;
    };
    for (const Case& c : {Case{2.5f, 2.5f}, Case{0.0f, 1000.0f}, Case{-3.0f, 1000.0f}})
    {
        SCOPED_TRACE(c.length);
        renderer->Clear(false);
        component->DrawControllerRay(controller, c.length, 0.01f, glm::ivec3(10, 20, 30), false);
        const auto& vertices = renderer->GetVertices();
        ASSERT_EQ(vertices.size(), 2u);
        ASSERT_EQ(renderer->GetLineIndices().size(), 2u);
        const glm::vec3 from(vertices[0].x, vertices[0].y, vertices[0].z);
        const glm::vec3 to(vertices[1].x, vertices[1].y, vertices[1].z);
        EXPECT_LT(glm::distance(from, tip + 0.05f * pointing), 1e-4f);
        EXPECT_LT(glm::distance(to, tip + c.reach * pointing), 1e-3f);
        EXPECT_EQ(vertices[1].r, 10);
        EXPECT_EQ(vertices[1].a, 255);
    }
    renderer->Clear(false);
}

TEST_F(ToolComponentWorldTest, ASharedRayGoesToTheOtherUsersBeforeItIsCommitted)
{
    ZvTest::LogCapture quiet;
    Core core(glm::ivec2(96, 96));
    auto toolchain = std::make_shared<Toolchain>(&core);
    ZvTest::RecordingGeometrySharing sharing;
    ToolchainServices services;
    services.geometrySharing = &sharing;
    toolchain->SetServices(services);

    Tool tool(&core, "test tool");
    tool.SetToolchain(toolchain);
    const ToolComponent* component = tool.AddComponent<LinePointerComponent>();
    auto controller = std::make_shared<TQ::VR::NullController>("controller", 0);
    component->DrawControllerRay(controller, 1.0f, 0.01f, glm::ivec3(255), false);
    EXPECT_TRUE(sharing.calls.empty());
    component->DrawControllerRay(controller, 1.0f, 0.01f, glm::ivec3(255), true);
    EXPECT_EQ(sharing.Pending("points"), std::vector<size_t>{2});
    core.GetGeometryRenderer()->Clear(false);
}

namespace
{
// A controller whose trigger a test holds down.
class TriggerController : public TQ::VR::IController
{
public:
    TriggerController() : IController("trigger", 0) {}
    const std::vector<glm::vec2>& GetAxes() const override { return m_axes; }
    const std::vector<int32_t>& GetButtonStates() const override { return states; }
    void SetVibration(float, int) override {}

    std::vector<int32_t> states = std::vector<int32_t>(5, 0);

private:
    std::vector<glm::vec2> m_axes;
};
} // namespace

TEST_F(ToolComponentWorldTest, TheExerciseComponentPassesPressesToCoresLearningModuleRunner)
{
    Core core(glm::ivec2(96, 96));
    LearningModuleState* runner = core.GetLearningModuleState();
    ASSERT_NE(runner, nullptr);
    ControllerExercise::ButtonAction trigger;
    trigger.button = TQ::VR::IController::Trigger;
    auto exercise = std::make_shared<ControllerExercise>(nullptr, "", "", 3, std::vector{trigger});
    LearningModule module("Buttons");
    LearningModule::ExerciseInfo info;
    info.type = ExerciseTypes::kController;
    info.exercise = exercise;
    module.AddExercise(info);
    runner->RunLearningModule(module);

    Tool tool(&core, "test tool");
    ToolComponent* component = tool.AddComponent<ControllerExerciseComponent>();
    auto controller = std::make_shared<TriggerController>();
    // A press that leaves the chord open, then one that closes it; neither is consumed.
    EXPECT_FALSE(component->ButtonPressed(controller, nullptr, TQ::VR::IController::Menu));
    EXPECT_FALSE(exercise->GetIsCompleted());
    controller->states[TQ::VR::IController::Trigger] = TQ::VR::IController::kPressed;
    EXPECT_FALSE(component->ButtonPressed(controller, nullptr, TQ::VR::IController::Trigger));
    EXPECT_TRUE(exercise->GetIsCompleted());
    EXPECT_EQ(exercise->GetResults().earnedPoints, 3);
    EXPECT_FALSE(runner->IsRunning());
}
