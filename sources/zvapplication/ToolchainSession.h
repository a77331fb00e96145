#pragma once

#include "toolchain/ToolchainServices.h"

class Core;

// The hands' view of the session: Core's multiplayer client for the state and the
// senders, the live world state for what the other users hold.
class ToolchainSession : public IToolchainSession
{
public:
    explicit ToolchainSession(Core& core) : m_core(core) {}

    bool IsActiveState() const override;
    int GetState() const override;
    int GetUserId() const override;
    uint32_t GetClientSlots() const override;
    bool IsMirrorModeEnabled() const override;
    // Mirror mode's seats around the room's table.
    glm::vec3 GetSeatingCentre() const override;
    glm::mat4 ComputeSeatTransformForTool(const glm::mat4& hand, int user, int ownUser) const override;

    void UpdateToolNames(const std::string& hand0, const std::string& hand1) override;
    void UpdateHardwareType(uint8_t type) override;
    void UpdateCutplaneAngleOffset(float offset) override;
    void UpdateHandleTransforms(const glm::mat4& hand0, const glm::mat4& hand1) override;
    void UpdateRadialMenuOpen(bool hand1, bool open) override;
    void UpdateRadialSelection(bool hand1, uint8_t direction) override;
    void UpdateUseHighestTagOpacity(bool on) override;

    std::vector<std::string> GetToolNames(bool hand) const override;
    glm::mat4 GetHandleTransform(int user, bool hand) const override;
    glm::mat4 GetHeadTransform(int user) const override;
    int GetHardwareType(int user) const override;
    float GetCutplaneAngleOffset(int user) const override;

private:
    Core& m_core;
};
