#include "HandToolPictureFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <epoxy/gl.h>

#include <memory>
#include <tuple>

namespace
{
using ZvTest::ScriptedController;

// The opened project with the transformation tool in both hands of Core's toolchain.
class TransformationToolPictureTest : public ZvTest::HandToolPictureFixture
{
protected:
    void StartHands()
    {
        StartToolchain(TQ::VR::Oculus);
        ZvTest::LogCapture quiet;
        ASSERT_NE(m_toolchain->SetPrimaryTool("transformTool"), nullptr);
        ASSERT_NE(m_toolchain->SetSecondaryTool("transformTool"), nullptr);
        // As the application's neighbours do: hand 1 is the display's first controller.
        m_app.GetCore()->GetVirtualDisplay()->SetControllers(m_right, m_left);
    }

    // Poses a controller so that its tip lies at the world point, pointing down and so
    // away from the floating screen, which would take the trigger.
    void PutTip(const std::shared_ptr<ScriptedController>& controller, const glm::vec3& worldTip)
    {
        const TQ::VRWorldTransform& world = *m_app.GetCore()->GetVRWorldTransform();
        const glm::mat4 down = world.InverseTransformMatrix(glm::mat4(1.0f));
        controller->SetPose(world.InverseTransformPoint(worldTip), down);
        const TransformationTool& tool =
            *m_toolchain->GetActiveTool(controller)->GetComponent<TransformationTool>();
        const glm::vec3 error = tool.GetControllerTip(controller) - worldTip;
        controller->SetPose(world.InverseTransformPoint(worldTip - error), down);
    }
};
} // namespace

TEST_F(TransformationToolPictureTest, TwoHandsMoveAndScaleTheOpenedProjectInThePicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_NO_FATAL_FAILURE(StartHands());
    const auto [left0, right0] = Picture();
    ASSERT_GE(left0, 0) << "the project is in the picture";

    // Both hands take the volume by its middle, then move apart by a quarter and to
    // the right together.
    PutTip(m_left, glm::vec3(-0.4f, 0.0f, 0.0f));
    PutTip(m_right, glm::vec3(0.4f, 0.0f, 0.0f));
    m_toolchain->Update(0.01f);
    Trigger(m_left, true);
    Trigger(m_right, true);
    for (const auto& hand : {m_left, m_right})
        ASSERT_EQ(m_toolchain->GetActiveTool(hand)->GetComponent<TransformationTool>()->GetGrabTarget(),
                  TransformationTool::Current);
    const glm::vec3 shift(0.3f, 0.0f, 0.0f);
    for (int step = 1; step <= 5; ++step)
    {
        const float f = float(step) / 5.0f;
        const float half = 0.4f * (1.0f + 0.25f * f);
        PutTip(m_left, f * shift + glm::vec3(-half, 0.0f, 0.0f));
        PutTip(m_right, f * shift + glm::vec3(half, 0.0f, 0.0f));
        m_toolchain->Update(0.01f);
    }
    Trigger(m_left, false);
    Trigger(m_right, false);
    m_toolchain->Update(0.01f);

    const glm::mat4 volume = m_project->GetTransformation()->GetVolumeTransform();
    EXPECT_NEAR(glm::length(glm::vec3(volume[0])), 1.25f / 8.0f, 1e-3f);
    const auto [left1, right1] = Picture();
    ASSERT_GE(left1, 0);
    const float middle0 = 0.5f * float(left0 + right0);
    const float middle1 = 0.5f * float(left1 + right1);
    EXPECT_GT(middle1, middle0 + 5.0f) << "the volume stands further right";
    EXPECT_GT(float(right1 - left1), 1.15f * float(right0 - left0)) << "and is larger";
    EXPECT_TRUE(m_project->GetIsTransformationDirty());
}
