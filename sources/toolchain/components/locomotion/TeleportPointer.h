#pragma once

#include <glm/vec3.hpp>

class GeometryRenderer;

// The teleport's aiming ray: dashes that crawl from the controller along the ray
// and stop at the floor (the plane z = 0), where the ray's hit lies.
struct TeleportPointer
{
    // The hit of a ray that does not reach the floor.
    static constexpr glm::vec3 kNoHit{-1000.0f, -1000.0f, -1000.0f};

    glm::vec3 hit{0.0f};
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};
    glm::ivec3 colour{0};

    // Stores the origin and the normalised direction.
    void Set(const glm::vec3& rayOrigin, const glm::vec3& rayDirection);
    // Advances the position by velocity x time in that many equal steps and records
    // where it crossed the floor downwards in hit.
    void Trace(glm::vec3& position, const glm::vec3& velocity, float time, int steps);
    // Advances the shared dash phase and draws up to 50 dashes, none below the floor;
    // hit is then the floor point of a ray that starts above the floor and does not
    // rise, and kNoHit otherwise.
    void Draw(GeometryRenderer& renderer, float dt);
    bool HitsFloor() const { return hit != kNoHit; }

    // Returns the phase shared by all pointers to its start.
    static void ResetDashPhase();
};
