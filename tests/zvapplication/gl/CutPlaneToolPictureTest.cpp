#include "HandToolPictureFixture.h"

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
// The opened project with the cut-plane tool in the right hand of Core's toolchain.
class CutPlaneToolPictureTest : public ZvTest::HandToolPictureFixture
{
protected:
    void StartHands()
    {
        // Cancels the controller's own tilt, so the plane's normal is the hand's -y axis.
        ConfigManager::SetFloatVariable("cutplaneAngleOffset", 30.0f);
        ConfigManager::SetBoolVariable("useSlabClippingR", false);
        ConfigManager::SetBoolVariable("showPatchR", false);
        StartToolchain(TQ::VR::Vive, true);
        ZvTest::LogCapture quiet;
        ASSERT_NE(m_toolchain->SetSecondaryTool("CutplaneTool"), nullptr);
    }

    void TearDown() override
    {
        ConfigManager::SetFloatVariable("cutplaneAngleOffset", 0.0f);
        HandToolPictureFixture::TearDown();
    }

    CutPlane* Logic() const { return m_toolchain->GetActiveTool(m_right)->GetComponent<CutPlane>(); }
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
    Trigger(m_right, true);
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
    Trigger(m_right, false);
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
