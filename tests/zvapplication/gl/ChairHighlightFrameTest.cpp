#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "room/RoomManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Toolchain.h"
#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/MovementComponent.h"
#include "toolchain/components/locomotion/TeleportComponent.h"
#include "toolchain/gl/ScriptedHeadsetFactory.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedVRDevice;

// The application in a headset whose right hand holds the teleport, in a room set
// for a conference.
class ChairHighlightFrameTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        for (const char* name : {"primaryTeleport", "secondaryTeleport"})
            ConfigManager::SetBoolVariable(name, true);
        ConfigManager::SetBoolVariable("demoMode", false);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_device));
        {
            ZvTest::LogCapture quiet;
            ASSERT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        }
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        for (const auto& controller : {m_left, m_right})
            controller->SetButton(IController::Trigger, 0);
        RoomManager& room = *m_core->GetRoom();
        room.SetTableSeating(RoomManager::Conference);
        room.SetChairCount(10);
        m_app.Update(0.016f);
        m_app.DrawAll();
        ASSERT_EQ(m_app.GetToolchain()->GetSecondaryController(), m_right);
        ASSERT_FALSE(room.GetChairTransforms().empty());
        TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        world.StopTransitions();
        world.SetPosition(glm::vec3(0.0f));
        world.SetRotation(0.0f);
    }

    // The headset goes while the window's context is still there.
    void TearDown() override
    {
        if (m_core)
        {
            ZvTest::LogCapture quiet;
            m_core->GetVRSelector()->TrySetState(VRSelector::Desktop);
        }
        m_left.reset();
        m_right.reset();
        m_device.reset();
        // The application's frames took up grab move, which all toolchains of the
        // process share: the next test starts without it.
        MovementComponent::ResetGrab();
        WindowedApplicationTest::TearDown();
    }

    // The right controller at (0, 0, 1.5), pointing at the floor point.
    void AimAt(const glm::vec3& floor)
    {
        const glm::vec3 tip(0.0f, 0.0f, 1.5f);
        const glm::vec3 back = -glm::normalize(floor - tip);
        const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 0, 1), back));
        const glm::vec3 up = glm::cross(back, right);
        m_right->SetPose(tip, glm::mat4(glm::vec4(right, 0), glm::vec4(up, 0), glm::vec4(back, 0),
                                        glm::vec4(0, 0, 0, 1)));
    }

    // Grip held and the touchpad clicked: the teleport aims.
    void Press()
    {
        m_right->SetButton(IController::Grip, IController::kPressed);
        m_right->SetButton(IController::Pad, IController::kTouched | IController::kPressed);
        m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Pad);
    }

    // Pixels of the teleport's green in the chairs as the room draws them now, seen
    // from above.
    int GreenChairPixels()
    {
        TQ::Camera& camera = *m_core->GetCamera();
        camera.SetNearFar(0.1f, 50.0f);
        camera.SetPerspective(60.0f, 1.0f);
        camera.SetPosition(glm::vec3(0.0f, -0.01f, 6.0f));
        camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
        camera.LookAt(glm::vec3(0.0f));
        camera.SetFrustum();
        FBO target;
        target.Init(kWindowSize, kWindowSize, true, false, true, false);
        target.Bind();
        glViewport(0, 0, kWindowSize, kWindowSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // The highlight's fill stays under the plain chair drawn at the same depth.
        glDepthFunc(GL_LESS);
        RenderQueue queue;
        m_core->GetRoom()->RenderNodes(&queue);
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
        target.Unbind();
        target.Release();
        int green = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            green += pixels[i + 1] > pixels[i] + 40 && pixels[i + 1] > pixels[i + 2] + 40 ? 1 : 0;
        return green;
    }

    std::shared_ptr<ScriptedVRDevice> m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Vive);
    std::shared_ptr<ZvTest::ScriptedController> m_left;
    std::shared_ptr<ZvTest::ScriptedController> m_right;
};

// The chair the teleport aims at glows in the frame it is aimed at, and no longer
// once the aim has left it, however many frames it was aimed at.
TEST_F(ChairHighlightFrameTest, AChairGlowsOnlyWhileTheTeleportAimsAtIt)
{
    const glm::vec3 chair(m_core->GetRoom()->GetChairTransforms().front()[3]);
    AimAt(glm::vec3(chair.x, chair.y, 0.0f));
    Press();
    for (int frame = 0; frame < 10; ++frame)
    {
        m_app.Update(0.016f);
        if (frame == 9)
        {
            const std::shared_ptr<Tool> tool = m_app.GetToolchain()->GetActiveTool(m_right);
            ASSERT_TRUE(tool && tool->GetTeleport());
            ASSERT_TRUE(tool->GetTeleport()->IsOnChair());
            EXPECT_GT(GreenChairPixels(), 0) << "the aimed-at chair glows";
        }
        m_app.DrawAll();
    }

    // Aimed at the floor on the other side, far from every chair.
    AimAt(glm::vec3(-chair.x, -chair.y, 0.0f) * 0.25f);
    for (const glm::mat4& other : m_core->GetRoom()->GetChairTransforms())
        ASSERT_GT(glm::distance(glm::vec3(other[3]), glm::vec3(-chair.x, -chair.y, 0.0f) * 0.25f), 0.5f);
    m_app.Update(0.016f);
    ASSERT_FALSE(m_app.GetToolchain()->GetActiveTool(m_right)->GetTeleport()->IsOnChair());
    EXPECT_EQ(GreenChairPixels(), 0) << "no chair glows once the aim has left it";
    m_app.DrawAll();
}
} // namespace
