#pragma once

#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/roimanager/IRegionBox.h"
#include "foundation/roimanager/IRoiHost.h"
#include "projects/IProjectManager.h"

#include <memory>

class BaseProject;
class IProjectHost;
class ROIManager;

// A project as its region store sees it when the project has no volume renderer:
// its box from the placement, and the counting store told of box changes.
class BaseRoiProject : public IRoiProject
{
public:
    explicit BaseRoiProject(BaseProject& project) : m_project(project) {}
    std::pair<glm::vec3, glm::vec3> GetVolumeBox() const override;
    void NotifyCounting() override;
    std::string GetUnit() const override;
    bool IsAttachedProject() const override;
    // Only the surfaces that reach into a shown region stay visible.
    void MarkMeshesInsideRoi(const glm::vec3& min, const glm::vec3& max) override;

protected:
    BaseProject& m_project;
};

// What every region store reaches through the application's host: the session's
// peers, the shared state it follows, key frames and label textures.
class SessionRoiHost : public IRoiHost
{
public:
    void UpdateROI(const std::pair<glm::vec3, glm::vec3>& box, bool locked, bool overlapMasks) override;
    void UpdateShaderVariant(bool attached, int variant) override;
    StateSync::WorldState* GetWorldState() override;
    bool IsSessionConnected() const override;
    bool IsNarrationPlaying() const override;
    bool IsKeyFrameCapturing() const override;
    ILabelTextureFactory* GetLabelTextureFactory() override;
    void RefreshWorldStateKeyFrame() override;

protected:
    virtual IProjectHost* Host() const = 0;
};

// What the region store reaches through the project's host: its own project, the
// project the tools work on and the session's peers.
class ProjectRoiHost final : public SessionRoiHost
{
public:
    explicit ProjectRoiHost(BaseProject& project) : m_project(project) {}
    IRoiProject* GetOwnProject() override;
    IRoiProject* GetCurrentProject() override;
    IRoiProject* GetMainProject() override;

protected:
    IProjectHost* Host() const override;

private:
    BaseProject& m_project;
};

// What a region store that the host builds reaches through the application: its
// own project is the attached project (while the tools work on it) or the main
// project, and the current project is the one the tools work on.
class HostRoiHost final : public SessionRoiHost
{
public:
    HostRoiHost(IProjectHost* host, bool attached) : m_host(host), m_attached(attached) {}
    IRoiProject* GetOwnProject() override;
    IRoiProject* GetCurrentProject() override;
    IRoiProject* GetMainProject() override;

protected:
    IProjectHost* Host() const override { return m_host; }

private:
    IProjectHost* m_host;
    bool m_attached;
};

// The region store as one of the project's managers, and the region box that
// readers, hosts and the counting store see.
class RoiSlot final : public IProjectManager, public IRegionBox, public ICountRegionBox
{
public:
    explicit RoiSlot(std::shared_ptr<ROIManager> store) : m_store(std::move(store)) {}

    void InjectDB(ProjectIO::DBAccessor& db) override;
    // The store's finished jobs, then the box drawn into the project's front
    // renderer and shared with the session.
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;

    glm::vec3 GetMin() const override;
    glm::vec3 GetMax() const override;
    glm::vec3 GetROIDimensions() const override;
    void SetRoiBB(const glm::vec3& minimum, const glm::vec3& maximum, bool share) override;
    bool GetShowRoi() const override;
    bool GetIsRoiDrawn() const override;
    void SetShowRoi(bool show) override;

private:
    std::shared_ptr<ROIManager> m_store;
};
