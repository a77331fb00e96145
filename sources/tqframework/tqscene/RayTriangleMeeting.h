#pragma once

#include <glm/vec3.hpp>

namespace Collision
{
// One ray, met against triangle after triangle. The ray is turned into a frame of its
// own once: its largest axis becomes the depth and every corner is sheared onto the
// plane across it. A corner that triangles share lands on the same point for each of
// them, and an edge they share gives them values of the same size and opposite sign,
// so a ray through a common edge or corner cannot slip between them.
class RayTriangleMeeting
{
public:
    RayTriangleMeeting(const glm::vec3& origin, const glm::vec3& direction);

    struct Meeting
    {
        // The ray meets the triangle, its edges and corners included.
        bool contact = false;
        // The ray moved aside by a vanishingly small step passes through the triangle.
        // Of triangles that share an edge or a corner on the ray, an odd number cross
        // where the ray passes from one side of the surface to the other, and an even
        // number where it only touches the surface there.
        bool crossing = false;
        // Where along the ray, in units of the direction's length.
        double t = 0.0;
    };
    // Triangles seen edge-on (the ray in their plane) are not met.
    Meeting Meet(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) const;

private:
    struct Point
    {
        double x, y, z;
    };
    Point Project(const glm::vec3& corner) const;

    double m_origin[3];
    int m_x = 0, m_y = 1, m_z = 2;
    double m_shearX = 0.0, m_shearY = 0.0, m_scaleZ = 0.0;
    bool m_valid = false;
};
} // namespace Collision
