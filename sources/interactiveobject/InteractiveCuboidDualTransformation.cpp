#include "interactiveobject/InteractiveCuboidDualTransformation.h"

#include <glm/gtc/matrix_transform.hpp>

void InteractiveCuboidDualTransformation::SetTransform(const glm::mat4& transform)
{
    InteractiveBox::SetTransform(transform);
    if (m_placementHook)
        m_placementHook();
}

glm::mat4 InteractiveCuboidDualTransformation::GetSecondTransform() const
{
    return glm::translate(glm::mat4(1.0f), m_secondPosition) * m_secondRotation *
           glm::scale(glm::mat4(1.0f), glm::vec3(m_secondScale));
}
