#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/raster/Raster.h"
#include "inworld/DroneCamera.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "narration/RecordedStreamBuilder.h"
#include "narration/player/NarrationPlayer.h"
#include "startup/IStateProcessor.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Toolchain.h"
#include "toolchain/gl/ScriptedHeadsetFactory.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// What of the user's own interface (the hands' tools, the watch and flip menu on the
// wrist, the menus) a picture shows: the window's view, a screenshot, a key-frame
// video and the studio camera's picture, drawn by the running application.
namespace
{
using TQ::VR::IController;

// A narration of ten one-second entries whose narrator and viewer stand away from the
// headset user.
NarrationTest::Stream NarratorAside()
{
    const glm::vec3 eye(5.0f, 5.0f, 1.5f);
    NarrationTest::Stream stream;
    for (int i = 0; i <= 10; ++i)
        stream.Entry(double(i), NarrationTest::Records()
                                    .Head(glm::translate(glm::mat4(1.0f), eye))
                                    .Vec3(IStateProcessor::NarrationViewerPosition, eye)
                                    .Vec3(IStateProcessor::NarrationViewerLookDirection, glm::vec3(0.0f, 1.0f, 0.0f)));
    return stream;
}

// Pixels in which two pictures of one size differ.
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int bytesPerPixel)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i + 2 < a.size(); i += size_t(bytesPerPixel))
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    return count;
}

std::vector<uint8_t> Bytes(const Raster& picture)
{
    if (!picture.Valid())
        return {};
    const uint8_t* data = picture.GetScanLinePtr(0, 0, true);
    return std::vector<uint8_t>(data, data + picture.GetDataSize());
}

class InterfacesInPicturesTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        m_renderTools = ConfigManager::GetBoolVariable("RenderToolsForScreenshot");
        ConfigManager::SetBoolVariable("RenderToolsForScreenshot", true);
    }

    void TearDown() override
    {
        if (m_core)
        {
            ZvTest::LogCapture quiet;
            m_core->GetKeyFrameManager()->SetIsCapturing(false);
            m_core->GetDroneCamera()->SetDroneEnabled(false);
            m_core->GetNarrationPlayer()->StopPlaying();
            if (m_device)
                m_core->GetVRSelector()->TrySetState(VRSelector::Desktop);
        }
        m_left.reset();
        m_right.reset();
        m_device.reset();
        ConfigManager::SetBoolVariable("RenderToolsForScreenshot", m_renderTools);
        WindowedApplicationTest::TearDown();
    }

    // The scripted headset with both hands, which hold the toolchain's first tools;
    // one of them wears the watch.
    void StartHeadset()
    {
        m_device = std::make_shared<ZvTest::ScriptedVRDevice>(TQ::VR::Oculus);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_device));
        {
            ZvTest::LogCapture quiet;
            ASSERT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        }
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        for (const auto& controller : {m_left, m_right})
            controller->SetButton(IController::Trigger, 0);
        m_app.Update(0.016f);
        m_app.DrawAll();
        ASSERT_NE(m_app.GetToolchain()->GetPrimaryController(), nullptr);
        TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        world.StopTransitions();
        world.SetPosition(glm::vec3(0.0f));
        world.SetRotation(0.0f);
        m_app.Update(0.016f);
        m_app.DrawAll();
    }

    // Both hands 35 cm ahead of the view, a hand's width to either side and pointing
    // across it, or as far behind it; a frame then places the tools and the watch.
    void HandsAhead(bool ahead, const TQ::Camera& view)
    {
        const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        const glm::vec3 eye = view.GetPosition();
        const glm::vec3 look = glm::normalize(view.GetDirection());
        const glm::vec3 across = glm::normalize(glm::cross(look, view.GetUp()));
        const glm::vec3 up = glm::cross(across, look);
        // The controller's -z along the view's right, its y up.
        const glm::mat4 pointing(glm::vec4(look, 0.0f), glm::vec4(up, 0.0f), glm::vec4(-across, 0.0f),
                                 glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        const glm::mat4 tracked = world.InverseTransformMatrix(pointing);
        const glm::vec3 middle = eye + (ahead ? 0.35f : -0.35f) * look - 0.05f * up;
        m_left->SetPose(world.InverseTransformPoint(middle - 0.06f * across), tracked);
        m_right->SetPose(world.InverseTransformPoint(middle + 0.06f * across), tracked);
        m_app.Update(0.016f);
        m_app.DrawAll();
    }

    static void PlaceCaptureCamera(TQ::Camera& camera)
    {
        camera.SetPosition(glm::vec3(0.0f, -1.0f, 1.5f));
        camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
        camera.SetDirection(glm::vec3(0.0f, 1.0f, 0.0f));
    }

    std::vector<uint8_t> Window()
    {
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ReadPixels(0, 0, kWindowSize, kWindowSize);
    }

    std::shared_ptr<ZvTest::ScriptedVRDevice> m_device;
    std::shared_ptr<ZvTest::ScriptedController> m_left;
    std::shared_ptr<ZvTest::ScriptedController> m_right;
    bool m_renderTools = false;
};
} // namespace

// The hand in view or behind the head changes a picture only where the user's tools
// belong in it: the window, a screenshot with the tools on and the studio camera's
// picture; not a key-frame video filmed from the head, nor a screenshot with the tools
// off, nor the headset's view while a narration video is made.
TEST_F(InterfacesInPicturesTest, TheHandsToolsAndWatchShowOnlyInThePicturesTheyBelongIn)
{
    ASSERT_NO_FATAL_FAILURE(StartHeadset());
    enum Source
    {
        Eye,
        Capture,
    };
    struct Case
    {
        const char* name;
        Source source;
        bool renderTools;
        bool keyFrameVideo;
        bool studioCamera;
        bool narration;
        bool toolsShown;
    };
    const Case cases[] = {
        {"the headset's view", Eye, true, false, false, false, true},
        {"a screenshot", Capture, true, false, false, false, true},
        {"a screenshot without the tools", Capture, false, false, false, false, false},
        {"a key-frame video", Capture, true, true, false, false, false},
        {"the studio camera's picture", Capture, true, false, true, false, true},
        {"the headset's view during a narration video", Eye, true, true, false, true, false},
    };
    KeyFrameManager& keyFrames = *m_core->GetKeyFrameManager();
    DroneCamera& studio = *m_core->GetDroneCamera();
    NarrationPlayer& narration = *m_core->GetNarrationPlayer();
    for (const Case& c : cases)
    {
        ConfigManager::SetBoolVariable("RenderToolsForScreenshot", c.renderTools);
        if (c.narration)
        {
            ASSERT_TRUE(narration.PlayPresentation("Aside", NarratorAside().Handle())) << c.name;
            narration.Update(0.0);
            ASSERT_EQ(narration.GetState(), NarrationPlayer::Playing) << c.name;
        }
        std::vector<uint8_t> pictures[2];
        for (const bool ahead : {true, false})
        {
            // The window looks from the tracked eye; a capture from a camera of its own,
            // level, where a key frame or the studio camera would put it.
            TQ::Camera& camera = *m_core->GetCamera();
            if (c.source == Capture)
                PlaceCaptureCamera(camera);
            HandsAhead(ahead, camera);
            if (c.source == Capture)
                PlaceCaptureCamera(camera);
            if (c.studioCamera)
            {
                studio.SetDroneEnabled(true);
                ASSERT_TRUE(studio.GetIsDroneEnabled()) << c.name;
            }
            keyFrames.SetIsCapturing(c.keyFrameVideo);
            pictures[ahead] = c.source == Eye ? Window() : Bytes(m_app.OffScreenRender(glm::ivec2(96), false, 60.0f));
            keyFrames.SetIsCapturing(false);
            studio.SetDroneEnabled(false);
            ASSERT_FALSE(pictures[ahead].empty()) << c.name;
        }
        if (c.narration)
            narration.StopPlaying();
        const int differing = Differing(pictures[0], pictures[1], c.source == Eye ? 4 : 3);
        if (c.toolsShown)
            EXPECT_GT(differing, 50) << c.name;
        else
            EXPECT_EQ(differing, 0) << c.name;
    }
}

// While a narration's recording starts (and takes its preview picture), the interface
// steps aside: a picture with the tools on shows the open menu's panels only once the
// recording's first frames have passed. The same picture with the tools off is the
// scene without them.
TEST_F(InterfacesInPicturesTest, AnOpenMenuStepsAsideWhileTheInterfaceShouldHide)
{
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    if (menus.IsEmpty())
        menus.PushEmptyState();
    menus.SetMenusOpen(true);
    m_app.Update(0.016f);
    const auto picture = [this](bool tools) {
        ConfigManager::SetBoolVariable("RenderToolsForScreenshot", tools);
        // The frame draws the panels' pictures first.
        m_app.DrawAll();
        // Wide enough for the panels at either side of the view.
        return Bytes(m_app.OffScreenRender(glm::ivec2(96), false, 100.0f));
    };
    ASSERT_GT(Differing(picture(false), picture(true), 3), 100) << "the open menu is in a picture with the tools";

    NarrationPlayer& narration = *m_core->GetNarrationPlayer();
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(narration.StartRecording());
    }
    ASSERT_TRUE(narration.InterfacesShouldHide());
    const std::vector<uint8_t> scene = picture(false);
    EXPECT_EQ(Differing(scene, picture(true), 3), 0) << "the open menu shows while the interface should hide";
    for (int frame = 0; frame < 10 && narration.InterfacesShouldHide(); ++frame)
        m_app.Update(0.016f);
    ASSERT_FALSE(narration.InterfacesShouldHide());
    EXPECT_GT(Differing(scene, picture(true), 3), 100) << "the menu is back";
    ZvTest::LogCapture quiet;
    narration.StopRecording();
    narration.DiscardRecording();
}
