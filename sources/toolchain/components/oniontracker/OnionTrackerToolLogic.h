#pragma once

#include "interactiveobject/InteractiveObject.h"
#include "toolchain/ToolComponent.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>

class OnionTrackerToolScene;
class OnionTrackingManager;
class VoxelProject;

namespace TQ
{
class Texture;
}

// The logic of the onion tracker: the trigger starts a tracking series at the
// controller tip, grabs and drags the point under the tip, recolours its series (in
// colour-series mode) or, with the eraser, removes the current frame's point. The
// radial menu steps one frame forward or back and shows or hides the series; the
// grip holds the eraser. The series under the tip is highlighted. Frame thread only.
class OnionTrackerToolLogic : public ToolComponent
{
public:
    static constexpr int kEraser = 7;

    explicit OnionTrackerToolLogic(Tool* tool);
    ~OnionTrackerToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    // A volume of a single time frame has nothing to track.
    bool IsRestricted() const override;

    void SetColorSeriesMode(bool on) { m_isColorSeriesMode = on; }
    bool GetColorSeriesMode() const { return m_isColorSeriesMode; }
    const InteractiveObjectPtr& GetTarget() const { return m_target; }
    bool IsMovingPoint() const { return m_isMovingPoint; }

private:
    VoxelProject* CurrentProject() const;
    OnionTrackerToolScene* Scene() const;
    glm::vec3 LocalTip(const VoxelProject& project, const TQ::VR::IControllerPtr& controller) const;
    void PressTrigger(VoxelProject& project, const TQ::VR::IControllerPtr& controller);
    void StartDragging(OnionTrackingManager& store);
    void EndDragging(OnionTrackingManager* store);
    void RefreshShowButton(VoxelProject& project);
    void Pulse(const TQ::VR::IControllerPtr& controller, float strength) const;

    InteractiveObjectPtr m_target;
    glm::vec3 m_lastHapticPosition{0.0f};
    bool m_isTriggerHeld = false;
    bool m_isMovingPoint = false;
    bool m_isColorSeriesMode = false;
    std::array<std::shared_ptr<TQ::Texture>, 4> m_icons;
};
