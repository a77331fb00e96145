#pragma once

#include "toolchain/components/raycastertool/IRayCasterToolHost.h"

class Core;
class VoxelProject;

// The ray caster tool's surroundings in the running application: the Core's current
// and main projects, its multiplayer client, its user geometry sync and its menus. It
// keeps no project: each call looks the current one up again.
class CoreRayCasterToolHost final : public IRayCasterToolHost
{
public:
    explicit CoreRayCasterToolHost(Core* core) : m_core(core) {}

    bool HasProject() const override;
    RayCaster* GetRayCaster() override;
    ITransformation* GetTransformation() override;
    std::string GetUnit() const override;
    glm::vec3 GetStackSize() const override;
    void RequestIntensityVsDistance() override;
    bool GetMainProjectExtent(float& stackSizeX, float& voxelSizeX) override;
    int GetClientState() const override;
    void SendRayCasterSaved(bool saved) override;
    void SendRayCasterTransform(const glm::mat4& transform) override;
    IGeometrySharer* GetGeometrySharer() override;
    void ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                    const std::string& second, const std::function<void()>& onFirst,
                    const std::function<void()>& onSecond) override;

private:
    VoxelProject* Current() const;

    Core* m_core = nullptr;
};
