#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SurfaceMesh;

// The project's set of meshes as the store fills it: the names and boxes of the
// stored meshes, then each mesh as its load completes, on the frame thread.
class IMeshSetSink
{
public:
    using Box = std::pair<glm::vec3, glm::vec3>;

    virtual ~IMeshSetSink() = default;

    // The stored transform of the whole set, taken without storing it again.
    virtual void ApplyStoredTransform(const glm::mat4& transform) = 0;
    // Each entry is a record key (the name follows its last ':') and the mesh's box.
    virtual void AddMeshPlaceholders(const std::vector<std::pair<std::string, Box>>& boxes) = 0;
    virtual void AddMeshName(const std::string& name) = 0;
    // The names registered and not yet loaded.
    virtual std::vector<std::string> GetMeshNameList() const = 0;
    virtual void AddMesh(std::shared_ptr<SurfaceMesh> mesh) = 0;
    virtual void OnMeshLoaded(const std::string& name, bool isNew) = 0;
    virtual void RefreshMeshOpacities() = 0;
    virtual std::vector<std::shared_ptr<SurfaceMesh>> GetMeshes() const = 0;
    // The meshes at the end of the list made in this run and not yet saved; the
    // store's save task sets the count from a worker.
    virtual uint64_t GetNewMeshCount() const = 0;
    virtual void SetNewMeshCount(uint64_t count) = 0;
};
