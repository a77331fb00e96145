#include "tqframework/tqvr/IController.h"

#include <glm/mat3x3.hpp>

namespace TQ::VR
{
namespace
{
constexpr float kCos30 = 0.8660254f;

glm::mat3 Tilt()
{
    return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, kCos30, -0.5f), glm::vec3(0, 0.5f, kCos30));
}
} // namespace

glm::mat4 IController::GetTransform() const
{
    // The all-zero fourth column is what callers of this matrix have always received.
    const glm::mat4 tilt(glm::vec4(1, 0, 0, 0), glm::vec4(0, kCos30, -0.5f, 0), glm::vec4(0, 0.5f, kCos30, 0),
                         glm::vec4(0, 0, 0, 0));
    return m_transform * tilt;
}

glm::vec3 IController::GetTipPosition() const
{
    const glm::mat3 r = glm::mat3(m_transform) * Tilt();
    return m_position + r * glm::vec3(0.0f, -0.03804136f, 0.07037652f);
}
} // namespace TQ::VR
