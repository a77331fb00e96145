#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/EighthTurnDial.h"

#include <string>
#include <vector>

class SceneNode;

// The mesh review tool's scene: the controller, the marker colour the tool's menu
// chose (0 to 6 a palette colour, 7 the eraser), shown on the controller's small
// screen, and a free-spinning dial on the touchpad that ticks every eighth of a turn.
// The dial turns the controller's trackpad and changes nothing else. Frame thread only.
class MeshReviewToolScene : public DefaultToolScene
{
public:
    static constexpr int kEraser = 7;
    static constexpr float kTickPulse = 0.5f;

    explicit MeshReviewToolScene(Tool* tool);

    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;
    void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller) override;
    bool IsHidden() const override { return false; }

    // The stored index modulo 8, keeping its sign.
    int GetColorIndex() const { return m_colorIndex % 8; }
    void SetColorIndex(int index) { m_colorIndex = index; }
    // What the trigger does; only marking (0) is offered.
    int GetAction() const { return m_action; }

    const EighthTurnDial& GetDial() const { return m_dial; }
    ControllerScreen& GetScreen() { return m_screen; }
    SceneNode* GetTrackpadNode() const { return m_trackpadNode; }
    // The lines the screen shows.
    std::vector<ControllerScreen::Line> ScreenLines() const;

private:
    int m_colorIndex = 0;
    int m_action = 0;
    EighthTurnDial m_dial;
    ControllerScreen m_screen;
    SceneNode* m_trackpadNode = nullptr;
    SceneNode* m_arrowNode = nullptr;
};
