#include "confetti/ConfettiEmitter.h"

#include "foundation/pointtracemanager/IndexedColor.h"
#include "geometryrenderer/GeometryRenderer.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>

namespace
{
// Spreads 0..32767 over -0.25..0.25. The C library's generator may run further
// (RAND_MAX is 2^31 - 1 here): only its low fifteen bits are taken.
constexpr float kSpreadScale = 0.000015259255f;
constexpr int kSpreadBits = 0x7FFF;
constexpr float kGravity = 29.4f;
constexpr float kParticleSize = 0.005f;
} // namespace

ConfettiEmitter::ConfettiEmitter(const glm::vec3& position, const glm::vec3& direction)
    : m_position(position), m_direction(glm::normalize(direction))
{
    for (glm::vec3& offset : m_offsets)
        for (int axis = 0; axis < 3; ++axis)
            offset[axis] = float(std::rand() & kSpreadBits) * kSpreadScale - 0.25f;
    // The last particle rises highest, so it is the last to come down.
    m_offsets[kParticleCount - 1].z = 0.25f;
}

float ConfettiEmitter::Speed(float t)
{
    return std::pow(100.0f, 1.0f - 2.0f * t) + 10.0f;
}

glm::vec3 ConfettiEmitter::ParticlePosition(int j, float t) const
{
    const glm::vec3 velocity = (m_offsets[size_t(j)] + m_direction) * Speed(t);
    return m_position + t * velocity - glm::vec3(0.0f, 0.0f, kGravity * t * t);
}

bool ConfettiEmitter::Update(GeometryRenderer* renderer, float dt)
{
    m_time += dt * 0.1f;
    const float t = m_time;
    if (renderer)
    {
        for (int j = 0; j < kParticleCount; ++j)
        {
            const glm::vec3 position = ParticlePosition(j, t);
            if (position.z > kFloor)
                renderer->AddOpaqueVertex(position, kParticleSize, glm::ivec3(GetIndexedColor(j)));
        }
        renderer->CommitPoints();
    }
    return !(ParticlePosition(kParticleCount - 1, t).z > kFloor);
}
