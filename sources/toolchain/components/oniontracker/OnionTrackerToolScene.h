#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"

// The scene of the onion tracker: the controller with its touchpad as an eight-slot
// dial that steps the time frame by the frame skip per slot (without wrapping around
// the time series), a screen with the current frame and the skip, and the tip
// marker in the selected colour (a red cross for the eraser). Frame thread only.
class OnionTrackerToolScene : public DefaultToolScene
{
public:
    static constexpr int kDialSlots = 8;
    static constexpr int kEraser = 7;

    explicit OnionTrackerToolScene(Tool* tool);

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

    // Selects a colour (7: the eraser), remembering the one it replaces unless that
    // was the eraser.
    void SetColorIndex(int index);
    int GetColorIndex() const { return m_colorIndex; }
    int GetPreviousColorIndex() const { return m_previousColorIndex; }
    void SetFrameSkip(int skip) { m_frameSkip = skip; }
    int GetFrameSkip() const { return m_frameSkip; }
    TouchpadDial<1>& GetDial() { return m_dial; }

    // +1 for a step forward (a lower slot, or the wrap from 0 to 7), -1 back, 0 for no move.
    static int DialStep(int oldSlot, int newSlot);
    // The screen's text for the frame shown (counted from 1) and the skip.
    static std::string ScreenText(int frame, int skip);

private:
    void DrawTipMarker();

    TouchpadDial<1> m_dial;
    int m_previousDialSlot = 0;
    int m_frameSkip = 1;
    int m_colorIndex = 0;
    int m_previousColorIndex = 0;
    ControllerScreen m_screen;
};
