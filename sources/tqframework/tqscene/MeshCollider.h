#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

// Ray and overlap questions against a triangle mesh, answered on the CPU through
// a bounding-box tree. One thread queries a collider at a time.
class MeshCollider
{
public:
    // Takes the vertex coordinates (three floats per vertex) and triangle indices
    // (three per triangle); the caller gets the previous vectors back. Triangles
    // naming a vertex that does not exist are left out.
    void SetGeometry(std::vector<float>& vertices, std::vector<uint32_t>& indices);

    // Whether the ray meets a triangle; distance is the nearest hit in units of the direction.
    bool RayCastDistance(const glm::vec3& origin, const glm::vec3& direction, float& distance);
    // The same, with the number of times the ray crosses the surface (odd from inside a
    // closed surface): a crossing through an edge or a corner that several triangles
    // share counts once, and a ray that only touches the surface at an edge or a corner
    // does not cross it there. A point on the surface counts as inside: a ray from it
    // has an odd count. A ray that only touches the surface answers true with count 0.
    bool RayCast(const glm::vec3& origin, const glm::vec3& direction, float& distance, int& hitCount);
    bool SphereOverlap(const glm::vec3& centre, float radius) const;
    // True when no triangle touches the box spanned by the two opposite corners.
    bool IsOutsideBox(const glm::vec3& corner, const glm::vec3& oppositeCorner) const;

    size_t GetTriangleCount() const { return m_triangles.size(); }

private:
    struct Node
    {
        glm::vec3 min;
        glm::vec3 max;
        // Leaf: triangles [first, first + count) of m_order; inner: children at left and left + 1.
        uint32_t first = 0;
        uint32_t count = 0;
        uint32_t left = 0;
    };

    struct Hit
    {
        float distance;
        uint32_t triangle;
        // The ray beside this one passes through the triangle (RayTriangleMeeting).
        bool crossing;
    };

    uint32_t Build(uint32_t first, uint32_t count);
    // Walks the tree into every node whose box the test lets through and hands each
    // triangle of the leaves reached to the visit (its corners and its id); a visit
    // that answers true ends the walk, and the walk then answers true.
    template <typename BoxTest, typename Visit>
    bool ForEachTriangleIn(BoxTest boxTest, Visit visit) const;
    // The hits as crossings: those at one distance from triangles joined through
    // shared corners are one point of the ray, a crossing or a touch. Sorts the hits.
    int CountCrossings(std::vector<Hit>& hits) const;
    bool ShareACorner(uint32_t first, uint32_t second) const;
    void Triangle(uint32_t triangle, glm::vec3& a, glm::vec3& b, glm::vec3& c) const;

    // Nearest hit of the last ray query.
    float m_nearest = 1e16f;
    std::vector<float> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<uint32_t> m_triangles; // triangles with valid indices
    std::vector<uint32_t> m_order;     // triangle ids in tree order
    std::vector<glm::vec3> m_centroids;
    std::vector<Node> m_nodes;
};
