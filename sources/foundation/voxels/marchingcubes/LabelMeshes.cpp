#include "foundation/voxels/marchingcubes/LabelMeshes.h"

#include "foundation/voxels/marchingcubes/LabelResults.h"
#include "foundation/voxels/marchingcubes/MeshSimplifier.h"
#include "foundation/voxels/marchingcubes/TriangleMesh.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <glm/common.hpp>

#include <algorithm>
#include <limits>

namespace MarchingCubes
{
namespace
{
// Fraction of the triangles the simplified mesh keeps, and how hard it tries.
constexpr int32_t s_simplificationDivisor = 3;
constexpr double s_simplificationAggressiveness = 7.0;

// Steps shared by both assemblies: the welded vertices and the triangles as
// vertex numbers.
std::shared_ptr<TriangleMesh> Weld(const LabelResults& results, int32_t label)
{
    auto mesh = std::make_shared<TriangleMesh>();
    const LabelSlot* slot = results.GetSlot(label);
    ZVASSERT(slot != nullptr, "No result slot for label %d", label);
    if (slot == nullptr || slot->depositCount < 1)
        return mesh;

    VertexMap welded;
    size_t triangleTotal = 0;
    for (size_t i = 0; i < slot->vertexMaps.size(); ++i)
    {
        for (const auto& [key, position] : slot->vertexMaps[i])
            welded.insert_or_assign(key, position);
        if (i < slot->triangleLists.size())
            triangleTotal += slot->triangleLists[i].size();
    }

    std::vector<VertexKey> keys;
    keys.reserve(welded.size());
    mesh->vertices.reserve(welded.size());
    for (const auto& [key, position] : welded)
    {
        keys.push_back(key);
        mesh->vertices.push_back({position.x, position.y, position.z, 0});
    }
    mesh->vertexCount = keys.size();

    mesh->indices.reserve(triangleTotal * 3);
    for (const TriangleList& list : slot->triangleLists)
        for (const KeyTriangle& triangle : list)
        {
            uint64_t numbers[3];
            bool found = true;
            for (int c = 0; c < 3; ++c)
            {
                const auto at = std::lower_bound(keys.begin(), keys.end(), triangle[c]);
                found = found && at != keys.end() && *at == triangle[c];
                numbers[c] = static_cast<uint64_t>(at - keys.begin());
            }
            // Each raster's triangles use only its own keys; a deposit that breaks
            // this loses the triangle rather than pointing past the vertices.
            ZVASSERT(found, "A deposited triangle of label %d refers to a vertex no raster made", label);
            if (found)
                mesh->indices.insert(mesh->indices.end(), numbers, numbers + 3);
        }
    mesh->triangleCount = mesh->indices.size() / 3;
    return mesh;
}

// Disjoint sets over vertex numbers: path halving, no ranks.
struct ComponentForest
{
    explicit ComponentForest(uint64_t count) : parent(count), size(count, 1)
    {
        for (uint64_t i = 0; i < count; ++i)
            parent[i] = i;
    }

    uint64_t Find(uint64_t x)
    {
        while (parent[x] != x)
        {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }

    void Join(uint64_t u, uint64_t v)
    {
        const uint64_t ru = Find(u);
        const uint64_t rv = Find(v);
        if (ru == rv)
            return;
        parent[rv] = ru;
        size[ru] += size[rv];
    }

    std::vector<uint64_t> parent;
    std::vector<uint64_t> size;
};
} // namespace

void LabelConnectedComponents(TriangleMesh& mesh)
{
    // A component this small is a fragment: it is left out of the lists.
    constexpr uint64_t fragmentLimit = 99;

    ComponentForest forest(mesh.vertexCount);
    const uint64_t* idx = mesh.indices.data();
    for (uint64_t t = 0; t < mesh.triangleCount; ++t)
    {
        forest.Join(idx[3 * t], idx[3 * t + 1]);
        forest.Join(idx[3 * t + 1], idx[3 * t + 2]);
        forest.Join(idx[3 * t + 2], idx[3 * t]);
    }

    std::vector<uint64_t> rootTriangles(mesh.vertexCount, 0);
    mesh.triangleComponents.assign(mesh.triangleCount, 0);
    for (uint64_t t = 0; t < mesh.triangleCount; ++t)
    {
        const uint64_t root = forest.Find(idx[3 * t]);
        mesh.triangleComponents[t] = root;
        ++rootTriangles[root];
    }

    mesh.componentCount = 0;
    mesh.componentRoots.clear();
    mesh.componentVertexCounts.clear();
    mesh.componentTriangleCounts.clear();
    for (uint64_t v = 0; v < mesh.vertexCount; ++v)
    {
        if (forest.parent[v] != v || forest.size[v] <= fragmentLimit || rootTriangles[v] <= fragmentLimit)
            continue;
        mesh.componentRoots.push_back(v);
        mesh.componentVertexCounts.push_back(forest.size[v]);
        mesh.componentTriangleCounts.push_back(rootTriangles[v]);
        ++mesh.componentCount;
    }
}

std::shared_ptr<TriangleMesh> BuildLabelMesh(const LabelResults& results, bool components, int32_t label)
{
    std::shared_ptr<TriangleMesh> mesh = Weld(results, label);
    if (components && mesh->triangleCount > 0)
        LabelConnectedComponents(*mesh);
    return mesh;
}

std::shared_ptr<TriangleMesh> BuildSimplifiedLabelMesh(const LabelResults& results, bool components, int32_t label)
{
    std::shared_ptr<TriangleMesh> mesh = Weld(results, label);
    constexpr uint64_t simplifierLimit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (mesh->vertexCount > simplifierLimit || mesh->triangleCount > simplifierLimit)
    {
        // The simplifier numbers with 32 bits: the mesh stays whole rather than cut.
        LogMessage(LogWarning, "Label %d has %llu vertices and %llu triangles, too many to simplify; kept as it is.",
                   label, static_cast<unsigned long long>(mesh->vertexCount),
                   static_cast<unsigned long long>(mesh->triangleCount));
    }
    else if (mesh->triangleCount > 0)
    {
        MeshSimplifier simplifier;
        for (const MeshVertex& v : mesh->vertices)
            simplifier.AddVertex(glm::vec3(v.x, v.y, v.z));
        for (uint64_t t = 0; t < mesh->triangleCount; ++t)
            simplifier.AddTriangle(static_cast<int32_t>(mesh->indices[3 * t]),
                                   static_cast<int32_t>(mesh->indices[3 * t + 1]),
                                   static_cast<int32_t>(mesh->indices[3 * t + 2]));
        simplifier.Simplify(static_cast<int32_t>(mesh->triangleCount) / s_simplificationDivisor,
                            s_simplificationAggressiveness, false);

        mesh->vertexCount = simplifier.GetVertices().size();
        mesh->vertices.resize(mesh->vertexCount);
        mesh->triangleCount = simplifier.GetTriangles().size();
        mesh->indices.assign(mesh->triangleCount * 3, 0);
        simplifier.WriteMesh(mesh->vertices, mesh->indices);
    }
    if (components && mesh->triangleCount > 0)
        LabelConnectedComponents(*mesh);
    return mesh;
}

std::vector<std::shared_ptr<TriangleMesh>> SplitConnectedComponents(const TriangleMesh& mesh)
{
    std::vector<std::shared_ptr<TriangleMesh>> parts;
    const bool labelled = mesh.triangleComponents.size() == mesh.triangleCount &&
                          mesh.componentVertexCounts.size() == mesh.componentRoots.size() &&
                          mesh.componentTriangleCounts.size() == mesh.componentRoots.size();
    ZVASSERT(labelled || mesh.triangleCount == 0, "Splitting a mesh whose components were not labelled");
    if (!labelled)
        return parts;

    constexpr uint64_t none = std::numeric_limits<uint64_t>::max();
    // Component of each root; a vertex belongs to its root's component only, so
    // one new number per source vertex suffices.
    std::vector<uint64_t> componentOf(mesh.vertexCount, none);
    std::vector<uint64_t> newNumber(mesh.vertexCount, none);
    for (size_t i = 0; i < mesh.componentRoots.size(); ++i)
    {
        auto part = std::make_shared<TriangleMesh>();
        part->vertices.reserve(mesh.componentVertexCounts[i]);
        part->indices.reserve(mesh.componentTriangleCounts[i] * 3);
        parts.push_back(part);
        if (mesh.componentRoots[i] < mesh.vertexCount)
            componentOf[mesh.componentRoots[i]] = i;
    }

    for (uint64_t t = 0; t < mesh.triangleCount; ++t)
    {
        const uint64_t root = mesh.triangleComponents[t];
        if (root >= mesh.vertexCount || componentOf[root] == none)
            continue;
        TriangleMesh& part = *parts[componentOf[root]];
        for (int c = 0; c < 3; ++c)
        {
            const uint64_t source = mesh.indices[3 * t + static_cast<uint64_t>(c)];
            if (newNumber[source] == none)
            {
                newNumber[source] = part.vertexCount++;
                const MeshVertex& v = mesh.vertices[source];
                part.vertices.push_back(v);
                part.boundsMin = glm::min(part.boundsMin, glm::vec3(v.x, v.y, v.z));
                part.boundsMax = glm::max(part.boundsMax, glm::vec3(v.x, v.y, v.z));
            }
            part.indices.push_back(newNumber[source]);
        }
        ++part.triangleCount;
    }
    return parts;
}
} // namespace MarchingCubes
