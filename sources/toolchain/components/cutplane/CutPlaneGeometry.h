#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

// The geometry of the cut-plane tool, free of GL and of the project: a plane is
// (a, b, c, d) with a·x + b·y + c·z + d = 0; (0, 0, 0, 0) is an empty entry.
namespace CutPlaneGeometry
{
// The unit vector along the axis of v's largest absolute component (the first of
// equal ones), positive when that component is positive, negative otherwise (also
// for zero).
glm::vec3 DominantAxis(const glm::vec3& v);

// The crossings of the plane with the twelve box edges, in edge order: the four along
// x, then y, then z. An edge parallel to the plane is skipped; a crossing at an edge's
// start is not counted, one at its end is (so a corner appears once per edge ending
// there).
std::vector<glm::vec3> IntersectPlaneBox(const glm::vec4& plane, const glm::vec3& min, const glm::vec3& max);

// The four box corners nearest to the plane (the nearest face of an axis-aligned
// plane that misses the box).
std::vector<glm::vec3> NearestBoxCorners(const glm::vec4& plane, const glm::vec3& min, const glm::vec3& max);

bool IsEmptyPlane(const glm::vec4& plane);
bool IsFinitePlane(const glm::vec4& plane);

// The outline of a stored plane on the box: its crossings with the edges or, when it
// misses the box and snapping is on, the nearest face; consecutive equal points
// dropped and the rest ordered around the first point by the plane normal. Empty for
// an empty plane, a plane with a component that is not finite, or a missed box
// without snapping.
std::vector<glm::vec3> PlaneOutline(const glm::vec4& plane, const glm::vec3& min, const glm::vec3& max, bool snapToAxis);

// The slice number of a local point along axis k (the first axis whose normal
// component exceeds 0.5 in size): point / voxel + dims / 2 (integer half), rounded
// half away from zero and clamped to 0..dims. -1 when no axis qualifies.
int SliceAxis(const glm::vec3& snappedNormal);
int SliceNumber(const glm::vec3& localPoint, int axis, const glm::ivec3& dimsInVoxels, const glm::vec3& voxelSize);
// "YZ Slice 12", "XZ Slice 3" or "XY Slice 0" for axis 0, 1 or 2.
std::string SliceLabelText(int axis, int slice);
} // namespace CutPlaneGeometry
