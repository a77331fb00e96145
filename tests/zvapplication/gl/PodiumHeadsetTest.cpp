#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "inworld/Podium.h"
#include "inworld/PodiumButton.h"
#include "interactiveobject/InteractiveObject.h"
#include "keyframes/KeyFrameManager.h"
#include "narration/player/NarrationPlayer.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqscene/SceneNode.h"
#include "vrselector/VRSelector.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The application in a scripted headset with Core's podium shown.
class PodiumHeadsetTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_factory->openVRReady = true;
        m_core->GetVRSelector()->SetHeadsetFactory(m_factory);
        {
            ZvTest::LogCapture quiet;
            ASSERT_TRUE(m_core->GetVRSelector()->TrySetState(VRSelector::OpenVR));
        }
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        m_podium = m_core->GetPodium();
        ASSERT_NE(m_podium, nullptr);
        m_podium->SetIsEnabled(true);
    }

    void Press(const char* button)
    {
        PodiumButton* pressed = m_podium->GetButton(button);
        ASSERT_NE(pressed, nullptr) << button;
        ASSERT_TRUE(pressed->GetIsVisible()) << button;
        pressed->GetObject()->m_onGrab();
    }

    // Frames of dt until the condition holds or 20 s have passed.
    bool UpdateUntil(float dt, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            TaskManager::GetInstance().WaitUntilIdle();
            m_app.Update(dt);
        }
        return done();
    }

    std::vector<uint8_t> Picture()
    {
        m_app.Update(0.016f);
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ReadPixels(0, 0, kWindowSize, kWindowSize);
    }

    std::shared_ptr<ZvTest::FakeHeadsetFactory> m_factory = std::make_shared<ZvTest::FakeHeadsetFactory>();
    Podium* m_podium = nullptr;
};
} // namespace

TEST_F(PodiumHeadsetTest, TheDeskFacesTheGazeRecordsAndSavesANarrationAndIsDrawn)
{
    m_app.Update(0.016f);
    const glm::vec3 gaze = m_core->GetCamera()->GetDirection();
    const glm::vec3 flat = glm::normalize(glm::vec3(gaze.x, gaze.y, 0.0f));
    ZvTest::ExpectNear(m_podium->GetForward(), flat, 1e-4f);
    EXPECT_TRUE(m_podium->GetDeskModel()->IsVisible());

    // The desk is pulled 70 cm ahead and 30 cm below the head by its handle.
    const glm::vec3 head = m_core->GetVRWorldTransform()->GetHeadPosition();
    InteractiveObject& handle = *m_podium->GetPodiumHandle();
    handle.m_grabbed = true;
    handle.m_position = head + 0.7f * flat - glm::vec3(0.0f, 0.0f, 0.3f);
    m_app.Update(0.016f);
    handle.m_grabbed = false;
    ZvTest::ExpectNear(m_podium->GetOffset(), glm::vec2(0.7f, -0.3f), 1e-3f);

    const std::vector<uint8_t> shown = Picture();
    m_podium->SetIsEnabled(false);
    const std::vector<uint8_t> hidden = Picture();
    size_t changed = 0;
    for (size_t i = 0; i < shown.size(); i += 4)
        changed += shown[i] != hidden[i] || shown[i + 1] != hidden[i + 1] || shown[i + 2] != hidden[i + 2] ? 1 : 0;
    EXPECT_GT(changed, size_t(100)) << "the desk, its buttons and labels are in the picture";
    m_podium->SetIsEnabled(true);
    m_app.Update(0.016f);

    NarrationPlayer& player = *m_core->GetNarrationPlayer();
    Press("record");
    ASSERT_TRUE(UpdateUntil(0.25f, [&] { return player.GetState() == NarrationPlayer::Recording; }));
    // The controls step aside for the recording's first frames.
    ASSERT_TRUE(UpdateUntil(0.125f, [&] { return !player.InterfacesShouldHide(); }));
    m_app.Update(0.016f);
    EXPECT_EQ(m_podium->GetButton("record")->GetLabelText(), "Stop Recording");
    for (int frame = 0; frame < 8; ++frame)
        m_app.Update(0.125f);
    Press("record");
    ASSERT_EQ(player.GetState(), NarrationPlayer::Recorded);
    m_app.Update(0.016f);
    Press("recordAccept");
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    const std::vector<std::string> names = player.GetRecordingNames();
    ASSERT_EQ(names.size(), 1u);
}

// The desk is no part of a key-frame video: while one is captured the frame draws the
// same with the podium shown or not.
TEST_F(PodiumHeadsetTest, TheDeskStaysOutOfAVideo)
{
    m_app.Update(0.016f);
    // The desk 70 cm ahead of the head and 30 cm below it, in view.
    const glm::vec3 gaze = m_core->GetCamera()->GetDirection();
    const glm::vec3 flat = glm::normalize(glm::vec3(gaze.x, gaze.y, 0.0f));
    InteractiveObject& handle = *m_podium->GetPodiumHandle();
    handle.m_grabbed = true;
    handle.m_position = m_core->GetVRWorldTransform()->GetHeadPosition() + 0.7f * flat - glm::vec3(0.0f, 0.0f, 0.3f);
    m_app.Update(0.016f);
    handle.m_grabbed = false;
    const auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t count = 0;
        for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
            count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
        return count;
    };
    const std::vector<uint8_t> shown = Picture();
    m_podium->SetIsEnabled(false);
    const std::vector<uint8_t> hidden = Picture();
    ASSERT_GT(differing(shown, hidden), size_t(100)) << "outside a video the frame shows the desk";

    KeyFrameManager& keyFrames = *m_core->GetKeyFrameManager();
    keyFrames.SetIsCapturing(true);
    const std::vector<uint8_t> videoWithout = Picture();
    m_podium->SetIsEnabled(true);
    const std::vector<uint8_t> videoWith = Picture();
    keyFrames.SetIsCapturing(false);
    EXPECT_EQ(differing(videoWith, videoWithout), size_t(0));
}
