#include "DrawProjectFixture.h"

#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "inworld/DroneCamera.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"

#include "support/GlmExpect.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <cstddef>
#include <vector>

namespace
{
using StudioCameraCaptureTest = ZvTest::DrawProjectFixture;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

int BrightPixels(const Raster& picture)
{
    int count = 0;
    for (int y = 0; y < picture.GetSize().y; ++y)
        for (int x = 0; x < picture.GetSize().x; ++x)
            count += picture.GetScanLinePtr(y, 0, true)[size_t(x) * picture.GetBytesPerVoxel()] > 20 ? 1 : 0;
    return count;
}

TEST_F(StudioCameraCaptureTest, AFrameCapturedWithTheStudioCameraOnShowsTheVolumeFromItsPose)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ConfigManager::SetBoolVariable("useMSAA", false);
    Core* core = m_app.GetCore();
    TQ::Camera* camera = core->GetCamera();

    // The view looks away from the data: nothing in the picture.
    PlaceCamera(glm::vec3(0.0f, -4.0f, 0.0f));
    camera->SetDirection(glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(BrightPixels(m_app.OffScreenRender(glm::ivec2(kWidth, kHeight), false, 75.0f)), 0);

    // The studio camera off to the side, aimed at the data.
    DroneCamera* drone = core->GetDroneCamera();
    ASSERT_NE(drone, nullptr);
    drone->SetDronePosition(glm::vec3(3.0f, -3.0f, 1.0f));
    drone->SetFocusMode(1);
    drone->SetCaptureSize({kWidth, kHeight, kWidth, kHeight});
    drone->SetDroneEnabled(true);
    drone->Update();
    ZvTest::ExpectNear(camera->GetPosition(), glm::vec3(3.0f, -3.0f, 1.0f));
    const glm::vec3 toward = glm::normalize(drone->GetFocusPoint() - drone->GetDronePosition());
    ZvTest::ExpectNear(camera->GetDirection(), toward);

    // The frame: the capture manager renders it off screen for the camera's receiver.
    m_app.DrawAll();
    const Raster picture = core->GetCaptureManager()->GetLastRaster();
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(picture.GetSize(), glm::ivec3(kWidth, kHeight, 1));
    const int bright = BrightPixels(picture);
    EXPECT_GT(bright, 20);
    EXPECT_LT(bright, kWidth * kHeight / 2);

    // It is the picture the view takes from the camera's pose toward its focus.
    camera->SetPosition(drone->GetDronePosition());
    camera->SetDirection(toward);
    const Raster reference = m_app.OffScreenRender(glm::ivec2(kWidth, kHeight), false, 75.0f);
    ASSERT_TRUE(reference.Valid());
    // The ray caster's sampling differs a little from one frame to the next: the
    // volume's silhouette is compared, not every byte.
    int agreeing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const size_t at = size_t(x) * picture.GetBytesPerVoxel();
            const bool inPicture = picture.GetScanLinePtr(y, 0, true)[at] > 20;
            const bool inReference = reference.GetScanLinePtr(y, 0, true)[at] > 20;
            agreeing += inPicture == inReference ? 1 : 0;
        }
    EXPECT_GE(agreeing, kWidth * kHeight * 99 / 100);
    drone->SetDroneEnabled(false);
}

// Notes whether the user's head clips the volume each time the project is drawn.
class ClippingProject : public VoxelProject
{
public:
    ClippingProject(IProjectHost* host, bool attached, std::vector<bool>& clipped)
        : VoxelProject(host, attached), m_clipped(clipped)
    {
    }
    void OnNonUIRender(unsigned depth, bool multisampled, const TQ::Camera* camera) override
    {
        m_clipped.push_back(GetOctree().GetUseHeadClipping());
        VoxelProject::OnNonUIRender(depth, multisampled, camera);
    }

private:
    std::vector<bool>& m_clipped;
};

class StudioCameraClippingTest : public ZvTest::DrawProjectFixture
{
protected:
    VoxelProject* MakeProject(IProjectHost* host, bool attached) override
    {
        return new ClippingProject(host, attached, attached ? m_attachedClipped : m_clipped);
    }

    std::vector<bool> m_clipped;
    std::vector<bool> m_attachedClipped;
};

// The studio camera films the volume whole, also with multisampling asked for: the
// head clips neither project in its picture, and clips both again in the eye's view.
TEST_F(StudioCameraClippingTest, TheHeadClipsNothingInTheStudioCamerasPictureAndClipsAgainAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_NO_FATAL_FAILURE(OpenAttachedProject());
    ConfigManager::SetBoolVariable("useMSAA", true);
    Core* core = m_app.GetCore();
    m_app.SetScreenViewportSize({kWidth, kHeight, kWidth, kHeight});
    DroneCamera* drone = core->GetDroneCamera();
    drone->SetDronePosition(glm::vec3(3.0f, -3.0f, 1.0f));
    drone->SetFocusMode(1);
    drone->SetCaptureSize({kWidth, kHeight, kWidth, kHeight});
    drone->SetDroneEnabled(true);
    drone->Update();
    m_clipped.clear();
    m_attachedClipped.clear();

    m_app.DrawAll();
    // The studio camera's picture first, then the window's view.
    EXPECT_EQ(m_clipped, (std::vector<bool>{false, true}));
    EXPECT_EQ(m_attachedClipped, (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_project->GetOctree().GetUseHeadClipping());
    EXPECT_TRUE(m_attached->GetOctree().GetUseHeadClipping());
    const Raster picture = core->GetCaptureManager()->GetLastRaster();
    ASSERT_TRUE(picture.Valid());
    EXPECT_GT(BrightPixels(picture), 20) << "the single-sampled target holds the picture";

    // Without the studio camera a picture leaves the head's clipping alone.
    drone->SetDroneEnabled(false);
    m_clipped.clear();
    ASSERT_TRUE(m_app.OffScreenRender(glm::ivec2(kWidth, kHeight), false, 75.0f).Valid());
    EXPECT_EQ(m_clipped, std::vector<bool>{true});
    ConfigManager::SetBoolVariable("useMSAA", false);
}
} // namespace
