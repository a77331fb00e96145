#include "zvapplication/ToolchainPodium.h"

#include "core/Core.h"
#include "inworld/Podium.h"

void ToolchainPodium::SetPrimaryControllerPosition(const glm::vec3& position)
{
    if (Podium* podium = m_core.GetPodium())
        podium->SetHandPosition(position);
}

void ToolchainPodium::SetPrimaryControllerTransform(const glm::mat4& orientation)
{
    if (Podium* podium = m_core.GetPodium())
        podium->SetHandTransform(orientation);
}

void ToolchainPodium::SetSecondaryControllerPosition(const glm::vec3& position)
{
    if (Podium* podium = m_core.GetPodium())
        podium->SetOtherHandPosition(position);
}

void ToolchainPodium::SetSecondaryControllerTransform(const glm::mat4& orientation)
{
    if (Podium* podium = m_core.GetPodium())
        podium->SetOtherHandTransform(orientation);
}
