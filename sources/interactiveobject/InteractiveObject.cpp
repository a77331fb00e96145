#include "interactiveobject/InteractiveObject.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace
{
// Columns 0 to 2 of `transform`, divided by `scale`; column 3 is the identity's.
glm::mat4 RotationOf(const glm::mat4& transform, float scale)
{
    glm::mat4 rotation(1.0f);
    for (int column = 0; column < 3; ++column)
        rotation[column] = glm::vec4(glm::vec3(transform[column]) / scale, 0.0f);
    return rotation;
}
} // namespace

glm::mat4 InteractiveSphere::GetTransform() const
{
    return glm::translate(glm::mat4(1.0f), m_position) * m_rotation;
}

void InteractiveSphere::SetTransform(const glm::mat4& transform)
{
    m_rotation = RotationOf(transform, 1.0f);
    m_position = glm::vec3(transform[3]);
}

bool InteractiveSphere::Contains(const glm::vec3& point, float tolerance) const
{
    return m_enabled && glm::distance(point, m_position) < tolerance + m_size.x;
}

glm::mat4 InteractiveBox::GetTransform() const
{
    return glm::translate(glm::mat4(1.0f), m_position) * m_rotation * glm::scale(glm::mat4(1.0f), glm::vec3(m_scale));
}

void InteractiveBox::SetTransform(const glm::mat4& transform)
{
    m_scale = (glm::length(glm::vec3(transform[0])) + glm::length(glm::vec3(transform[1])) +
               glm::length(glm::vec3(transform[2]))) /
              3.0f;
    m_rotation = RotationOf(transform, m_scale);
    m_position = glm::vec3(transform[3]);
}

bool InteractiveBox::Contains(const glm::vec3& point, float tolerance) const
{
    const glm::vec3 half = m_size * 0.5f;
    const glm::mat4 centred = GetTransform() * glm::translate(glm::mat4(1.0f), half);
    const glm::vec3 local = glm::vec3(glm::inverse(centred) * glm::vec4(point, 1.0f));
    const glm::vec3 q = glm::abs(local) - half;
    const float distance =
        glm::length(glm::max(q, glm::vec3(0.0f))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    return distance - 0.05f <= tolerance;
}
