#include "monitorlaser/MonitorLaser.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "vrselector/VRSelector.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace
{
bool IsHeadsetState(int state)
{
    return state != 0 && state != 1;
}
} // namespace

MonitorLaser::MonitorLaser(const TQ::Camera* camera, const MenuStateMachine* menus, GeometryRenderer* renderer,
                           const VRSelector* selector)
    : m_camera(camera), m_menus(menus), m_renderer(renderer), m_selector(selector)
{
}

void MonitorLaser::SetEyePosition(int eye, const glm::vec3& position)
{
    if (eye == 0 || eye == 1)
        m_eyePositions[eye] = position;
}

void MonitorLaser::SetEyeProjection(int eye, const glm::mat4& projection)
{
    if (eye == 0 || eye == 1)
        m_eyeProjections[eye] = projection;
}

void MonitorLaser::OnMouseMove(const glm::vec2& cursor, const TQ::ScreenBufferSizes& sizes)
{
    if (sizes.windowWidth <= 0 || sizes.windowHeight <= 0)
        return;
    // Back to device coordinates of the window. The cursor comes in window units,
    // so it is the window's size that maps it, whatever the framebuffer's size.
    const float width = static_cast<float>(sizes.windowWidth);
    const float height = static_cast<float>(sizes.windowHeight);
    const glm::vec2 point(cursor.x * height / width, (cursor.y * height - 1.0f) / height);

    const auto [q, eye] = MapToEye(point);
    const glm::mat4 view = m_camera ? m_camera->GetView() : glm::mat4(1.0f);
    const glm::mat4 inverse = glm::inverse(m_eyeProjections[eye] * view);
    glm::vec4 far = inverse * glm::vec4(q.x, q.y, 1.0f, 1.0f);
    glm::vec4 near = inverse * glm::vec4(q.x, q.y, -1.0f, 1.0f);
    far /= far.w;
    near /= near.w;
    m_direction = glm::normalize(glm::vec3(far) - glm::vec3(near));
    m_origin = m_eyePositions[eye];
}

std::pair<glm::vec2, int> MonitorLaser::MapToEye(const glm::vec2& point) const
{
    if (!m_selector)
        return MapToEye(point, nullptr, VRSelector::Desktop);
    // Held for the call, so a device switch cannot free it meanwhile.
    const TQ::VR::IVRDevicePtr device = m_selector->GetVR();
    return MapToEye(point, device.get(), m_selector->GetCurrentState());
}

std::pair<glm::vec2, int> MonitorLaser::MapToEye(const glm::vec2& point, TQ::VR::IVRDevice* device, int selectorState)
{
    glm::vec2 q = point;
    int eye = 0;
    if (device && device->GetSplitEyeDisplay())
    {
        eye = point.x >= 0.0f ? 1 : 0;
        q.x = eye == 1 ? 2.0f * point.x - 1.0f : 2.0f * point.x + 1.0f;
    }
    else if (device && device->GetEyeCount() != 1)
    {
        q.y = point.y * 0.5f;
    }

    if (selectorState == kLensDistortedMirrorState)
    {
        const glm::vec2 centre(eye == 1 ? -0.33f : 0.33f, 0.37f);
        const glm::vec2 offset = q - centre;
        const float r = glm::length(offset);
        // The centre itself stays where it is.
        if (r > 0.0f)
        {
            const float r2 = r * r;
            const float distance = r / (1.0f + 0.55f * r2 - 0.25f * r2 * r2);
            q = centre + offset / r * distance;
        }
    }
    return {q, eye};
}

void MonitorLaser::Update()
{
    const bool headset = m_selector && IsHeadsetState(m_selector->GetCurrentState());
    glm::vec3 start = m_origin + 0.25f * m_direction;
    if (headset)
        start += glm::vec3(0.0f, 0.0f, -0.1f);
    const glm::vec3 end = start + 100.0f * m_direction;

    if (!m_pressed || !headset || !m_renderer)
        return;
    if (m_menus && m_menus->AreMenusOpen())
        return;
    const ISelectorDroneCamera* drone = m_selector->GetServices().droneCamera;
    if (drone && drone->GetIsDroneEnabled())
        return;
    const glm::ivec4 colour(m_colour, 255);
    m_renderer->AddVertex(start, 2.0f * m_beamSize, colour);
    m_renderer->CommitPoints();
    m_renderer->AddVertex(start, m_beamSize, colour);
    m_renderer->AddVertex(end, m_beamSize, colour);
    m_renderer->CommitCylinders();
}
