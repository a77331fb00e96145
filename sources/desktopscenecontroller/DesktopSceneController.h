#pragma once

#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class Core;
class VoxelProject;

namespace TQ
{
class Camera;
}

// Turns, zooms and cuts the current project from the desktop: a middle-button drag
// turns the project like a trackball, the wheel zooms it in fixed steps. While left
// shift is held the same drag turns a cut plane in front of the camera, the wheel
// moves the plane along its normal and space flips it. Frame thread only.
class DesktopSceneController : public TQ::EventReceiver<TQ::BasicEvents::OnKeyEvent>,
                               public TQ::EventReceiver<TQ::BasicEvents::OnScrollEvent>,
                               public TQ::EventReceiver<TQ::BasicEvents::OnMouseButtonEvent>,
                               public TQ::EventReceiver<TQ::BasicEvents::OnMouseMoveEvent>
{
public:
    explicit DesktopSceneController(TQ::Camera* camera);
    DesktopSceneController(const DesktopSceneController&) = delete;
    DesktopSceneController& operator=(const DesktopSceneController&) = delete;

    void SetCore(Core* core) { m_core = core; }
    // Registers the four receivers with the manager on every channel.
    void Register(TQ::EventManager& events);

    // Disabling also leaves cut-plane mode.
    void SetDisabled(bool disabled);
    void SetMenusOpen(bool open) { m_menusOpen = open; }
    // Once a frame while a project is open: places the cut plane in cut-plane mode,
    // and once more after the mode ended when the plane changed since the last
    // frame, and applies at most one pending zoom step.
    void Update();

    // The rotation, in the project's local frame, that carries the trackball vector
    // `previous` onto `current` (both in device coordinates), for the model matrix.
    glm::mat4 ComputeDragRotation(const glm::vec4& previous, const glm::vec4& current, const glm::mat4& model) const;
    void PlaceCutPlane();

    bool IsCutPlaneMode() const { return m_cutPlaneMode; }
    bool IsRotating() const { return m_rotating; }
    const glm::vec3& GetCutPlaneNormal() const { return m_normal; }
    float GetCutPlaneOffset() const { return m_offset; }
    float GetCutPlaneRadius() const { return m_radius; }
    // The plane handed to the project: normal · x + offset × radius = 0.
    glm::vec4 GetCutPlane() const { return glm::vec4(m_normal, m_offset * m_radius); }

    void EventReceiver_OnEvent(const TQ::BasicEvents::OnKeyEvent& event) override;
    void EventReceiver_OnEvent(const TQ::BasicEvents::OnScrollEvent& event) override;
    void EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseButtonEvent& event) override;
    void EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseMoveEvent& event) override;

private:
    // The radius of the project's cut-plane sphere from its placement's box.
    float ComputeCutPlaneRadius() const;
    // The defaults of the project's first plane, or the radius of a plane that came
    // with the project.
    void PrepareCutPlane(VoxelProject& project);

    Core* m_core = nullptr;
    TQ::Camera* m_camera = nullptr;
    glm::vec4 m_previous{0.0f, 0.0f, -1.0f, 1.0f};
    glm::vec3 m_normal{-1.0f, 0.0f, 0.0f};
    bool m_rotating = false;
    bool m_dragStarted = false;
    bool m_cutPlaneMode = false;
    // The plane changed in cut-plane mode and is not placed yet.
    bool m_placePending = false;
    bool m_zoomPending = false;
    bool m_zoomIn = false;
    bool m_disabled = false;
    bool m_menusOpen = false;
    float m_wheel = 0.0f;
    float m_radius = 0.0f;
    // Whether a placement has set the radius yet.
    bool m_radiusKnown = false;
    float m_offset = 0.6f;
};
