#pragma once

#include "toolchain/ToolComponent.h"

#include <array>
#include <memory>

class GeometryRenderer;
class PointTraceManager;
class PointTracerToolScene;
class VoxelProject;

namespace TQ
{
class Texture;
}

// The logic of the point tracer: a trigger release sets the selected colour's trace
// point for the current time frame at the controller's tip, or in erase mode removes
// the stored point within a centimetre of the tip, whatever its colour and frame.
// While the trigger is pulled, dashed links join the tip to the trace's points of
// the neighbouring frames. Four radial buttons: show or hide the traces, draw or
// erase, previous and next frame. Frame thread only.
class PointTracerLogic : public ToolComponent
{
public:
    static const std::array<const char*, 6> kIconFiles;

    explicit PointTracerLogic(Tool* tool);
    ~PointTracerLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    // A volume of a single time frame has nothing to trace.
    bool IsRestricted() const override;

    // Radial button 1: between the eraser and the colour selected before it.
    void ToggleEraseMode();
    // The cursors, in the room: the tip in the selected colour (with the links while
    // the trigger is pulled), or the eraser with a cross on the point it would take.
    void DrawTraceCursor(GeometryRenderer& renderer, bool triggerPulled);
    void DrawEraserCursor(GeometryRenderer& renderer);

private:
    VoxelProject* CurrentProject() const;
    PointTracerToolScene* Scene() const;
    // Whether the stored point lies within a centimetre of the room at the project's scale.
    static bool IsWithinReach(const VoxelProject& project, const glm::vec3& point, const glm::vec3& local);

    std::array<std::shared_ptr<TQ::Texture>, 6> m_icons;
};
