#pragma once

#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

namespace TQ
{
class Camera;
class VRWorldTransform;

// Desktop navigation: keys, the joystick and a right-button drag fly the viewer
// by moving the VR world transform and turning the camera, which then sits at
// the world transform's eye. The owner registers it for its four event types.
class CameraFreeFlightController : public EventReceiver<BasicEvents::OnMouseButtonEvent>,
                                   public EventReceiver<BasicEvents::OnMouseMoveEvent>,
                                   public EventReceiver<BasicEvents::OnKeyEvent>,
                                   public EventReceiver<BasicEvents::OnJoystickMoveEvent>
{
public:
    explicit CameraFreeFlightController(VRWorldTransform* worldTransform);

    void SetCamera(Camera* camera) { m_camera = camera; }
    void SetSpeed(float speed) { m_speed = speed; }
    // Set while the headset drives the view.
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    // Set every frame while the headset view takes the desktop input.
    void SetInputBlocked(bool blocked) { m_inputBlocked = blocked; }
    void ReleaseKeys();
    // Whether the headset's room is tracked standing (rather than seated or raw).
    void SetStanding(bool standing) { m_standing = standing; }
    bool IsStanding() const { return m_standing; }
    // Lets go of every held key, button and joystick axis.
    void Reset();

    // Once per frame, with the frame time in seconds.
    void Update(float dt, bool stopRotation);
    // Radians; positive yaw turns right, positive pitch tilts down.
    void Rotate(float yaw, float pitch);
    // Looks along the world transform's -z with its y up.
    void SyncToWorldTransform();

    bool IsRotating() const { return m_rotating; }

    void EventReceiver_OnEvent(const BasicEvents::OnMouseButtonEvent& event) override;
    void EventReceiver_OnEvent(const BasicEvents::OnMouseMoveEvent& event) override;
    void EventReceiver_OnEvent(const BasicEvents::OnKeyEvent& event) override;
    void EventReceiver_OnEvent(const BasicEvents::OnJoystickMoveEvent& event) override;

private:
    float m_speed = 1.0f;
    bool m_forward = false;
    bool m_backward = false;
    bool m_left = false;
    bool m_right = false;
    bool m_up = false;
    bool m_down = false;
    bool m_rotating = false;
    bool m_middleHeld = false;
    float m_axisLateral = 0.0f;
    float m_axisForward = 0.0f;
    float m_axisYaw = 0.0f;
    float m_axisPitch = 0.0f;
    float m_rotationSpeed = 1.0f;
    float m_mouseSensitivity = 0.002f;
    float m_lastMouseX = 0.0f;
    float m_lastMouseY = 0.0f;
    Camera* m_camera = nullptr;
    bool m_frozen = false;
    VRWorldTransform* m_worldTransform;
    bool m_inputBlocked = false;
    bool m_standing = false;
};
} // namespace TQ
