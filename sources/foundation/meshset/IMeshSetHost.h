#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>

class MeshManager;

namespace StateSync
{
class WorldState;
}

// What a mesh set reaches of its project and the application: the project's mesh
// store, placement and region box, the shared state and the sender of mesh
// placements. Every answer has a neutral default.
class IMeshSetHost
{
public:
    virtual ~IMeshSetHost() = default;
    // The store of the set's project; null when the project has none.
    virtual std::shared_ptr<MeshManager> GetMeshManager() { return nullptr; }
    // The project's model matrix and its scale.
    virtual glm::mat4 GetProjectTransform() const { return glm::mat4(1.0f); }
    virtual float GetProjectScale() const { return 1.0f; }
    // Whether the application has a project the tools work on (review needs one).
    virtual bool HasCurrentProject() const { return true; }
    // The project's region box (all zero for none) and whether it is shown.
    virtual void GetRegionBox(glm::vec3& min, glm::vec3& max, bool& shown) const
    {
        min = max = glm::vec3(0.0f);
        shown = false;
    }
    virtual bool IsSessionConnected() const { return false; }
    // 0 idle, 1 recording, 2 playing, 3 paused.
    virtual int GetNarrationState() const { return 0; }
    virtual StateSync::WorldState* GetWorldState() { return nullptr; }
    // Sends one mesh's own transform; the identity takes it out of the shared map.
    virtual void ShareMeshTransform(const std::string& /*name*/, const glm::mat4& /*transform*/) {}
};

// Where the boxes of the names still loading are drawn.
class IMeshPlaceholderSink
{
public:
    virtual ~IMeshPlaceholderSink() = default;
    virtual void AddWireBox(const glm::vec3& corner0, const glm::vec3& corner1, const glm::mat4& transform,
                            float dash, float thickness, const glm::ivec4& rgba) = 0;
};
