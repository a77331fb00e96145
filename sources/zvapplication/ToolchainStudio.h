#pragma once

#include "toolchain/ToolchainServices.h"

class Core;

// The hands' view of Core's studio camera and teleprompter; the camera's pose reaches
// the other users through Core's multiplayer client.
class ToolchainStudio : public IToolchainStudio
{
public:
    explicit ToolchainStudio(Core& core) : m_core(core) {}

    bool HasDroneCamera() const override;
    bool GetIsDroneEnabled() const override;
    void SetDroneEnabled(bool on) override;
    void SetShouldEnableDrone() override;
    void SetDronePosition(const glm::vec3& position) override;
    int GetFocusMode() const override;
    void SetFocusMode(int mode) override;
    std::pair<bool, bool> GetAreMenusDirty() const override;
    void SetAreMenusDirty(std::pair<bool, bool> dirty) override;
    void SendDroneTransform() override;

    bool HasTeleprompter() const override;
    bool GetIsTeleprompterEnabled() const override;
    void SetTeleprompterEnabled(bool on) override;
    void SetTeleprompterPosition(const glm::vec3& position) override;
    std::vector<std::string> GetScriptNames() const override;
    std::string GetCurrentScript() const override;
    void SetScript(const std::string& name) override;
    void SetScrollSpeed(float speed) override;
    bool GetSingleScript() const override;
    void SetSingleScript(bool single) override;
    void ReloadTeleprompter() override;

private:
    Core& m_core;
};
