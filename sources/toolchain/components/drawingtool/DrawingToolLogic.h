#pragma once

#include "foundation/drawingmanager/DrawingManager.h"
#include "toolchain/ToolComponent.h"
#include "toolchain/components/TouchpadDial.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>

class Core;

// The drawing tool's hand: the trigger paints a stroke of brush nodes into the
// current project's drawing store, the grip held turns the brush into an eraser, the
// touchpad dial sets the brush radius and the radial menu swaps the brush, clears,
// and undoes and redoes (in a session or while recording: steps the colour). The
// cursor shows the brush at the controller's tip. Frame thread only.
class DrawingToolLogic : public ToolComponent
{
public:
    static constexpr int kDialSlots = 20;
    // Room units per dial slot; the radius is (slot + 1) times this.
    static constexpr float kRadiusStep = 0.005f;
    // A new node lies further than this (squared, project units) from the last.
    static constexpr float kMinNodeDistanceSquared = 1.0f;
    static constexpr float kEraseSendDistance = 0.01f;
    static constexpr uint16_t kEraseStrokeId = 65535;

    explicit DrawingToolLogic(Tool* tool);
    ~DrawingToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // The six radial actions; each does nothing without a current project.
    void Undo();
    void Redo();
    void Clear();
    void SwapBrush();
    void NextColor();
    void PrevColor();

    bool IsDrawing() const { return m_drawing; }
    const DrawingManager::Stroke& GetCurrentStroke() const { return m_stroke; }
    uint16_t GetStrokeCounter() const { return m_strokeCounter; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = m_cursorRadius = radius; }
    TouchpadDial<1>& GetDial() { return m_dial; }

private:
    Core* GetCore() const;
    DrawingManager* GetStore() const;
    bool Hand() const;
    // Whether the session or a narration recording follows this user's nodes.
    bool IsSharing() const;
    void ShareNode(const DrawingNode& node);
    void FinishStroke(DrawingManager& store);
    void UpdateRadialButtons(DrawingManager& store);
    void Paint(DrawingManager& store, const glm::vec3& tip, const glm::vec3& orientation, float scale);
    void Erase(DrawingManager& store, const glm::vec3& tip, const glm::vec3& orientation, float scale);
    void DrawCurrentStroke(DrawingManager& store);
    void DrawCursor(DrawingManager& store);

    bool m_drawing = false;
    DrawingManager::Stroke m_stroke;
    uint16_t m_strokeCounter = 0;
    glm::vec3 m_lastPoint{0.0f};
    TouchpadDial<1> m_dial;
    int m_dialSlotSeen = 0;
    float m_radius = 0.02f;
    float m_cursorRadius = 0.02f;
    int m_cachedBrushType = -1;
    int m_radialMode = -1;
};
