#pragma once

#include "toolchain/components/swctool/ISWCToolHost.h"

#include <memory>

class Core;
class FBO;
class Tool;
class VoxelProject;

// The skeleton tool's surroundings in the running application: the Core's current
// project (and its attached one while bound), its renderers, the capture manager,
// the key-frame capture and the toolchain's geometry sharing. Each call looks the
// project up again, so a project closed between frames is never used.
class CoreSWCToolHost final : public ISWCToolHost
{
public:
    // The tool gives Core and, once it is in a toolchain, the geometry sharing.
    explicit CoreSWCToolHost(Tool* tool);
    ~CoreSWCToolHost() override;

    SWCManager* GetSkeletons() override;
    ITransformation* GetTransformation() override;
    std::shared_ptr<SWCManager> ShareSkeletons() override;
    std::vector<glm::vec3> GetCountingPoints() const override;
    SWCManager* GetAttachedSkeletons() override;
    std::string GetUnit() const override;
    void ComputeSholl(SWCManager& store, const std::string& unit) override;
    void SetCutPlane(const glm::vec4& plane) override;
    bool RenderPatch(const glm::mat4& view, const std::array<glm::vec3, 3>& corners, int channel,
                     std::vector<uint8_t>& pixels) override;
    GeometryRenderer* GetRenderer() override;
    IGeometrySharer* GetSharer() override;
    bool IsCapturing() const override;
    void ShowMessage(const std::string& text, int milliseconds, float scale) override;
    void ShowProgress(float fraction) override;
    void HideProgress() override;
    void DrawProjectLabel(const std::string& text, const glm::vec3& at) override;

private:
    VoxelProject* Current() const;
    VoxelProject* Attached() const;

    Tool* m_tool = nullptr;
    Core* m_core = nullptr;
    // The snapping patch, made at its first use.
    std::unique_ptr<FBO> m_patch;
    std::vector<uint8_t> m_rgba;
};
