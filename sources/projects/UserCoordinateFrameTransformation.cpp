#include "projects/UserCoordinateFrameTransformation.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/tqassert.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

void UserCoordinateFrameTransformation::SetRotation(const glm::mat4& rotation)
{
    // GetRotation gives the room matrix times the stored rotation, so a rotation
    // read back and set again leaves the placement as it was.
    m_rotation = glm::inverse(m_parent) * rotation;
}

glm::mat4 UserCoordinateFrameTransformation::GetVolumeTransform() const
{
    return glm::translate(glm::mat4(1.0f), m_translation) * m_rotation * glm::scale(glm::mat4(1.0f), m_scale);
}

glm::mat4 UserCoordinateFrameTransformation::GetTransform() const
{
    const glm::mat4 position = m_usePosition ? glm::translate(glm::mat4(1.0f), m_position) : glm::mat4(1.0f);
    return position * GetVolumeTransform();
}

glm::mat4 UserCoordinateFrameTransformation::GetCorrectedTransform() const
{
    return GetTransform() * glm::scale(glm::mat4(1.0f), m_dimensions);
}

glm::mat4 UserCoordinateFrameTransformation::GetInverseTransform() const
{
    return glm::inverse(GetTransform());
}

glm::mat4 UserCoordinateFrameTransformation::GetCorrectedInverseTransform() const
{
    return glm::inverse(GetCorrectedTransform());
}

glm::mat4 UserCoordinateFrameTransformation::RoomFromWorld() const
{
    return glm::inverse(glm::translate(glm::mat4(1.0f), m_position) * m_parent);
}

void UserCoordinateFrameTransformation::Split(const glm::mat4& m)
{
    float s = 0.0f;
    for (int r = 0; r < 3; ++r)
        s += glm::length(glm::vec3(m[0][r], m[1][r], m[2][r]));
    s *= 0.33333334f;
    if (!(s > 0.0f) || !std::isfinite(s))
        return;
    m_translation = glm::vec3(m[3]);
    m_scale = glm::vec3(s);
    m_rotation = glm::mat4(1.0f);
    for (int c = 0; c < 3; ++c)
        m_rotation[c] = glm::vec4(m[c][0] / s, m[c][1] / s, m[c][2] / s, 0.0f);
}

void UserCoordinateFrameTransformation::SetTransform(const glm::mat4& matrix)
{
    Split(RoomFromWorld() * matrix);
}

void UserCoordinateFrameTransformation::SetVolumeTransform(const glm::mat4& matrix)
{
    Split(matrix);
}

float UserCoordinateFrameTransformation::LongestSide() const
{
    const glm::vec3 d = m_box.max - m_box.min;
    float longest = 0.0f;
    if (d.x >= d.y && d.x >= d.z)
        longest = d.x;
    if (d.y >= d.z && d.y >= d.x)
        longest = d.y;
    if (d.z >= d.x && d.z >= d.y)
        longest = d.z;
    return longest;
}

float UserCoordinateFrameTransformation::GetInverseMaxExtent() const
{
    const float f = 1.0f / LongestSide();
    return std::isinf(f) ? 0.01f : f;
}

void UserCoordinateFrameTransformation::Reset()
{
    const float f = GetInverseMaxExtent();
    if (m_usePosition)
    {
        m_translation = glm::vec3(0.0f);
    }
    else
    {
        const glm::vec3 c = (m_box.min + m_box.max) * 0.5f;
        m_translation = glm::vec3(-c.x * f, 0.25f - c.y * f, 1.4f - c.z * f);
    }
    m_rotation = glm::mat4(1.0f);
    m_scale = glm::vec3(f);
    SetPosition(m_usePosition ? glm::vec3(0.0f, 0.3f, 1.4f) : glm::vec3(0.0f));
}

TransformationRay UserCoordinateFrameTransformation::TransformRay(const TransformationRay& ray) const
{
    const glm::mat4 m = RoomFromWorld();
    return {glm::vec3(m * glm::vec4(ray.origin, 1.0f)), glm::vec3(m * glm::vec4(ray.direction, 0.0f))};
}

glm::vec3 UserCoordinateFrameTransformation::TransformPoint(const glm::vec3& point) const
{
    return glm::vec3(RoomFromWorld() * glm::vec4(point, 1.0f));
}

glm::vec3 UserCoordinateFrameTransformation::TransformPointToLocal(const glm::vec3& point) const
{
    return glm::vec3(GetCorrectedInverseTransform() * glm::vec4(point, 1.0f));
}

glm::vec3 UserCoordinateFrameTransformation::TransformPointToWorld(const glm::vec3& point) const
{
    return glm::vec3(GetCorrectedTransform() * glm::vec4(point, 1.0f));
}

float UserCoordinateFrameTransformation::ToLocalDistance(float distance) const
{
    return glm::length(GetCorrectedInverseTransform() * glm::vec4(distance, 0.0f, 0.0f, 0.0f));
}

bool UserCoordinateFrameTransformation::SetUsePosition(bool use)
{
    if (use == m_usePosition)
        return false;
    m_usePosition = use;
    Reset();
    return true;
}

void UserCoordinateFrameTransformation::DrawBoundingBox(GeometryRenderer& renderer, const glm::ivec4& colour)
{
    if (glm::length(m_box.max - m_box.min) * m_scale.x >= 100.0f || m_box.min == m_box.max)
        return;
    const glm::mat4 c = GetCorrectedTransform();
    if (std::isnan(c[0][0]) || std::isnan(c[1][1]) || std::isnan(c[2][2]))
    {
        ZVASSERT(false, "GetCorrectedTransform returned NaNs");
        return;
    }
    const float width = glm::length(glm::inverse(c) * glm::vec4(0.1f, 0.0f, 0.0f, 0.0f));
    // The twelve edges of the box in the local frame, drawn as glowing lines.
    const glm::vec3& a = m_box.min;
    const glm::vec3& b = m_box.max;
    const glm::vec3 corners[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z},
                                  {a.x, a.y, b.z}, {b.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}};
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : kEdges)
    {
        renderer.AddVertex(corners[edge[0]], width, colour);
        renderer.AddVertex(corners[edge[1]], width, colour);
        renderer.CommitLines();
    }
}
