#include "toolchain/components/locomotion/TeleportPointer.h"

#include "geometryrenderer/GeometryRenderer.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace
{
// The ray advances 6 per unit of time; a dash and a gap each take 0.03 of it.
constexpr float kRaySpeed = 6.0f;
constexpr float kDashTime = 0.03f;
constexpr float kPhaseWrap = 0.06f;
constexpr float kPhasePerSecond = 0.1f;
constexpr int kMaxDashes = 50;
constexpr int kTraceSteps = 5;
constexpr float kDashSize = 0.005f;

float s_dashPhase = 0.0f;
} // namespace

void TeleportPointer::ResetDashPhase()
{
    s_dashPhase = 0.0f;
}

void TeleportPointer::Set(const glm::vec3& rayOrigin, const glm::vec3& rayDirection)
{
    origin = rayOrigin;
    direction = glm::normalize(rayDirection);
}

void TeleportPointer::Trace(glm::vec3& position, const glm::vec3& velocity, float time, int steps)
{
    if (steps < 1)
        return;
    const glm::vec3 start = position;
    const float step = time / float(steps);
    for (int i = 0; i < steps; ++i)
        position += velocity * step;
    if (start.z > 0.0f && position.z <= 0.0f)
        hit = start + (position - start) * (start.z / (start.z - position.z));
}

void TeleportPointer::Draw(GeometryRenderer& renderer, float dt)
{
    // Only this frame's ray gives the hit: a ray that ends before the floor aims nowhere.
    hit = kNoHit;
    const glm::vec3 velocity = direction * kRaySpeed;
    glm::vec3 p = origin;
    const auto drawDash = [&](const glm::vec3& from, const glm::vec3& to) {
        renderer.AddOpaqueVertex(from, kDashSize, colour);
        renderer.AddOpaqueVertex(to, kDashSize, colour);
        renderer.CommitLines();
    };

    if (std::isfinite(dt))
        s_dashPhase += dt * kPhasePerSecond;
    if (s_dashPhase > kPhaseWrap || !std::isfinite(s_dashPhase))
        s_dashPhase = 0.0f;
    else if (s_dashPhase > kDashTime)
    {
        // The tail of the dash that has crawled past the origin.
        const glm::vec3 tailStart = p;
        Trace(p, velocity, s_dashPhase - kDashTime, kTraceSteps);
        drawDash(tailStart, p);
        Trace(p, velocity, kDashTime, kTraceSteps);
    }
    else
        Trace(p, velocity, s_dashPhase, kTraceSteps);

    for (int i = 0; i < kMaxDashes; ++i)
    {
        const glm::vec3 a = p;
        Trace(p, velocity, kDashTime, kTraceSteps);
        const glm::vec3 b = p;
        if (!(b.z >= 0.0f))
            break;
        Trace(p, velocity, kDashTime, kTraceSteps);
        drawDash(a, b);
    }

    // A ray from below the floor, or one that rises, never meets it.
    if (!(origin.z > 0.0f) || origin.z * velocity.z * 100.0f > 0.0f)
        hit = kNoHit;
}
