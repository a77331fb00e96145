#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "desktopscenecontroller/DesktopSceneController.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "keyframes/KeyFrameManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "monitorlaser/MonitorLaser.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "toolchain/gl/ScriptedHeadsetFactory.h"
#include "tqframework/camera/CameraFreeFlightController.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqgui/GUIElement.h"
#include "vrselector/VRSelector.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>

namespace
{
using TQ::BasicEvents::OnKeyEvent;
using TQ::BasicEvents::OnMouseButtonEvent;

class HeadsetWiringTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_selector = m_core->GetVRSelector();
        m_factory->openVRReady = true;
        m_selector->SetHeadsetFactory(m_factory);
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    }

    void Release(int key) { m_app.OnKeyPressed(OnKeyEvent{key, 0, TQ::BasicEvents::KeyReleased}); }

    // The monitor pointer's beam size.
    static constexpr float kBeamSize = 0.002f;

    // Whether a frame's update draws the monitor pointer's beam.
    bool BeamDrawn()
    {
        GeometryRenderer* renderer = m_core->GetGeometryRenderer();
        renderer->Clear(false);
        m_app.Update(0.016f);
        // The move tool's gizmo at each hand adds cones of size 0 to 0.005; the beam is a
        // cylinder of the laser's own size.
        const std::vector<GeometryVertex>& vertices = renderer->GetVertices();
        for (const uint32_t index : renderer->GetCylinderIndices())
            if (vertices[index].size == kBeamSize)
                return true;
        return false;
    }

    VRSelector* m_selector = nullptr;
    std::shared_ptr<ZvTest::FakeHeadsetFactory> m_factory = std::make_shared<ZvTest::FakeHeadsetFactory>();
};
} // namespace

TEST_F(HeadsetWiringTest, TheFrameDrawsThroughTheSelectorsDevice)
{
    EXPECT_EQ(m_app.GetVRDevice(), m_selector->GetVR());
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    const std::shared_ptr<ZvTest::FakeHeadset> headset = m_factory->lastOpenVR;
    EXPECT_EQ(m_app.GetVRDevice(), headset);
    m_app.DrawAll();
    EXPECT_EQ(headset->eyesBegun, (std::vector<int>{0, 1}));
}

TEST_F(HeadsetWiringTest, TheMonitorPointersBeamShowsOnlyInAHeadsetWhileTheButtonIsHeld)
{
    const OnMouseButtonEvent press{TQ::BasicEvents::MouseLeft, TQ::BasicEvents::ButtonPressed};
    const OnMouseButtonEvent release{TQ::BasicEvents::MouseLeft, TQ::BasicEvents::ButtonReleased};
    m_app.OnMousePressed(press);
    EXPECT_FALSE(BeamDrawn());
    m_app.OnMousePressed(release);

    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    EXPECT_FALSE(BeamDrawn());
    m_app.OnMousePressed(press);
    EXPECT_TRUE(BeamDrawn());

    // The studio camera hides it.
    ZvTest::FakeSelectorServices services;
    m_selector->SetServices(services.All());
    services.drone = true;
    EXPECT_FALSE(BeamDrawn());
    m_selector->SetServices({});
    m_app.OnMousePressed(release);
    EXPECT_FALSE(BeamDrawn());
}

TEST_F(HeadsetWiringTest, TheDesktopSceneControllerRestsWhileAHeadsetIsInUse)
{
    const auto path = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "tiny");
    ASSERT_TRUE(m_app.OpenProjectByPath(path.string()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_core->GetCurrentProject() && std::chrono::steady_clock::now() < end)
        m_app.Update(0.016f);
    ASSERT_NE(m_core->GetCurrentProject(), nullptr);
    DesktopSceneController* controller = m_app.GetDesktopSceneController();
    const OnKeyEvent shiftDown{TQ::BasicEvents::KeyLeftShift, 0, TQ::BasicEvents::KeyPressed};

    // Shift held gives the desktop cut plane, until the headset comes on.
    m_app.Update(0.016f);
    m_app.OnKeyPressed(shiftDown);
    EXPECT_TRUE(controller->IsCutPlaneMode());
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    m_app.Update(0.016f);
    EXPECT_FALSE(controller->IsCutPlaneMode());
    m_app.OnKeyPressed(shiftDown);
    EXPECT_FALSE(controller->IsCutPlaneMode());
}

TEST_F(HeadsetWiringTest, ThePanelIsDrawnOverTheDesktopViewUntilVHidesIt)
{
    // The screenshot button, the panel's control nearest the window's bottom-right
    // corner (the small test window does not reach the others): the window's pixels
    // under it, counted from the bottom-left corner as the read-back is.
    auto underTheButton = [this] {
        m_app.Update(0.016f);
        m_app.DrawAll();
        const GUIElement* button = m_selector->GetPanel()->FindChild("catalogue");
        EXPECT_NE(button, nullptr);
        if (!button)
            return std::vector<uint8_t>();
        const TQ::ScreenBufferSizes& sizes = m_app.GetScreenViewportSize();
        const float aspect = float(sizes.framebufferWidth) / float(sizes.framebufferHeight);
        const glm::vec2 toPixels(float(sizes.framebufferWidth) / (2.0f * aspect), float(sizes.framebufferHeight) / 2.0f);
        const glm::vec2 corner = (button->GetCentre() - button->GetHalfSize() + glm::vec2(aspect, 1.0f)) * toPixels;
        const glm::vec2 size = 2.0f * button->GetHalfSize() * toPixels;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ReadPixels(int(corner.x), int(corner.y), int(size.x), int(size.y));
    };
    const std::vector<uint8_t> shown = underTheButton();
    ASSERT_FALSE(shown.empty());
    Release(TQ::BasicEvents::KeyV);
    const std::vector<uint8_t> hidden = underTheButton();
    EXPECT_NE(hidden, shown) << "the view without the panel";
    Release(TQ::BasicEvents::KeyV);
    EXPECT_EQ(underTheButton(), shown) << "the panel back over the view";
}

TEST_F(HeadsetWiringTest, VHidesThePanelAndEscapeLeavesFullScreen)
{
    EXPECT_FALSE(m_selector->GetIsHidden());
    Release(TQ::BasicEvents::KeyV);
    EXPECT_TRUE(m_selector->GetIsHidden());
    Release(TQ::BasicEvents::KeyV);
    EXPECT_FALSE(m_selector->GetIsHidden());

    m_selector->SetFullscreen(true);
    EXPECT_TRUE(m_selector->GetFullscreen());
    Release(TQ::BasicEvents::KeyEscape);
    EXPECT_FALSE(m_selector->GetFullscreen());
}

// A headset whose room changes from seated to standing puts the camera and room back
// to their start pose once, and a video being captured starts over from time 0.
TEST_F(HeadsetWiringTest, AChangedTrackingSpaceResetsTheViewAndTheCapturesTime)
{
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    const std::shared_ptr<ZvTest::FakeHeadset> headset = m_factory->lastOpenVR;
    TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    TQ::CameraFreeFlightController* controller = m_app.GetCameraController();
    ASSERT_NE(controller, nullptr);
    m_app.Update(0.016f);

    struct Case
    {
        int space;
        bool capturing;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}})
    {
        const glm::vec3 away(5.0f, 4.0f, 3.0f);
        world->SetPosition(away);
        keyFrames->SetShouldStartCapture(c.capturing);
        keyFrames->SetTime(700, false);
        headset->trackingSpace = c.space;
        m_app.Update(0.016f);
        EXPECT_EQ(controller->IsStanding(), c.space == 0) << c.space;
        EXPECT_NE(world->GetPosition(), away) << c.space;
        const glm::vec3 head = world->GetHeadPosition();
        EXPECT_NEAR(head.x, 0.0f, 1e-4f) << c.space;
        EXPECT_NEAR(head.y, -0.5f, 1e-4f) << c.space;
        EXPECT_EQ(keyFrames->GetTime(), c.capturing ? 0 : 700) << c.space;
        keyFrames->SetShouldStartCapture(false);

        // The same space the next frame changes nothing.
        world->SetPosition(away);
        m_app.Update(0.016f);
        EXPECT_EQ(world->GetPosition(), away) << c.space;
    }
}

// The frame lets the renderer grow masks while a headset is in use, alone, and stops
// it on the desktop and in a session.
TEST_F(HeadsetWiringTest, MasksGrowOnlyInAHeadsetOutsideASession)
{
    VoxelProject* project = ZvTest::OpenTinyProject(m_app, m_environment.Dir().Path());
    ASSERT_NE(project, nullptr);
    const std::shared_ptr<DenseVoxelRenderer> renderer = project->GetDVR().lock();
    ASSERT_NE(renderer, nullptr);
    m_app.DrawAll();
    EXPECT_FALSE(renderer->GetAllowMaskDilation()) << "desktop";
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    m_app.DrawAll();
    EXPECT_TRUE(renderer->GetAllowMaskDilation()) << "headset";
    {
        ZvTest::LogCapture quiet;
        m_selector->TrySetState(VRSelector::Desktop);
    }
    m_app.DrawAll();
    EXPECT_FALSE(renderer->GetAllowMaskDilation()) << "desktop again";
}


namespace
{
// A scripted headset that counts its updates and event polls.
class CountingHeadset : public ZvTest::ScriptedVRDevice
{
public:
    CountingHeadset() : ScriptedVRDevice(TQ::VR::Oculus) {}
    void Update(float dt) override
    {
        ++updates;
        ScriptedVRDevice::Update(dt);
    }
    void PollEvents(TQ::VR::IVREventListener* listener) override
    {
        ++polls;
        ScriptedVRDevice::PollEvents(listener);
    }
    int updates = 0;
    int polls = 0;
};
} // namespace

// A key-frame video of high quality or in stereo renders without the headset: its
// update and events wait while one is captured, and its head position still reaches
// the room. Any other video, and no video, leave it running.
TEST_F(HeadsetWiringTest, AHighQualityOrStereoCaptureLeavesTheHeadsetAlone)
{
    auto headset = std::make_shared<CountingHeadset>();
    headset->headPosition = glm::vec3(0.1f, 0.2f, 1.5f);
    m_selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(headset));
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    KeyFrameManager& keyFrames = *m_core->GetKeyFrameManager();
    struct Case
    {
        bool capturing;
        bool highQuality;
        const char* mode;
        bool headsetRuns;
    };
    const Case cases[] = {{false, true, "Stereo for PC", true}, {true, false, "Normal", true},
                          {true, true, "Normal", false},        {true, false, "Stereo for PC", false},
                          {true, false, "Stereo for Phone", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.capturing ? "capturing " : "not capturing ") << c.highQuality << " "
                                        << c.mode);
        // The capture starts as an ordinary one; its settings are those of the case.
        keyFrames.SetIsCapturing(c.capturing);
        ConfigManager::SetBoolVariable("useHighDataQuality", c.highQuality);
        ConfigManager::SetStringVariable("videoCaptureMode", c.mode);
        ASSERT_EQ(m_app.GetVRDevice(), headset);
        // The head moves a little every case.
        headset->headPosition += glm::vec3(0.0f, 0.01f, 0.0f);
        const int updates = headset->updates;
        const int polls = headset->polls;
        m_app.Update(0.016f);
        EXPECT_EQ(headset->updates - updates, c.headsetRuns ? 1 : 0);
        EXPECT_EQ(headset->polls - polls, c.headsetRuns ? 1 : 0);
        const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        ZvTest::ExpectNear(world.GetHeadPosition(), world.TransformPoint(headset->headPosition), 1e-5f);
        ConfigManager::SetBoolVariable("useHighDataQuality", false);
        keyFrames.SetIsCapturing(false);
    }
    ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
}
