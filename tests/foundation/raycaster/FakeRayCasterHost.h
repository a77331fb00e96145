#pragma once

#include "foundation/raycaster/RayCasterHost.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/Project.h"

#include <optional>
#include <vector>

namespace ZvTest
{
// The session items the ray caster announced.
class RecordingRayCasterSharing final : public IRayCasterSharing
{
public:
    void UpdateRayCasterTransform(const glm::mat4& transform) override { transforms.push_back(transform); }
    void UpdateIsRayCasterSaved(bool saved) override { saves.push_back(saved); }

    std::vector<glm::mat4> transforms;
    std::vector<bool> saves;
};

// A project service: the volume's description as the test sets it, and region
// reads from a project on disk when the test wrote one.
class FakeRayCasterHost final : public IRayCasterHost
{
public:
    bool GetVolume(RayCasterVolume& out) override
    {
        out = volume;
        return open;
    }

    Raster ReadRegion(int level, const glm::vec3& origin, const glm::vec3& size) override
    {
        reads.push_back({level, origin, size});
        if (!project)
            return Raster();
        return GetCustomBlock(*project, 0, level, origin, size, true);
    }

    IRayCasterSharing* GetRayCasterSharing() override { return &sharing; }

    struct Read
    {
        int level;
        glm::vec3 origin;
        glm::vec3 size;
    };

    bool open = true;
    RayCasterVolume volume;
    std::optional<ProjectIO::Project> project;
    std::vector<Read> reads;
    RecordingRayCasterSharing sharing;
};
} // namespace ZvTest
