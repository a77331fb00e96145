#include "tqframework/camera/CameraFreeFlightController.h"

#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <optional>

namespace TQ
{
namespace
{
std::optional<float> Heading(const glm::vec3& direction)
{
    if (direction.x == 0.0f && direction.y == 0.0f)
        return std::nullopt;
    return std::atan2(direction.y, direction.x);
}

glm::vec3 RotateAbout(const glm::vec3& v, float angle, const glm::vec3& axis)
{
    return glm::angleAxis(angle, glm::normalize(axis)) * v;
}

float DeadZone(float axis)
{
    return std::fabs(axis) > 0.1f ? axis : 0.0f;
}
} // namespace

CameraFreeFlightController::CameraFreeFlightController(VRWorldTransform* worldTransform)
    : m_worldTransform(worldTransform)
{
}

void CameraFreeFlightController::ReleaseKeys()
{
    m_forward = m_backward = m_left = m_right = m_up = m_down = false;
}

void CameraFreeFlightController::Reset()
{
    ReleaseKeys();
    m_rotating = false;
    m_middleHeld = false;
    m_axisLateral = m_axisForward = m_axisYaw = m_axisPitch = 0.0f;
}

void CameraFreeFlightController::EventReceiver_OnEvent(const BasicEvents::OnMouseButtonEvent& event)
{
    if (m_inputBlocked)
    {
        m_rotating = false;
        return;
    }
    const bool pressed = event.action == BasicEvents::ButtonPressed;
    const bool released = event.action == BasicEvents::ButtonReleased;
    if (event.button == BasicEvents::MouseRight)
    {
        if (pressed)
            m_rotating = !m_middleHeld;
        else if (released)
            m_rotating = false;
    }
    else if (event.button == BasicEvents::MouseMiddle)
    {
        if (pressed)
        {
            m_rotating = false;
            m_middleHeld = true;
        }
        else if (released)
            m_middleHeld = false;
    }
}

void CameraFreeFlightController::EventReceiver_OnEvent(const BasicEvents::OnMouseMoveEvent& event)
{
    if (m_rotating && m_camera && !m_inputBlocked)
        Rotate((event.x - m_lastMouseX) * m_mouseSensitivity, (event.y - m_lastMouseY) * m_mouseSensitivity);
    m_lastMouseX = event.x;
    m_lastMouseY = event.y;
}

void CameraFreeFlightController::EventReceiver_OnEvent(const BasicEvents::OnKeyEvent& event)
{
    if (m_inputBlocked)
        return;
    bool held;
    if (event.action == BasicEvents::KeyPressed)
        held = true;
    else if (event.action == BasicEvents::KeyReleased)
        held = false;
    else
        return;

    switch (event.key)
    {
    case BasicEvents::KeyW:
    case BasicEvents::KeyUp: m_forward = held; break;
    case BasicEvents::KeyS:
    case BasicEvents::KeyDown: m_backward = held; break;
    case BasicEvents::KeyA:
    case BasicEvents::KeyLeft: m_left = held; break;
    case BasicEvents::KeyD:
    case BasicEvents::KeyRight: m_right = held; break;
    // 69 and 70 come from the host only.
    case BasicEvents::KeyQ:
    case 69: m_up = held; break;
    case BasicEvents::KeyE:
    case 70: m_down = held; break;
    default: break;
    }
}

void CameraFreeFlightController::EventReceiver_OnEvent(const BasicEvents::OnJoystickMoveEvent& event)
{
    m_axisLateral = -DeadZone(event.axes[0]);
    m_axisForward = DeadZone(event.axes[1]);
    m_axisYaw = DeadZone(event.axes[2]);
    m_axisPitch = -DeadZone(event.axes[3]);
}

void CameraFreeFlightController::Rotate(float yaw, float pitch)
{
    if (!m_camera)
        return;
    const glm::vec3 d = m_camera->GetDirection();
    const glm::vec3 u = m_camera->GetUp();
    const std::optional<float> before = Heading(d);

    const glm::vec3 d1 = RotateAbout(d, -yaw, u);
    const glm::vec3 left = glm::cross(u, d1);
    const glm::vec3 d2 = RotateAbout(d1, pitch, left);
    // A pitch that carries the view over the pole is refused; the yaw stays.
    const glm::vec3 result = glm::dot(glm::cross(u, d2), left) > 0.0f ? d2 : d1;
    m_camera->SetDirection(result);

    const std::optional<float> after = Heading(result);
    if (before && after)
        m_worldTransform->SetRotation(m_worldTransform->GetRotation() + (*after - *before));
}

void CameraFreeFlightController::Update(float dt, bool stopRotation)
{
    if (stopRotation)
        m_rotating = false;
    if (!m_camera)
        return;

    if (!m_frozen)
    {
        const glm::vec3 d = m_camera->GetDirection();
        const glm::vec3 u = m_camera->GetUp();
        const glm::vec3 left = glm::normalize(glm::cross(u, d));
        const float s = dt * m_speed;
        const float forward = (m_forward ? 1.0f : 0.0f) - (m_backward ? 1.0f : 0.0f) + m_axisForward;
        const float lateral = (m_left ? 1.0f : 0.0f) - (m_right ? 1.0f : 0.0f) + m_axisLateral;
        const float vertical = (m_up ? 1.0f : 0.0f) - (m_down ? 1.0f : 0.0f);
        m_worldTransform->SetPosition(m_worldTransform->GetPosition() + d * s * forward + left * s * lateral +
                                      u * s * vertical);

        const float yaw = m_rotationSpeed * m_axisYaw * dt;
        const float pitch = m_rotationSpeed * m_axisPitch * dt;
        if (yaw != 0.0f || pitch != 0.0f)
            Rotate(yaw, pitch);
    }

    // Rotate has already turned the world transform by its own change of heading;
    // what is left to follow is a re-aim at a locked target.
    const std::optional<float> before = Heading(m_camera->GetDirection());
    m_camera->SetPosition(m_worldTransform->GetEyePosition());
    const std::optional<float> after = Heading(m_camera->GetDirection());
    if (before && after)
        m_worldTransform->SetRotation(m_worldTransform->GetRotation() + (*after - *before));
}

void CameraFreeFlightController::SyncToWorldTransform()
{
    if (!m_camera)
        return;
    const glm::mat4 w = m_worldTransform->GetWorldMatrix();
    m_camera->SetPosition(m_worldTransform->GetEyePosition());
    m_camera->SetUp(glm::vec3(w[1]));
    m_camera->SetDirection(-glm::vec3(w[2]));
    m_camera->UpdateMatrices();
}
} // namespace TQ
