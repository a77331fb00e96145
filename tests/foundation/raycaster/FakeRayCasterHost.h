#pragma once

#include "foundation/raycaster/RayCasterHost.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/Project.h"

#include <functional>
#include <optional>
#include <string>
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
    bool HasGraphics() const override { return graphics; }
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
    bool GetLaunchFrame(RayCasterLaunchFrame& frame) override
    {
        frame = launchFrame;
        return open;
    }

    bool HasCurrentProject() const override { return currentProject; }
    bool GetSample(RayCasterSample& out) override
    {
        out = sample;
        return open;
    }
    void SetGrayLevelDensityRatio(float ratio) override { storedRatios.push_back(ratio); }
    bool GetDrawFrame(RayCasterDrawFrame& frame) override
    {
        frame = drawFrame;
        return open;
    }
    GeometryRenderer* GetRoomRenderer() override { return &room; }
    GeometryRenderer* GetProjectRenderer() override { return &front; }
    bool MakeLabel(const std::string& text, const std::string& style, bool flag, glm::ivec2& size,
                   std::shared_ptr<TQ::Texture>& /*texture*/) override
    {
        labels.push_back({text, style, flag});
        size = glm::ivec2(static_cast<int>(text.size()) * 7 + 1, 20);
        return true;
    }
    void ShowMessage(const std::string& text, int milliseconds) override { messages.push_back({text, milliseconds}); }
    CaptureManager* GetCaptureManager() override { return capture; }
    int GetClientState() const override { return clientState; }
    int GetNarrationState() const override { return narrationState; }
    bool ReadSharedPlacement(RayCasterSharedPlacement& placement) override
    {
        placement = shared;
        return true;
    }
    bool IsAttachedProjectShown() const override { return attachedShown; }
    void RequestSamplingPass() override
    {
        ++samplingRequests;
        pending = true;
    }
    void RequestFollowedPass() override
    {
        ++followedRequests;
        pending = true;
    }
    bool IsSamplingPending() const override { return pending; }
    // The octree's step: the script may deliver the samples (and clear the
    // request) on one of them.
    void RunSamplingStep() override
    {
        ++samplingSteps;
        if (onSamplingStep)
            onSamplingStep(samplingSteps);
    }
    void CancelSamplingPass() override { pending = false; }

    struct Label
    {
        std::string text;
        std::string style;
        bool flag;
    };
    struct Message
    {
        std::string text;
        int milliseconds;
    };

    struct Read
    {
        int level;
        glm::vec3 origin;
        glm::vec3 size;
    };

    bool open = true;
    bool graphics = false;
    bool currentProject = true;
    RayCasterVolume volume;
    RayCasterLaunchFrame launchFrame;
    RayCasterSample sample;
    RayCasterDrawFrame drawFrame;
    GeometryRenderer room{0};
    GeometryRenderer front{0};
    std::vector<float> storedRatios;
    std::vector<Label> labels;
    std::vector<Message> messages;
    CaptureManager* capture = nullptr;
    int clientState = 0;
    int narrationState = 0;
    RayCasterSharedPlacement shared;
    bool attachedShown = false;
    bool pending = false;
    int samplingRequests = 0;
    int followedRequests = 0;
    int samplingSteps = 0;
    std::function<void(int step)> onSamplingStep;
    std::optional<ProjectIO::Project> project;
    std::vector<Read> reads;
    RecordingRayCasterSharing sharing;
};
} // namespace ZvTest
