#pragma once

#include "foundation/raycaster/RayCasterHost.h"
#include "projects/IProjectManager.h"

#include <memory>

class RayCaster;
class VoxelProject;

// The project's ray caster as one of its managers: it reads the project's volume
// and placement, and it lives as long as the project.
class RayCasterSlot final : public IProjectManager, public IRayCasterHost
{
public:
    explicit RayCasterSlot(VoxelProject& project);
    ~RayCasterSlot() override;
    RayCasterSlot(const RayCasterSlot&) = delete;
    RayCasterSlot& operator=(const RayCasterSlot&) = delete;

    RayCaster& GetRayCaster() { return *m_rayCaster; }

    // Saved sites live only while the project is open: nothing is loaded.
    void InjectDB(ProjectIO::DBAccessor& db) override;
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;

    bool HasGraphics() const override;
    bool GetVolume(RayCasterVolume& volume) override;
    Raster ReadRegion(int level, const glm::vec3& origin, const glm::vec3& size) override;
    bool GetLaunchFrame(RayCasterLaunchFrame& frame) override;

private:
    VoxelProject& m_project;
    std::unique_ptr<RayCaster> m_rayCaster;
};
