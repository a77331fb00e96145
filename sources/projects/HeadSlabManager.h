#pragma once

#include "projects/IProjectManager.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <utility>

class ITransformation;

namespace TQ
{
class VRWorldTransform;
}

// Clips the volume to a slab of configurable thickness in front of the viewer's eyes.
class HeadSlabManager : public IProjectManager
{
public:
    explicit HeadSlabManager(const TQ::VRWorldTransform* world = nullptr) : m_world(world) {}

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool GetEnabled() const { return m_enabled; }
    void SetIsRightHand(bool right) { m_rightHand = right; }
    bool GetIsRightHand() const { return m_rightHand; }

    // The near and far planes in the volume's frame for a view matrix and eye position.
    std::pair<glm::vec4, glm::vec4> ComputeSlab(const glm::mat4& worldMatrix, const glm::vec3& eye,
                                                const ITransformation& transformation) const;
    void Update(const TQ::VRWorldTransform& world, BaseProject& project);

    void InjectDB(ProjectIO::DBAccessor&) override {}
    void Update(float, GeometryRenderer&, BaseProject& project) override;

private:
    const TQ::VRWorldTransform* m_world;
    bool m_enabled = false;
    bool m_rightHand = false;
};
