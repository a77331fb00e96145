#include "projects/HeadSlabManager.h"

#include "configsettings/ConfigManager.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/geometric.hpp>

std::pair<glm::vec4, glm::vec4> HeadSlabManager::ComputeSlab(const glm::mat4& worldMatrix, const glm::vec3& eye,
                                                             const ITransformation& t) const
{
    const glm::vec3 d = -glm::vec3(worldMatrix[2]);
    const float s = t.GetScale();
    const float w = ConfigManager::GetFloatVariable(m_rightHand ? "slabWidthR" : "slabWidthL");
    const glm::vec3 nearPoint = eye + 0.4f * d;
    const glm::vec3 farPoint = nearPoint + (w * s) * d;
    const glm::mat4 toVolume = t.GetCorrectedInverseTransform();
    const glm::vec3 nv(toVolume * glm::vec4(nearPoint, 1.0f));
    const glm::vec3 fv(toVolume * glm::vec4(farPoint, 1.0f));
    const glm::vec3 n = glm::normalize(glm::vec3(t.GetInverseTransform() * glm::vec4(d, 0.0f)) * t.GetDimensions());
    return {glm::vec4(n, -glm::dot(n, nv)), glm::vec4(-n, glm::dot(n, fv))};
}

void HeadSlabManager::Update(const TQ::VRWorldTransform& world, BaseProject& project)
{
    if (!m_enabled || !project.GetTransformation())
        return;
    const auto [nearPlane, farPlane] =
        ComputeSlab(world.GetWorldMatrix(), world.GetEyePosition(), *project.GetTransformation());
    project.SetSlab(nearPlane, farPlane, true);
}

void HeadSlabManager::Update(float, GeometryRenderer&, BaseProject& project)
{
    if (m_world)
        Update(*m_world, project);
}
