#pragma once

#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "toolchain/ToolComponent.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GeometryRenderer;
class ILineSharer;
class IToolchainGeometrySharing;
class MeasuringToolScene;
class VoxelProject;

namespace TQ
{
class Texture;
}

// The measuring tool's hand: the trigger places the points of a poly-line (distance
// mode) or the three points of an angle (angle mode) in the current project, drags a
// highlighted point of a stored measurement, and with the grip held deletes the
// highlighted measurement or angle. What is in progress is drawn here in the room;
// finished measurements go to the project's measurement store, which keeps, shares
// and draws them. Frame thread only.
class MeasuringToolLogic : public ToolComponent
{
public:
    static constexpr float kPulse = 2.0f;
    static constexpr float kDashLength = 0.02f;
    static constexpr float kLineWidth = 0.001f;
    static constexpr float kTipSize = 0.003f;
    static inline const glm::ivec4 kToolColour{0, 240, 15, 255};

    explicit MeasuringToolLogic(Tool* tool);
    ~MeasuringToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // Clears what is in progress, loads the icons and sets up the radial commands.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // Radial Up: shows or hides every measurement of the application's project; a
    // poly-line in progress is finished (or dropped when it has one point).
    void ToggleShowMeasurements();
    // Radial Left: between distance and angle mode; what is in progress stays.
    void ToggleAngleMode();
    // Radial Right: stores the poly-line in progress when it has two points or more.
    void FinishMeasurement();

    // The controller's tip in the current project's coordinates.
    glm::vec3 GetTipInProject() const;
    // The red cross of the delete mode around the room point.
    static void DrawDeleteCursor(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& at);
    static void DrawDashedLine(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& from,
                               const glm::vec3& to, float dash, float width, const glm::ivec4& colour);

    bool IsDragging() const { return m_dragging; }
    bool GetSkipNextPoint() const { return m_skipNextPoint; }
    int GetPointCount() const { return m_pointCount; }
    int GetAngleClicks() const { return m_angleClicks; }
    float GetFixedLength() const { return m_fixedLength; }
    const std::vector<glm::vec3>& GetPoints() const { return m_points; }
    const std::vector<float>& GetSegmentLengths() const { return m_segmentLengths; }
    const MeasuringToolManager::HighlightSlot& GetHighlight() const { return m_highlighted.slot; }

private:
    // A stored point this hand points at or drags, with the store and the list
    // generation it was taken from: an index into lists that have since been
    // rebuilt, or into another project's store, is never used.
    struct StoredPoint
    {
        MeasuringToolManager::HighlightSlot slot;
        std::weak_ptr<MeasuringToolManager> store;
        uint64_t generation = 0;
        bool IsIn(const std::shared_ptr<MeasuringToolManager>& current) const;
    };

    VoxelProject* CurrentProject() const;
    std::shared_ptr<MeasuringToolManager> CurrentStore() const;
    MeasuringToolScene* Scene() const;
    bool GripPressed() const;
    void Pulse(const TQ::VR::IControllerPtr& controller) const;
    void ClearInProgress();
    // Stores the poly-line in progress when it has more than one point.
    void StoreInProgress(MeasuringToolManager& store);
    void ShowHighlightedItem(const MeasuringToolManager& store);
    void ResetScreen(const MeasuringToolManager& store);
    void EndDrag(MeasuringToolManager* store);
    void MoveDragged(MeasuringToolManager& store, const glm::vec3& tip);
    // Whether the point lies on the kept side of every cut plane of the project.
    static bool WithinCutPlanes(VoxelProject& project, const glm::vec3& point);
    void AddPoint(VoxelProject& project, const glm::vec3& point, const TQ::VR::IControllerPtr& controller);
    void AddAngleClick(MeasuringToolManager& store, const glm::vec3& point);
    // The points and lines in progress (with a renderer) and their values on the screen.
    // The other users' view of the tool's lines and tip; null outside a session's wiring.
    IToolchainGeometrySharing* GeometrySharing() const;
    void DrawInProgress(VoxelProject& project, GeometryRenderer* renderer, const glm::vec3& tip,
                        const glm::vec3& tipInRoom);
    // The first arm and the angle's text under the vertex (room points).
    void DrawFormingAngle(GeometryRenderer& renderer, const glm::vec3& first, const glm::vec3& vertex,
                          float angle) const;
    bool IsCapturing() const;

    bool m_triggerHeld = false;
    bool m_dragging = false;
    bool m_skipNextPoint = false;
    int m_pointCount = 0;
    int m_angleClicks = 0;
    float m_fixedLength = 0.0f;
    StoredPoint m_highlighted;
    StoredPoint m_dragged;
    std::vector<float> m_segmentLengths;
    std::vector<glm::vec3> m_points;
    glm::vec3 m_firstAnglePoint{0.0f};
    glm::vec3 m_secondAnglePoint{0.0f};
    std::function<void()> m_finishAction;
    std::shared_ptr<TQ::Texture> m_showIcon;
    std::shared_ptr<TQ::Texture> m_hideIcon;
    std::shared_ptr<TQ::Texture> m_rulerIcon;
    std::shared_ptr<TQ::Texture> m_angleIcon;
    std::shared_ptr<TQ::Texture> m_checkMarkIcon;
};
