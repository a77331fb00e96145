#include "tqframework/tqscene/RayTriangleMeeting.h"

#include <cmath>

namespace Collision
{
namespace
{
// The value of the edge from p to q at the ray (the plane's origin): positive on one
// side of the edge, negative on the other. Swapping p and q gives exactly its negative.
double EdgeValue(double px, double py, double qx, double qy) { return qx * py - qy * px; }

// The side of the edge on which the ray lies once it is moved aside by (e, e * e), e
// vanishingly small. Off the edge's line that is the side the value gives; on it, the
// step decides, in the same way for every triangle that has this edge, so that a ray
// through an edge or a corner is counted in as many triangles as a ray beside it is.
int Side(double value, double px, double py, double qx, double qy)
{
    if (value != 0.0)
        return value > 0.0 ? 1 : -1;
    const double alongX = qy - py;
    if (alongX != 0.0)
        return alongX > 0.0 ? 1 : -1;
    const double alongY = px - qx;
    if (alongY != 0.0)
        return alongY > 0.0 ? 1 : -1;
    return 0;
}
} // namespace

RayTriangleMeeting::RayTriangleMeeting(const glm::vec3& origin, const glm::vec3& direction)
{
    for (int axis = 0; axis < 3; ++axis)
        m_origin[axis] = origin[axis];
    const double d[3] = {direction.x, direction.y, direction.z};
    m_z = std::fabs(d[0]) >= std::fabs(d[1]) ? (std::fabs(d[0]) >= std::fabs(d[2]) ? 0 : 2)
                                               : (std::fabs(d[1]) >= std::fabs(d[2]) ? 1 : 2);
    m_x = (m_z + 1) % 3;
    m_y = (m_x + 1) % 3;
    m_valid = d[m_z] != 0.0 && std::isfinite(d[0] + d[1] + d[2]) && std::isfinite(m_origin[0] + m_origin[1] + m_origin[2]);
    if (!m_valid)
        return;
    m_shearX = d[m_x] / d[m_z];
    m_shearY = d[m_y] / d[m_z];
    m_scaleZ = 1.0 / d[m_z];
}

RayTriangleMeeting::Point RayTriangleMeeting::Project(const glm::vec3& corner) const
{
    const double x = corner[m_x] - m_origin[m_x];
    const double y = corner[m_y] - m_origin[m_y];
    const double z = corner[m_z] - m_origin[m_z];
    return {x - m_shearX * z, y - m_shearY * z, z * m_scaleZ};
}

RayTriangleMeeting::Meeting RayTriangleMeeting::Meet(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) const
{
    Meeting meeting;
    if (!m_valid)
        return meeting;
    const Point pa = Project(a), pb = Project(b), pc = Project(c);
    const double u = EdgeValue(pb.x, pb.y, pc.x, pc.y);
    const double v = EdgeValue(pc.x, pc.y, pa.x, pa.y);
    // Most triangles are passed by: two edges that see the ray on opposite sides say so.
    if ((u < 0.0 && v > 0.0) || (u > 0.0 && v < 0.0))
        return meeting;
    const double w = EdgeValue(pa.x, pa.y, pb.x, pb.y);
    const bool inside = (u >= 0.0 && v >= 0.0 && w >= 0.0) || (u <= 0.0 && v <= 0.0 && w <= 0.0);
    const double determinant = u + v + w;
    if (!inside || determinant == 0.0)
        return meeting;
    const double t = (u * pa.z + v * pb.z + w * pc.z) / determinant;
    if (!std::isfinite(t))
        return meeting;
    meeting.contact = true;
    meeting.t = t;
    const int su = Side(u, pb.x, pb.y, pc.x, pc.y);
    const int sv = Side(v, pc.x, pc.y, pa.x, pa.y);
    const int sw = Side(w, pa.x, pa.y, pb.x, pb.y);
    meeting.crossing = su != 0 && su == sv && sv == sw;
    return meeting;
}
} // namespace Collision
