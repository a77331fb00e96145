#pragma once

#include "DrawProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Toolchain.h"

#include <epoxy/gl.h>

#include <memory>
#include <tuple>
#include <utility>

namespace ZvTest
{
// The opened project with Core's toolchain in both hands, driven by a scripted pair
// of hand controllers. While the test runs the trigger works the tools, not the room
// ("grabMove" is off).
class HandToolPictureFixture : public DrawProjectFixture
{
protected:
    static constexpr int kPictureSize = GLTest::kWindowSize;

    // Makes the toolchain and the headset's two hands with their triggers up.
    void StartToolchain(int headsetFamily, bool markRightHand = false)
    {
        LogCapture quiet;
        m_grabMove = ConfigManager::GetBoolVariable("grabMove");
        ConfigManager::SetBoolVariable("grabMove", false);
        m_toolchain = std::make_shared<Toolchain>(m_app.GetCore());
        m_toolchain->Init();
        m_device = std::make_shared<ScriptedVRDevice>(headsetFamily);
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        if (markRightHand)
            m_right->SetIsRightHand(true);
        for (const auto& controller : {m_left, m_right})
            controller->SetButton(TQ::VR::IController::Trigger, 0);
        m_device->PollEvents(m_toolchain.get());
    }

    void TearDown() override
    {
        m_toolchain.reset();
        ConfigManager::SetBoolVariable("grabMove", m_grabMove);
        DrawProjectFixture::TearDown();
    }

    void Trigger(const std::shared_ptr<ScriptedController>& controller, bool down)
    {
        using TQ::VR::IController;
        controller->SetButton(IController::Trigger, down ? IController::kTouched | IController::kPressed : 0);
        m_device->Queue(down ? ScriptedVRDevice::Pressed : ScriptedVRDevice::Released, controller,
                        controller == m_right ? m_left : m_right, IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
    }

    // The first and last bright column of the picture's middle row; (-1, -1) for none.
    std::pair<int, int> Picture()
    {
        m_app.SetScreenViewportSize({kPictureSize, kPictureSize, kPictureSize, kPictureSize});
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        int first = -1;
        int last = -1;
        for (int x = 0; x < kPictureSize; ++x)
            if (int(ReadPixel(x, kPictureSize / 2) & 0xFF) > 20)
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
} // namespace ZvTest
