#pragma once

#include "foundation/meshmanager/MeshTagRecord.h"

#include <glm/mat4x4.hpp>

#include <map>
#include <memory>
#include <string>

class BaseProject;

// What the review points need of a project's surfaces: the mesh store's review
// records by mesh label, and whether the mesh set is in review mode, which record is
// under review and where the set's coordinates lie in the project.
class IMeshReviewScene
{
public:
    virtual ~IMeshReviewScene() = default;
    virtual std::map<std::string, std::shared_ptr<MeshTagRecord>> GetReviewStates() const = 0;
    virtual bool IsReviewMode() const = 0;
    virtual std::shared_ptr<MeshTagRecord> GetCurrentReviewRecord() const = 0;
    virtual glm::mat4 GetPointTransform() const = 0;
};

// The scene of a project: its mesh store and its mesh set (none answers neutrally).
class ProjectMeshReviewScene final : public IMeshReviewScene
{
public:
    explicit ProjectMeshReviewScene(BaseProject* project) : m_project(project) {}
    std::map<std::string, std::shared_ptr<MeshTagRecord>> GetReviewStates() const override;
    bool IsReviewMode() const override;
    std::shared_ptr<MeshTagRecord> GetCurrentReviewRecord() const override;
    glm::mat4 GetPointTransform() const override;

private:
    BaseProject* m_project;
};
