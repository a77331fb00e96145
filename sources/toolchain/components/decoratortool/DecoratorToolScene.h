#pragma once

#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"

#include <glm/vec4.hpp>

class SceneNode;

// The decorator tool's scene: the preview of the arrow or box being drawn, the tip
// markers (a glow point while ready, a red cross while erasing), the colour of new
// decorations and the thickness dial. The dial has two rings; ring 1 (50 slots)
// sets the thickness and shows on the controller by turning its "trackpad" and
// "arrow" nodes. A touch engages the dial only after it has lasted 0.3 s.
class DecoratorToolScene : public DefaultToolScene
{
public:
    static constexpr int kThicknessSlots = 50;
    static constexpr float kThicknessStep = 0.0004f;
    static constexpr float kTouchDelay = 0.3f;

    explicit DecoratorToolScene(Tool* tool);

    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller) override;

    // Shows the preview of the named shape from start (project coordinates, w = 1).
    void StartArrowPreview(const glm::vec4& start);
    void StartBoxPreview(const glm::vec4& start);
    void StopPreview();
    // The project's scale when the shape was started: the preview's thickness follows
    // the project's scale from there.
    void SetReferenceScale(float scale) { m_referenceScale = scale; }
    // 0..6 choose the colour; 7 stands for the eraser and changes nothing here.
    void SetColorIndex(int index);
    int GetColorIndex() const { return m_colorIndex; }
    glm::ivec4 GetColor() const { return m_color; }
    glm::ivec4 GetPreviewColor() const { return m_previewColor; }
    // The thickness of new decorations in the room: (slot of ring 1 + 1) x 0.0004.
    float GetThickness() const;
    void SetEraseMarker(bool on) { m_eraseMarker = on; }
    void SetIdleMarker(bool on) { m_idleMarker = on; }

    bool IsArrowPreview() const { return m_arrowPreview; }
    bool IsBoxPreview() const { return m_boxPreview; }
    bool IsEraseMarker() const { return m_eraseMarker; }
    bool IsIdleMarker() const { return m_idleMarker; }
    const glm::vec4& GetStartPoint() const { return m_startPoint; }
    TouchpadDial<2>& GetDial() { return m_dial; }

private:
    void DrawPreview(float seconds);
    void UpdateDial(float seconds);

    bool m_arrowPreview = false;
    bool m_boxPreview = false;
    bool m_idleMarker = false;
    bool m_eraseMarker = false;
    float m_referenceScale = 1.0f;
    int m_colorIndex = 0;
    glm::vec4 m_startPoint{0.0f, 0.0f, 0.0f, 1.0f};
    glm::ivec4 m_color{240, 0, 15, 255};
    glm::ivec4 m_previewColor{240, 0, 15, 100};
    TouchpadDial<2> m_dial;
    TQ::VR::IControllerPtr m_touchController;
    float m_touchSeconds = 0.0f;
    bool m_touchCaptured = false;
    SceneNode* m_trackpadNode = nullptr;
    SceneNode* m_arrowNode = nullptr;
};
