#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class SurfaceMesh;

// A cut plane in the frame of the cut surface's stored vertices. The normal need not
// be of unit length: only its direction and the sign of the distances matter.
struct SplitPlane
{
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// Cutting one surface in two along a plane and joining two surfaces into one, on the
// CPU arrays of SurfaceMesh. No GPU object is touched, so these run on a worker.
namespace MeshCorrectorGeometry
{
// Fills the two empty halves with the source's triangles on the positive side (where
// the normal points) and on the negative side (a vertex on the plane counts as
// negative). Triangles that straddle the plane are cut; each crossing edge gets one
// cut vertex per half, shared by both triangles on that edge, so the halves stay
// welded. Word 3 (the packed normal) and, in a coloured mesh, word 4 (the colour)
// of a cut vertex come bit for bit from the pair-side corner of its edge; the
// texture coordinates are interpolated. A half takes 32-bit indices when it holds
// more than 65,535 vertices. A plane that misses leaves one half empty; the caller
// decides what that means. False, and both halves untouched, when the source holds
// no CPU geometry or an index lies outside its vertices.
bool SplitMesh(const SurfaceMesh& source, SurfaceMesh& positive, SurfaceMesh& negative, const SplitPlane& plane);

// Fills the empty result with first's vertices and triangles followed by second's
// (second's indices offset by first's vertex count), four floats per vertex
// (position and packed normal). Second's positions are carried into first's frame by
// secondToFirst and its normals turned with them. 16-bit indices when both inputs
// use them and the sum of vertices fits, else 32-bit. The box holds both inputs'
// boxes (second's carried vertices when it is moved) and the collider is built. An
// input's array may hold its full layout (a new mesh) or four floats per vertex (read
// back positions only). False, and the result untouched, when an input lacks its CPU
// arrays or the sums pass the 32-bit counts.
bool MergeMeshes(SurfaceMesh& result, const SurfaceMesh& first, const SurfaceMesh& second,
                 const glm::mat4& secondToFirst = glm::mat4(1.0f));

// Rotates a straddling triangle's corners cyclically (the winding stays) so that the
// corner alone on its side comes last; true when that corner is on the positive side.
bool OrderTriangleByLoneVertex(const std::array<bool, 3>& positive, std::array<uint32_t, 3>& corners);

// Whether the mesh's CPU index array is 16-bit (the GPU width is not asked: a new
// mesh has no GPU buffers yet).
bool UsesCpuShortIndices(const SurfaceMesh& mesh);
} // namespace MeshCorrectorGeometry
