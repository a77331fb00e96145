#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/EighthTurnDial.h"

#include <glm/vec2.hpp>

#include <string>

class SceneNode;

// The scene of the point tracer: the controller with its touchpad as a dial that
// steps the target time frame (an eighth of a turn per step, the playback rate in
// frames per step), and a screen that shows the target frame and the selected
// colour. The target is loaded at most ten times a second; while nobody turns the
// dial it follows the project's current frame. The selected colour is 0..6, a
// palette index, or 7, the eraser. Frame thread only.
class PointTracerToolScene : public DefaultToolScene
{
public:
    static constexpr int kEraser = 7;

    explicit PointTracerToolScene(Tool* tool);

    // Any button: the touch arms or disarms the dial; consumed.
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    void LoadControllerModel(bool right) override;
    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;
    void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller) override;

    // Selects a colour, remembering the one it replaces unless that is the eraser;
    // the menu's colour choice follows for palette colours.
    void SetColor(int color);
    // Returns to the colour selected before the eraser.
    void RestoreColor();
    int GetColorIndex() const;
    // The palette name of the colour, "Eraser" for 7.
    std::string GetColorName() const;

    int GetTargetFrame() const { return m_targetFrame; }
    bool IsLoadPending() const { return m_pendingLoad; }
    float GetDialAngle() const { return m_dial.GetAngle(); }
    // The lines the screen shows.
    std::vector<ControllerScreen::Line> ScreenLines() const;

private:
    void SelectInMenu();

    int m_color = 0;
    int m_rememberedColor = 0;
    bool m_touching = false;
    EighthTurnDial m_dial;
    int m_targetFrame = 0;
    bool m_pendingLoad = false;
    int m_milliseconds = 0;
    ControllerScreen m_screen;
    SceneNode* m_trackpadNode = nullptr;
    SceneNode* m_arrowNode = nullptr;
};
