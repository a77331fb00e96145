#include "tqframework/tqvr/IController.h"

#include "sharedconstants/ControllerConstants.h"

namespace TQ::VR
{
glm::mat4 IController::GetTransform() const
{
    // The all-zero fourth column is what callers of this matrix have always received.
    return m_transform * ControllerTilt;
}

glm::vec3 IController::GetTipPosition() const
{
    return m_position + (glm::mat3(m_transform) * ControllerTilt3) * ControllerTipOffset;
}
} // namespace TQ::VR
