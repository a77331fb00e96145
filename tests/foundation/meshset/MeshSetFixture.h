#pragma once

#include "../meshmanager/SurfaceMeshGeometry.h"

#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/IMeshSetHost.h"
#include "foundation/meshset/MeshSet.h"
#include "statesync/WorldState.h"

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// A project around a mesh set: its store, placement and region box, the shared
// state, and the mesh placements it was asked to send.
struct FakeMeshSetHost : IMeshSetHost
{
    std::shared_ptr<MeshManager> GetMeshManager() override { return store; }
    glm::mat4 GetProjectTransform() const override { return placement; }
    float GetProjectScale() const override { return scale; }
    bool HasCurrentProject() const override { return hasCurrentProject; }
    void GetRegionBox(glm::vec3& min, glm::vec3& max, bool& shown) const override
    {
        min = regionMin;
        max = regionMax;
        shown = regionShown;
    }
    bool IsSessionConnected() const override { return connected; }
    int GetNarrationState() const override { return narration; }
    StateSync::WorldState* GetWorldState() override { return &world; }
    void ShareMeshTransform(const std::string& name, const glm::mat4& transform) override
    {
        sent.emplace_back(name, transform);
    }

    std::shared_ptr<MeshManager> store = std::make_shared<MeshManager>();
    glm::mat4 placement{1.0f};
    float scale = 1.0f;
    bool hasCurrentProject = true;
    glm::vec3 regionMin{0.0f};
    glm::vec3 regionMax{0.0f};
    bool regionShown = false;
    bool connected = false;
    int narration = 0;
    StateSync::WorldState world;
    std::vector<std::pair<std::string, glm::mat4>> sent;
};

struct WireBox
{
    glm::vec3 a, b;
    glm::mat4 transform;
    float dash, thickness;
    glm::ivec4 rgba;
};

struct RecordingWireBoxes : IMeshPlaceholderSink
{
    void AddWireBox(const glm::vec3& a, const glm::vec3& b, const glm::mat4& transform, float dash, float thickness,
                    const glm::ivec4& rgba) override
    {
        boxes.push_back({a, b, transform, dash, thickness, rgba});
    }
    std::vector<WireBox> boxes;
};

// A square of side 2 around (centre.x, centre.y) in the plane z = centre.z, facing +z,
// in the mesh's own coordinates; its collider is built.
inline std::shared_ptr<SurfaceMesh> Square(const std::string& name, const glm::vec3& centre, float half = 1.0f)
{
    Grid grid(2, 2, 4, centre.x - half, centre.x + half, centre.y - half, centre.y + half);
    for (size_t v = 0; v < size_t(grid.VertexCount()); ++v)
        grid.vertices[v * 4 + 2] = centre.z;
    const glm::vec3 min(centre.x - half, centre.y - half, centre.z);
    const glm::vec3 max(centre.x + half, centre.y + half, centre.z);
    return std::make_shared<SurfaceMesh>(MakeRecord(grid.vertices, 4, grid.indices, 4, min, max), name, nullptr);
}
} // namespace ZvTest
