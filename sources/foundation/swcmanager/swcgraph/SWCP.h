#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The skeleton records shared by the store, the file formats and the host.
namespace SWCP
{
// One skeleton vertex: its id, position, radius and SWC structure type. `visited`
// is the proofreading mark.
struct Vertex
{
    // Leaves every field unset, as a plain record.
    Vertex() = default;
    Vertex(int64_t id, int32_t type, double x, double y, double z, float radius)
        : id(id), x(x), y(y), z(z), radius(radius), type(type), visited(false)
    {
    }

    int64_t id;
    double x;
    double y;
    double z;
    float radius;
    int32_t type;
    bool visited;
};

// A parent-to-child edge between two vertex ids.
struct Edge
{
    Edge() = default;
    Edge(int64_t idParent, int64_t idChild) : idParent(idParent), idChild(idChild) {}

    int64_t idParent;
    int64_t idChild;
};

// A whole skeleton. The file readers fill `rootIDs` (vertices without a parent)
// and `meta` (comment lines); the store only uses `vertices` and `edges`.
struct Graph
{
    std::vector<int64_t> rootIDs;
    std::vector<Vertex> vertices;
    std::vector<Edge> edges;
    std::vector<std::string> meta;
};
} // namespace SWCP
