#include "interactiveobject/InteractivePointDualTransformation.h"

#include "tqframework/tqassert.h"

void InteractivePointDualTransformation::SetTransform(const glm::mat4& transform)
{
    InteractiveSphere::SetTransform(transform);
    m_placementHook();
}

void InteractivePointDualTransformation::SetSecondTransform(const glm::vec3& position, const glm::mat4& rotation)
{
    m_secondPosition = position;
    m_secondRotation = rotation;
    ZVASSERT(m_secondRotation[3][3] == 1.f, "rotationMatrix[3][3] is not 1.f");
}
