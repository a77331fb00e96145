#pragma once

#include "foundation/raycaster/RayCasterHost.h"
#include "projects/IProjectManager.h"

#include <memory>
#include <string>

class RayCaster;
class VoxelProject;

// The project's ray caster as one of its managers: it reads the project's volume
// and placement, and it lives as long as the project.
class RayCasterSlot final : public IProjectManager, public IRayCasterHost
{
public:
    explicit RayCasterSlot(VoxelProject& project);
    // The multiplayer client's states the ray caster tells apart.
    static constexpr int kClientConnected = 2;
    static constexpr int kClientRecording = 3;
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
    IRayCasterSharing* GetRayCasterSharing() override;

    bool HasCurrentProject() const override;
    bool GetSample(RayCasterSample& sample) override;
    void SetGrayLevelDensityRatio(float ratio) override;
    bool GetDrawFrame(RayCasterDrawFrame& frame) override;
    GeometryRenderer* GetRoomRenderer() override;
    GeometryRenderer* GetProjectRenderer() override;
    bool MakeLabel(const std::string& text, const std::string& style, bool flag, glm::ivec2& size,
                   std::shared_ptr<TQ::Texture>& texture) override;
    void ShowMessage(const std::string& text, int milliseconds) override;
    CaptureManager* GetCaptureManager() override;
    int GetClientState() const override;
    int GetNarrationState() const override;
    bool ReadSharedPlacement(RayCasterSharedPlacement& placement) override;
    bool IsAttachedProjectShown() const override;
    void RequestSamplingPass() override;
    void RequestFollowedPass() override;
    bool IsSamplingPending() const override;
    void RunSamplingStep() override;
    void CancelSamplingPass() override;

private:
    // The two session items, handed to the project host's sharing.
    class Sharing final : public IRayCasterSharing
    {
    public:
        explicit Sharing(VoxelProject& project) : m_project(project) {}
        void UpdateRayCasterTransform(const glm::mat4& transform) override;
        void UpdateIsRayCasterSaved(bool saved) override;

    private:
        VoxelProject& m_project;
    };

    VoxelProject& m_project;
    Sharing m_sharing;
    std::unique_ptr<RayCaster> m_rayCaster;
};
