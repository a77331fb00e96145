#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace MarchingCubes
{
struct MeshVertex;
}

// Reduces a triangle mesh by edge collapses ordered by the quadric error metric.
// Instead of a priority queue every pass sweeps all triangles against one error
// threshold that rises from pass to pass, so a collapse is cheap and the order is
// only roughly by error.
class MeshSimplifier
{
public:
    struct Triangle
    {
        int32_t corners[3] = {0, 0, 0};
        // errors[j]: collapse error of the edge from corner j to corner j+1;
        // errors[3]: the smallest of the three.
        double errors[4] = {0.0, 0.0, 0.0, 0.0};
        int32_t deleted = 0;
        // Changed during the current pass; left alone until the next.
        int32_t dirty = 0;
        glm::vec3 normal{0.0f};
    };

    struct Vertex
    {
        glm::vec3 position{0.0f};
        int32_t firstReference = 0;
        int32_t referenceCount = 0;
        // Symmetric 4 x 4 error quadric, upper triangle row by row.
        double quadric[10] = {};
        int32_t border = 0;
    };

    // Vertex `corner` of triangle `triangle`.
    struct Ref
    {
        int32_t triangle = 0;
        int32_t corner = 0;
    };

    // Loading: one triangle per input triangle and one vertex per input vertex,
    // every other field zero.
    void AddTriangle(int32_t a, int32_t b, int32_t c);
    void AddVertex(const glm::vec3& position);
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }
    const std::vector<Vertex>& GetVertices() const { return m_vertices; }

    // Collapses edges until at most target triangles remain or 100 passes are
    // done, then drops what is no longer used. Verbose prints progress every fifth
    // pass.
    void Simplify(int32_t target, double aggressiveness, bool verbose);
    // Rebuilds the references; pass 0 also computes quadrics, edge errors and
    // border flags, which stay as they are for the later passes.
    void UpdateMesh(int32_t pass);
    // Error of collapsing the edge a-b, and where the merged vertex goes.
    double CalculateError(int32_t a, int32_t b, glm::vec3& position) const;
    // Removes deleted triangles and unused vertices, renumbering the corners.
    void CompactMesh();
    // Writes the triangles (three 64-bit indices each) and the vertex positions
    // into arrays the caller has sized; the normal words are left alone.
    void WriteMesh(std::vector<MarchingCubes::MeshVertex>& meshVertices, std::vector<uint64_t>& indices) const;

    // The threshold of a pass: 1e-9 x (pass + 3)^aggressiveness.
    static double PassThreshold(int32_t pass, double aggressiveness);

private:
    // True when moving vertex `moving` to position (its edge partner `other`)
    // would flip or squash a triangle around it; marks the triangles that vanish.
    bool Flipped(const glm::vec3& position, int32_t moving, int32_t other, std::vector<uint8_t>& vanishing) const;
    // Points the surviving triangles of vertex v at survivor and drops the others.
    void UpdateTriangles(int32_t survivor, const Vertex& v, const std::vector<uint8_t>& vanishing,
                         int32_t& deletedCount);
    void UpdateEdgeErrors(Triangle& t) const;
    static double QuadricError(const double q[10], const glm::vec3& p);

    std::vector<Triangle> m_triangles;
    std::vector<Vertex> m_vertices;
    std::vector<Ref> m_references;
};
