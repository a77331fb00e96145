#include "tqframework/camera/Camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace TQ
{
Camera::Camera()
    : m_up(0.0f), m_back(0.0f, -1.0f, 0.0f), m_position(0.0f), m_target(0.0f, 1.0f, 0.0f), m_projection(1.0f),
      m_transform(1.0f), m_view(1.0f), m_viewTranslation(1.0f), m_viewRotation(1.0f)
{
}

void Camera::SetPerspective(float fovDegrees, float aspect)
{
    const float t = std::tan(fovDegrees * 0.008726646f);
    m_top = t;
    m_bottom = t;
    m_left = t * aspect;
    m_right = t * aspect;
    m_aspect = aspect;
}

void Camera::SetFrustumBounds(float left, float right, float top, float bottom)
{
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
    m_aspect = (left + right) / (top + bottom);
}

void Camera::SetNearFar(float nearPlane, float farPlane)
{
    m_near = nearPlane;
    m_far = farPlane;
}

void Camera::SetFrustum()
{
    // The OpenGL frustum for a window from -left*near to right*near horizontally
    // and -bottom*near to top*near vertically.
    glm::mat4 p(1.0f);
    p[0][0] = 2.0f / (m_left + m_right);
    p[1][1] = 2.0f / (m_top + m_bottom);
    p[2][0] = (m_right - m_left) / (m_left + m_right);
    p[2][1] = (m_top - m_bottom) / (m_top + m_bottom);
    p[2][2] = (m_near + m_far) / (m_near - m_far);
    p[2][3] = -1.0f;
    p[3][2] = -2.0f * m_far * m_near / (m_far - m_near);
    p[3][3] = 0.0f;
    m_projection = p;
    UpdateMatrices();
}

void Camera::SetPosition(const glm::vec3& position)
{
    m_position = position;
    if (m_targetLocked)
        m_back = -glm::normalize(m_target - m_position);
}

void Camera::LookAt(const glm::vec3& target)
{
    m_target = target;
    m_back = -glm::normalize(m_target - m_position);
}

void Camera::SetDirection(const glm::vec3& direction)
{
    m_back = -glm::normalize(direction);
    m_target = m_position + direction;
}

void Camera::SetUp(const glm::vec3& up)
{
    m_up = up;
}

void Camera::SetTargetLocked(bool locked)
{
    m_targetLocked = locked;
}

void Camera::UpdateMatrices()
{
    const glm::vec3 right = glm::normalize(glm::cross(m_up, m_back));
    const glm::vec3 trueUp = glm::cross(m_back, right);
    const glm::mat4 rotation(glm::vec4(right, 0.0f), glm::vec4(trueUp, 0.0f), glm::vec4(m_back, 0.0f),
                             glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    m_viewRotation = glm::transpose(rotation);
    m_viewTranslation = glm::translate(glm::mat4(1.0f), -m_position);
    m_view = m_viewRotation * m_viewTranslation;
    m_transform = glm::translate(glm::mat4(1.0f), m_position) * rotation;
}

void Camera::SetMatrices(const glm::mat4& view, const glm::mat4& projection)
{
    m_view = view;
    m_transform = glm::inverse(view);
    m_projection = projection;
    m_position = glm::vec3(m_transform[3]);
    // The placement's axes, so that a later UpdateMatrices keeps this orientation.
    const glm::vec3 back(m_transform[2]);
    const glm::vec3 up(m_transform[1]);
    if (glm::length(back) > 0.0f && glm::length(up) > 0.0f)
    {
        m_back = glm::normalize(back);
        m_up = glm::normalize(up);
        m_target = m_position - m_back;
    }
}
} // namespace TQ
