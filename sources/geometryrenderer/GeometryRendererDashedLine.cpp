#include "geometryrenderer/GeometryRenderer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDash = 0.03f;
constexpr float kPhaseWrap = 0.06f;
constexpr float kPhasePerSpeed = 0.01f;
constexpr int kMaxDashes = 50;
// How far a dash start may stray from the segment and still count as on it.
constexpr double kOnSegmentTolerance = 1.1920929e-7;

float s_dashPhase = 0.0f;

bool IsFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double Distance(const glm::vec3& a, const glm::vec3& b)
{
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Summed in double, so that the rounding of points far from the origin does not end
// the line early.
bool IsOnSegment(const glm::vec3& point, const glm::vec3& start, const glm::vec3& end, double length)
{
    return Distance(start, point) + Distance(point, end) - length <= kOnSegmentTolerance;
}
} // namespace

void GeometryRenderer::ResetDashPhase()
{
    s_dashPhase = 0.0f;
}

void GeometryRenderer::DrawDashedLine(const glm::vec3& start, const glm::vec3& end, float size,
                                      const glm::ivec4& rgba, float speed, bool fade)
{
    if (std::isfinite(speed))
        s_dashPhase += speed * kPhasePerSpeed;
    if (s_dashPhase > kPhaseWrap || !std::isfinite(s_dashPhase))
        s_dashPhase = 0.0f;

    const float length = glm::distance(start, end);
    if (!IsFinite(start) || !IsFinite(end) || !(length > 0.0f) || !std::isfinite(length))
        return;
    const glm::vec3 direction = (end - start) / length;
    const double segmentLength = Distance(start, end);

    // The alpha of a dash end: the colour's, or faded by the distance left to the end.
    const auto colourAt = [&](const glm::vec3& point) {
        if (!fade)
            return rgba;
        const double alpha = 255.0 * double(length) * Distance(point, end);
        return glm::ivec4(glm::ivec3(rgba), int(std::clamp(alpha, 0.0, 255.0)));
    };
    const auto drawDash = [&](const glm::vec3& from, const glm::vec3& to, const glm::ivec4& fromColour,
                              const glm::ivec4& toColour) {
        AddVertex(from, size, fromColour);
        AddVertex(to, size, toColour);
        CommitLines();
    };

    const float phase = s_dashPhase;
    if (phase > kDash)
    {
        // The tail of the dash that has crawled past the start, cut at the end of a
        // line shorter than itself.
        const float tail = std::min(phase - kDash, length);
        drawDash(start, start + tail * direction, rgba, rgba);
    }

    glm::vec3 dashStart = start + phase * direction;
    for (int i = 0; i < kMaxDashes; ++i)
    {
        if (!IsOnSegment(dashStart, start, end, segmentLength))
            break;
        glm::vec3 dashEnd = dashStart + kDash * direction;
        if (!IsOnSegment(dashEnd, start, end, segmentLength))
            dashEnd = end;
        drawDash(dashStart, dashEnd, colourAt(dashStart), colourAt(dashEnd));
        dashStart = dashEnd + kDash * direction;
    }
}
