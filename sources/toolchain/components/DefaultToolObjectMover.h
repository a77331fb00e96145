#pragma once

#include "toolchain/ToolComponent.h"
#include "toolchain/components/GrabState.h"

#include <glm/vec3.hpp>

#include <utility>

class DefaultToolScene;

// How a hand grabs and carries the interactive objects of the room: the controller's
// tip selects the object it is inside, the trigger grabs it and the object follows the
// controller rigidly until the trigger is released. Two hands on the same box move,
// turn and scale it about the midpoint of their tips. The controller glows while its
// tip is inside an object or holds one. Every frame it also hands the podium and the
// image arc the hand's pose; a trigger on nothing by the wrist hand suspends the flip
// menu until it is released.
class DefaultToolObjectMover : public ToolComponent
{
public:
    static constexpr float kHoverPulse = 1.0f;
    static constexpr float kGrabPulse = 0.25f;
    // Two anchors closer than this give no scale: the object keeps its size.
    static constexpr float kMinimumGrabDistance = 1e-4f;

    using ToolComponent::ToolComponent;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // Hands the mover a grab under way (the menus' move handles); the object follows
    // the controller from the next update on.
    void SetGrabState(const GrabState& state) { m_grab = state; }
    const GrabState& GetGrabState() const { return m_grab; }
    // The state's controllerAtGrab = the controller's world pose now.
    void SetGrabAnchor(GrabState& state, const TQ::VR::IControllerPtr& controller) const;
    // The tip of the tool's controller and that of the other hand's (the first again
    // when there is none).
    std::pair<glm::vec3, glm::vec3> GetTipPair() const;
    // Hover tracking and the single-hand follow of a frame.
    void UpdateHover(const TQ::VR::IControllerPtr& controller, DefaultToolScene* scene);

    // Set by other tools while they hold something: a trigger press then starts no grab.
    bool m_isGrabbing = false;

private:
    // The other hand's controller, as the devices component names it; null for none.
    TQ::VR::IControllerPtr OtherController() const;
    // The mover of the other hand's active tool; null when there is none.
    DefaultToolObjectMover* OtherMover(const TQ::VR::IControllerPtr& other) const;
    bool IsGated() const;
    void ReportTutorialEvent() const;
    glm::mat4 TwoHandedTarget(const GrabState& other) const;

    // For a two-handed grab, taken when the second hand joined, in the frame of
    // objectAtGrab: the hand-1 tip minus the hand-0 tip, and the tips' midpoint.
    glm::vec3 m_handVector{0.0f};
    glm::vec3 m_handMidpoint{0.0f};
    GrabState m_grab;
};
