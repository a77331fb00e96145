#pragma once

#include "core/CoreSharedAnswers.h"
#include "inworld/Teleprompter.h"

class Core;

// What the teleprompter reads of Core: the script library, the narration player,
// the viewer's head and the room's geometry renderer.
class CoreTeleprompterHost : public ITeleprompterHost
{
public:
    explicit CoreTeleprompterHost(Core& core) : m_core(core), m_shared(core) {}

    std::vector<std::string> GetScriptNames() const override;
    std::string GetScript(const std::string& name) const override;
    bool GetScriptsDirty() const override;
    void ClearScriptsDirty() override;
    int GetNarrationState() const override;
    glm::vec3 GetHeadPosition() const override;
    GeometryRenderer* GetGeometryRenderer() const override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
