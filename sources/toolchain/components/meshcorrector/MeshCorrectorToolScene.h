#pragma once

#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"

class SceneNode;

// The mesh corrector's scene: the controller, whose touchpad is a two-ring dial.
// Ring 1 (50 slots) sets the radius of the brush sphere and of the cut disc and
// shows on the controller by turning its "trackpad" and "arrow" nodes. A touch
// engages the dial only after it has lasted 0.3 s, and a pressed pad holds it.
class MeshCorrectorToolScene : public DefaultToolScene
{
public:
    static constexpr int kRadiusSlots = 50;
    static constexpr float kRadiusStep = 0.0008f;
    static constexpr float kTouchDelay = 0.3f;
    // Slot 25 of ring 1, where the dial starts.
    static constexpr float kFirstBrushRadius = 26 * kRadiusStep;

    explicit MeshCorrectorToolScene(Tool* tool);

    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller) override;
    bool IsHidden() const override { return false; }
    bool IsRestricted() const override { return false; }

    // (selected slot of ring 1 + 1) x 0.0008, in world units.
    float GetBrushRadius() const;
    TouchpadDial<2>& GetDial() { return m_dial; }
    bool IsDialEngaged() const { return m_dialEngaged; }
    SceneNode* GetTrackpadNode() const { return m_trackpadNode; }
    SceneNode* GetArrowNode() const { return m_arrowNode; }

private:
    TouchpadDial<2> m_dial;
    TQ::VR::IControllerPtr m_touchController;
    float m_touchTime = 0.0f;
    bool m_dialEngaged = false;
    SceneNode* m_trackpadNode = nullptr;
    SceneNode* m_arrowNode = nullptr;
};
