#include "zvapplication/zvApplication.h"

#include "capture/CaptureManager.h"
#include "core/Core.h"
#include "inworld/DroneCamera.h"
#include "platform/openvr/FakeOpenVRRuntime.h"
#include "support/LogCapture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/ViveVR.h"
#include "vrselector/HeadsetRuntimes.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kEyeWidth = 128;
constexpr int kEyeHeight = 96;

// Runtime rows (row-major 3 x 4) of a rotation by angle about the runtime's up
// axis (y) and a translation.
OpenVR::Matrix34 RuntimePose(float angle, const glm::vec3& position)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return OpenVR::Matrix34{{{c, 0, s, position.x}, {0, 1, 0, position.y}, {-s, 0, c, position.z}}};
}

OpenVR::Matrix34 EyeOffset(float x)
{
    return OpenVR::Matrix34{{{1, 0, 0, x}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

// The application's own selector switched to the OpenVR device over a scripted
// runtime: a headset standing at the room's start, its eyes a set distance apart,
// both with the same symmetric frustum unless a test says otherwise.
class HeadsetEyesTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        m_runtime->Connect(0, OpenVR::ClassHeadset, "", "headset");
        m_runtime->targetWidth = kEyeWidth;
        m_runtime->targetHeight = kEyeHeight;
        m_runtime->projection = {{{-1.0f, 1.0f, -0.75f, 0.75f}, {-1.0f, 1.0f, -0.75f, 0.75f}}};
        SetEyeDistance(0.06f);
        m_runtime->devices[0].pose = RuntimePose(0.0f, glm::vec3(0.0f, 1.6f, 0.0f));
        HeadsetRuntimes::UseOpenVRLayer(m_runtime);
        {
            ZvTest::LogCapture quiet;
            ASSERT_TRUE(m_core->GetVRSelector()->TrySetState(VRSelector::OpenVR));
        }
        m_device = std::dynamic_pointer_cast<TQ::VR::ViveVR>(m_core->GetVRSelector()->GetVR());
        ASSERT_NE(m_device, nullptr);
        // The change of tracking space puts the room at its start; let it settle.
        for (int i = 0; i < 3; ++i)
            m_app.Update(0.016f);
        m_core->GetVRWorldTransform()->StopTransitions();
    }

    void TearDown() override
    {
        if (m_core)
        {
            ZvTest::LogCapture quiet;
            m_core->GetVRSelector()->TrySetState(VRSelector::Desktop);
        }
        m_device.reset();
        HeadsetRuntimes::UseOpenVRLayer(nullptr);
        WindowedApplicationTest::TearDown();
    }

    void SetEyeDistance(float distance)
    {
        m_runtime->eyeToHead = {EyeOffset(-0.5f * distance), EyeOffset(0.5f * distance)};
    }

    void Frame()
    {
        m_app.Update(0.016f);
        m_app.DrawAll();
    }

    // The eye's picture as the device hands it to the runtime.
    std::vector<uint8_t> Eye(int eye) const
    {
        std::vector<uint8_t> pixels(size_t(kEyeWidth) * kEyeHeight * 4);
        glBindTexture(GL_TEXTURE_2D, m_device->GetResolveTexture(eye));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    static long Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        long sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            sum += std::abs(int(a[i]) - int(b[i]));
        return sum;
    }

    std::shared_ptr<OpenVR::FakeRuntime> m_runtime = std::make_shared<OpenVR::FakeRuntime>();
    std::shared_ptr<TQ::VR::ViveVR> m_device;
};

TEST_F(HeadsetEyesTest, TheEyesSeeFromTheirOwnPlacesAndTheViewTurnsWithTheHead)
{
    // Both eyes at one place see one picture.
    SetEyeDistance(0.0f);
    Frame();
    EXPECT_EQ(Eye(0), Eye(1));

    // Six centimetres apart they differ.
    SetEyeDistance(0.06f);
    Frame();
    const std::vector<uint8_t> left = Eye(0);
    const std::vector<uint8_t> right = Eye(1);
    EXPECT_GT(Difference(left, right), 0L);
    // The camera stands at the last eye, in the world.
    const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
    const TQ::Camera& camera = *m_core->GetCamera();
    const glm::vec3 head = world.GetHeadPosition();
    const glm::vec3 ahead = camera.GetDirection();
    EXPECT_NEAR(glm::distance(camera.GetPosition(), head), 0.03f, 1e-4f);

    // A quarter turn of the head to the left turns the view and the picture.
    m_runtime->devices[0].pose = RuntimePose(glm::radians(90.0f), glm::vec3(0.0f, 1.6f, 0.0f));
    Frame();
    const glm::vec3 turned = glm::vec3(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)) *
                                       glm::vec4(ahead, 0.0f));
    EXPECT_NEAR(glm::distance(camera.GetDirection(), turned), 0.0f, 1e-4f);
    EXPECT_GT(Difference(Eye(0), left), Difference(left, right));
}

TEST_F(HeadsetEyesTest, EachEyeIsDrawnThroughTheFrustumTheRuntimeReports)
{
    m_runtime->projection[1] = {-0.9f, 1.1f, -1.2f, 0.8f};
    Frame();
    const TQ::Camera& camera = *m_core->GetCamera();
    TQ::VR::EyeView view;
    m_device->BeginEye(1, view);
    m_device->EndEye(1);
    TQ::Camera expected;
    expected.SetNearFar(camera.GetNear(), camera.GetFar());
    expected.SetFrustumBounds(view.tanLeft, view.tanRight, view.tanUp, view.tanDown);
    expected.SetFrustum();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(camera.GetProjection()[c][r], expected.GetProjection()[c][r], 1e-5f) << c << "," << r;
    // Not the symmetric frustum of a desktop view.
    EXPECT_GT(std::abs(camera.GetProjection()[2][0]), 0.05f);
}

// While the studio camera films, the window shows its picture, which the headset's
// mirror does not cover; the eyes still go to the runtime.
TEST_F(HeadsetEyesTest, WhileTheStudioCameraFilmsTheWindowShowsItsPicture)
{
    // The selector's panel out of the way: the whole window shows the view.
    m_app.OnKeyPressed(TQ::BasicEvents::OnKeyEvent{TQ::BasicEvents::KeyV, 0, TQ::BasicEvents::KeyReleased});
    ASSERT_TRUE(m_core->GetVRSelector()->GetIsHidden());
    const auto window = [this] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ReadPixels(0, 0, kWindowSize, kWindowSize);
    };
    Frame();
    const std::vector<uint8_t> mirrored = window();

    DroneCamera& drone = *m_core->GetDroneCamera();
    drone.SetDronePosition(glm::vec3(1.5f, -2.5f, 1.2f));
    drone.SetDroneEnabled(true);
    ASSERT_TRUE(drone.GetIsDroneEnabled());
    const size_t submitted = m_runtime->submissions.size();
    Frame();
    EXPECT_EQ(m_runtime->submissions.size(), submitted + 2);
    const Raster picture = m_core->GetCaptureManager()->GetLastRaster();
    ASSERT_TRUE(picture.Valid());
    ASSERT_EQ(picture.GetSize(), glm::ivec3(kWindowSize, kWindowSize, 1));
    const std::vector<uint8_t> shown = window();
    const int channels = picture.GetBytesPerVoxel();
    int same = 0;
    for (int y = 0; y < kWindowSize; ++y)
        for (int x = 0; x < kWindowSize; ++x)
        {
            const uint8_t* filmed = picture.GetScanLinePtr(y, 0, true) + size_t(x) * channels;
            const uint8_t* pixel = &shown[(size_t(y) * kWindowSize + size_t(x)) * 4];
            same += filmed[0] == pixel[0] && filmed[1] == pixel[1] && filmed[2] == pixel[2] ? 1 : 0;
        }
    EXPECT_EQ(same, kWindowSize * kWindowSize) << "the window holds the studio camera's picture";
    EXPECT_NE(shown, mirrored) << "not the headset's mirror";
    drone.SetDroneEnabled(false);
}
} // namespace
