#include "toolchain/ToolComponent.h"

#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "projects/ITransformation.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "sharedconstants/ControllerConstants.h"
#include "toolchain/Tool.h"
#include "toolchain/components/ControllerExerciseComponent.h"
#include "toolchain/components/LinePointerComponent.h"
#include "tqframework/tqvr/NullVR.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace
{
using TQ::VR::IController;
using TQ::VR::IControllerPtr;

// A voxel project that is never initialised, so no graphics context is needed; the
// test places it itself.
class PlacedProject : public VoxelProject
{
public:
    PlacedProject() : VoxelProject(nullptr, false) {}
    using VoxelProject::SetTransformation;
};

class ToolComponentTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_tool = std::make_unique<Tool>(m_core.get(), "test tool");
    }
    void TearDown() override
    {
        m_tool.reset();
        m_core.reset();
        LibraryFolderTest::TearDown();
    }

    // Devices pass the position and the rotation apart: the matrix carries no translation.
    static IControllerPtr ControllerAt(const glm::vec3& position, const glm::mat4& rotation)
    {
        auto controller = std::make_shared<TQ::VR::NullController>("controller", 0);
        controller->SetPosition(position);
        controller->SetTransform(rotation);
        return controller;
    }

    std::unique_ptr<Core> m_core;
    std::unique_ptr<Tool> m_tool;
};

void ExpectNearComponents(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}
} // namespace

TEST_F(ToolComponentTest, TheTipLiesAheadOfTheControllerAlongItsNegativeZ)
{
    const ToolComponent* component = m_tool->AddComponent<LinePointerComponent>();
    const glm::mat4 pitchUp = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0));
    const glm::mat4 yawLeft = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    const struct
    {
        const char* name;
        glm::vec3 position;
        glm::mat4 rotation;
        glm::vec3 tip;
    } cases[] = {
        {"identity at the origin", glm::vec3(0.0f), glm::mat4(1.0f), glm::vec3(0, 0, -ControllerTipDistance)},
        {"identity elsewhere", glm::vec3(1, 2, 3), glm::mat4(1.0f), glm::vec3(1, 2, 3 - ControllerTipDistance)},
        // The controller's z axis turns to -y, so it points along +y.
        {"pitched up", glm::vec3(1, 2, 3), pitchUp, glm::vec3(1, 2 + ControllerTipDistance, 3)},
        // A turn about z leaves the pointing direction alone.
        {"turned about z", glm::vec3(-1, 0, 0), yawLeft, glm::vec3(-1, 0, -ControllerTipDistance)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A Core without graphics has no world transform: the room point is the world point.
        ExpectNearComponents(component->GetControllerTip(ControllerAt(c.position, c.rotation)), c.tip);
    }
}

TEST_F(ToolComponentTest, TheTipInTheProjectIsTheOriginWithoutOneAndLocalWithOne)
{
    const ToolComponent* component = m_tool->AddComponent<LinePointerComponent>();
    const IControllerPtr controller = ControllerAt(glm::vec3(0.5f, 0.25f, 1.0f), glm::mat4(1.0f));
    const glm::vec3 worldTip = component->GetControllerTip(controller);
    ExpectNearComponents(component->GetControllerTipInProject(controller), glm::vec3(0.0f));

    auto* project = new PlacedProject();
    m_core->SetProject(project);
    ASSERT_EQ(m_core->GetCurrentProject(), project);
    // A project is placed only once it is initialised: until then there is no frame to answer in.
    ASSERT_EQ(project->GetTransformation(), nullptr);
    ExpectNearComponents(component->GetControllerTipInProject(controller), glm::vec3(0.0f));

    project->SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    ITransformation* transformation = project->GetTransformation();
    transformation->SetScale(2.0f);
    transformation->SetTranslation(glm::vec3(0.5f, -1.0f, 0.25f));

    const glm::vec3 local = component->GetControllerTipInProject(controller);
    ExpectNearComponents(local, transformation->TransformPointToLocal(worldTip));
    EXPECT_GT(glm::length(local - worldTip), 0.1f);
}

TEST_F(ToolComponentTest, TheExerciseComponentConsumesNothingWithoutARunner)
{
    // A Core without graphics has no learning-module runner.
    ASSERT_EQ(m_core->GetLearningModuleState(), nullptr);
    ToolComponent* component = m_tool->AddComponent<ControllerExerciseComponent>();
    const IControllerPtr hand = ControllerAt(glm::vec3(0.0f), glm::mat4(1.0f));
    const IControllerPtr other = ControllerAt(glm::vec3(1.0f), glm::mat4(1.0f));
    EXPECT_FALSE(component->ButtonPressed(hand, other, IController::Trigger));
    EXPECT_FALSE(component->ButtonReleased(hand, other, IController::Trigger));
    EXPECT_FALSE(component->ButtonTouched(hand, other, IController::Pad));
    EXPECT_TRUE(component->IsHidden());
    EXPECT_FALSE(component->IsRestricted());
}
