#include "DrawProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <epoxy/gl.h>

#include <memory>
#include <tuple>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

constexpr int kCutPictureSize = ZvTest::GLTest::kWindowSize;

// The opened project with the cut-plane tool in the right hand of Core's toolchain,
// driven by a scripted hand controller.
class CutPlaneToolPictureTest : public ZvTest::DrawProjectFixture
{
protected:
    void StartHands()
    {
        ZvTest::LogCapture quiet;
        // The trigger cuts; it does not also grab the room.
        m_grabMove = ConfigManager::GetBoolVariable("grabMove");
        ConfigManager::SetBoolVariable("grabMove", false);
        // Cancels the controller's own tilt, so the plane's normal is the hand's -y axis.
        ConfigManager::SetFloatVariable("cutplaneAngleOffset", 30.0f);
        ConfigManager::SetBoolVariable("useSlabClippingR", false);
        ConfigManager::SetBoolVariable("showPatchR", false);
        m_toolchain = std::make_shared<Toolchain>(m_app.GetCore());
        m_toolchain->Init();
        m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Vive);
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        m_right->SetIsRightHand(true);
        for (const auto& controller : {m_left, m_right})
            controller->SetButton(IController::Trigger, 0);
        m_device->PollEvents(m_toolchain.get());
        ASSERT_NE(m_toolchain->SetSecondaryTool("CutplaneTool"), nullptr);
    }

    void TearDown() override
    {
        m_toolchain.reset();
        ConfigManager::SetFloatVariable("cutplaneAngleOffset", 0.0f);
        ConfigManager::SetBoolVariable("grabMove", m_grabMove);
        DrawProjectFixture::TearDown();
    }

    CutPlane* Logic() const { return m_toolchain->GetActiveTool(m_right)->GetComponent<CutPlane>(); }

    void Trigger(bool down)
    {
        m_right->SetButton(IController::Trigger, down ? IController::kTouched | IController::kPressed : 0);
        m_device->Queue(down ? ScriptedVRDevice::Pressed : ScriptedVRDevice::Released, m_right, m_left,
                        IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
    }

    // The first and last bright column of the picture's middle row; (-1, -1) for none.
    std::pair<int, int> Picture()
    {
        m_app.SetScreenViewportSize({kCutPictureSize, kCutPictureSize, kCutPictureSize, kCutPictureSize});
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        int first = -1;
        int last = -1;
        for (int x = 0; x < kCutPictureSize; ++x)
            if (int(ReadPixel(x, kCutPictureSize / 2) & 0xFF) > 20)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    std::shared_ptr<Toolchain> m_toolchain;
    std::shared_ptr<ScriptedVRDevice> m_device;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
    bool m_grabMove = true;
};
} // namespace

TEST_F(CutPlaneToolPictureTest, AHandHeldCutTakesHalfTheVolumeOutOfThePicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_NO_FATAL_FAILURE(StartHands());
    const auto [left0, right0] = Picture();
    ASSERT_GE(left0, 0) << "the project is in the picture";

    // The hand's -y axis along the world's x: a plane through the middle, across the view.
    const TQ::VRWorldTransform& world = *m_app.GetCore()->GetVRWorldTransform();
    const glm::mat4 hand(glm::vec4(0, 0, 1, 0), glm::vec4(-1, 0, 0, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 0, 1));
    const glm::mat4 rotation = world.InverseTransformMatrix(hand);
    m_right->SetPose(world.InverseTransformPoint(glm::vec3(0.0f)), rotation);
    Trigger(true);
    m_toolchain->Update(0.01f);
    ASSERT_TRUE(Logic()->IsHeld());
    // Move the hand so that the cut passes through the volume's centre.
    glm::vec3 target(0.0f);
    for (int step = 0; step < 3; ++step)
    {
        target -= Logic()->GetPlanePoint();
        m_right->SetPose(world.InverseTransformPoint(target), rotation);
        m_toolchain->Update(0.01f);
    }
    EXPECT_NEAR(Logic()->GetPlanePoint().x, 0.0f, 1e-3f);
    EXPECT_NEAR(std::abs(Logic()->GetPlaneNormal().x), 1.0f, 1e-4f);
    Trigger(false);
    m_toolchain->Update(0.01f);
    ASSERT_NE(m_project->GetOctree().GetCutPlaneList()[0], glm::vec4(0.0f));

    const auto [left1, right1] = Picture();
    ASSERT_GE(left1, 0) << "half the volume stays";
    const float before = float(right0 - left0);
    const float after = float(right1 - left1);
    EXPECT_LT(after, 0.75f * before) << "the cut half is gone";
    EXPECT_GT(after, 0.25f * before);
    EXPECT_TRUE(left1 > left0 + 5 || right1 < right0 - 5) << "one side of the picture moved in";
}
