#pragma once

#include <glm/vec3.hpp>

#include <array>

class GeometryRenderer;

// One burst of twenty coloured particles that fly out from a point, slow down,
// fall and vanish, drawn as glowing points. Whoever makes it updates it once per
// frame (the first time with dt 0, which draws the burst at its start) until Update
// reports that it has finished. Frame thread only.
class ConfettiEmitter
{
public:
    static constexpr int kParticleCount = 20;
    // A particle at or below this height is no longer drawn.
    static constexpr float kFloor = -0.5f;

    // The direction must not be of length zero.
    ConfettiEmitter(const glm::vec3& position, const glm::vec3& direction);

    // Advances the burst by dt and draws it; true once the last particle is down.
    bool Update(GeometryRenderer* renderer, float dt);

    // Where particle j is at burst time t.
    glm::vec3 ParticlePosition(int j, float t) const;
    // The speed factor at burst time t: 110 at the start.
    static float Speed(float t);

    float GetTime() const { return m_time; }
    const std::array<glm::vec3, kParticleCount>& GetOffsets() const { return m_offsets; }

private:
    glm::vec3 m_position;
    glm::vec3 m_direction;
    std::array<glm::vec3, kParticleCount> m_offsets;
    float m_time = 0.0f;
};
