#pragma once

#include "foundation/meshmanager/IMeshStoreHost.h"
#include "foundation/meshset/IMeshSetHost.h"
#include "projects/IProjectManager.h"

#include <functional>
#include <memory>

class BaseProject;
class GeometryRenderer;
class MeshManager;
class MeshSet;

// The mesh store's surroundings through the project's host: the shared state, the
// set of the project the tools work on and the session's senders.
class ProjectMeshStoreHost final : public IMeshStoreHost
{
public:
    explicit ProjectMeshStoreHost(BaseProject& project) : m_project(project) {}
    StateSync::WorldState* GetWorldState() override;
    bool IsSessionConnected() const override;
    int GetNarrationState() const override;
    bool HasCurrentProject() const override;
    std::shared_ptr<IMeshSetSink> GetCurrentMeshSet() override;
    void ShareTagOpacities(const std::map<std::string, float>& opacities) override;
    void ShareGlobalOpacity(float opacity) override;
    void ShareSelectedMesh(const std::string& name) override;

private:
    BaseProject& m_project;
};

// The mesh set's surroundings: its project's store, placement and region box.
class ProjectMeshSetHost final : public IMeshSetHost
{
public:
    explicit ProjectMeshSetHost(BaseProject& project) : m_project(project) {}
    std::shared_ptr<MeshManager> GetMeshManager() override;
    glm::mat4 GetProjectTransform() const override;
    float GetProjectScale() const override;
    bool HasCurrentProject() const override;
    void GetRegionBox(glm::vec3& min, glm::vec3& max, bool& shown) const override;
    bool IsSessionConnected() const override;
    int GetNarrationState() const override;
    StateSync::WorldState* GetWorldState() override;
    void ShareMeshTransform(const std::string& name, const glm::mat4& transform) override;

private:
    BaseProject& m_project;
};

// The boxes of the names still loading, drawn by the project's geometry renderer.
class GeometryWireBoxes final : public IMeshPlaceholderSink
{
public:
    explicit GeometryWireBoxes(GeometryRenderer& renderer) : m_renderer(renderer) {}
    void AddWireBox(const glm::vec3& corner0, const glm::vec3& corner1, const glm::mat4& transform, float dash,
                    float thickness, const glm::ivec4& rgba) override;

private:
    GeometryRenderer& m_renderer;
};

// The project's mesh slot: loading the store (and a fresh set, when the project
// makes one) from the database, draining the store each frame and drawing the set.
class MeshSlot final : public IProjectManager
{
public:
    using SetMaker = std::function<std::shared_ptr<MeshSet>()>;

    explicit MeshSlot(std::shared_ptr<MeshManager> store) : m_store(std::move(store)) {}

    // The project that draws surfaces gives the maker of its set.
    void SetSetMaker(SetMaker maker) { m_makeSet = std::move(maker); }
    const std::shared_ptr<MeshSet>& GetSet() const { return m_set; }

    // The first load also clears the surface generation settings.
    void InjectDB(ProjectIO::DBAccessor& db) override;
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;
    void Draw(const TQ::Camera* camera, BaseProject& project) override;

private:
    std::shared_ptr<MeshManager> m_store;
    std::shared_ptr<MeshSet> m_set;
    SetMaker m_makeSet;
    bool m_opened = false;
};
