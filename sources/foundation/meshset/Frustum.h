#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>

// A view volume as six planes and eight corners, in the space of the matrix it was
// built from: a view-projection matrix gives world planes, one multiplied by a
// model matrix gives the model's own space.
class Frustum
{
public:
    enum Plane
    {
        Right = 0,
        Left,
        Bottom,
        Top,
        Far,
        Near,
    };

    Frustum() = default;
    explicit Frustum(const glm::mat4& viewProjection);

    // Rebuilds planes and corners from the matrix.
    void Set(const glm::mat4& viewProjection);

    // Conservative box test: false only when the box is certainly outside, that
    // is all eight box corners lie behind one plane, or all eight frustum corners
    // lie beyond the same face of the box.
    bool IntersectsBox(const glm::vec3& minimum, const glm::vec3& maximum) const;

    // Normal (xyz, unit length) and offset (w); a point p is inside when
    // dot(normal, p) + w >= 0 for every plane.
    const std::array<glm::vec4, 6>& GetPlanes() const { return m_planes; }
    // The intersections of (left or right, bottom or top, near or far): bit 0 of
    // the index picks right, bit 1 top, bit 2 far.
    const std::array<glm::vec3, 8>& GetCorners() const { return m_corners; }

private:
    std::array<glm::vec4, 6> m_planes{};
    std::array<glm::vec3, 8> m_corners{};
};
