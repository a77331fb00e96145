#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"

#include <cstdint>
#include <string>

class KeyFrameManager;

// The scene of the key-frame tool: the controller with its touchpad as a twelve-slot
// dial that moves the time cursor 100 ms per slot (a clockwise turn forward), and a
// screen with the time in seconds and the key frame under the cursor. Frame thread
// only.
class KeyFrameToolScene : public DefaultToolScene
{
public:
    static constexpr int kDialSlots = 12;
    static constexpr int32_t kStepMs = 100;

    explicit KeyFrameToolScene(Tool* tool);

    // The touchpad arms or disarms the dial; every touch is consumed.
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    void LoadControllerModel(bool right) override;
    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;

    TouchpadDial<1>& GetDial() { return m_dial; }
    const ControllerScreen& GetScreen() const { return m_screen; }

    // The time step of a slot change: +100 ms for a lower slot or the wrap from 0
    // to 11, -100 ms for a higher slot or the wrap from 11 to 0, else 0.
    static int32_t DialStep(int oldSlot, int newSlot);
    // " #n " for the n-th key frame (from 1) that starts where the one under the
    // cursor does; "None" off every key frame.
    static std::string FrameName(const KeyFrameManager& keyFrames);
    // The screen's two lines for the time in milliseconds and the frame name.
    static std::string ScreenText(int32_t timeMs, const std::string& frameName);

private:
    void DrawScreen();

    TouchpadDial<1> m_dial;
    int m_previousDialSlot = 0;
    ControllerScreen m_screen;
};
