#pragma once

#include "toolchain/ToolchainServices.h"

class Core;

// The hands as Core's podium follows them: hand 0 places the pause marker and the
// reset button, the other hand is kept.
class ToolchainPodium : public IToolchainPodium
{
public:
    explicit ToolchainPodium(Core& core) : m_core(core) {}

    void SetPrimaryControllerPosition(const glm::vec3& position) override;
    void SetPrimaryControllerTransform(const glm::mat4& orientation) override;
    void SetSecondaryControllerPosition(const glm::vec3& position) override;
    void SetSecondaryControllerTransform(const glm::mat4& orientation) override;

private:
    Core& m_core;
};
