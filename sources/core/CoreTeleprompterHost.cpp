#include "core/CoreTeleprompterHost.h"

#include "core/Core.h"
#include "datalibraries/TeleprompterScriptLibrary.h"

std::vector<std::string> CoreTeleprompterHost::GetScriptNames() const
{
    std::vector<std::string> names;
    if (const TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary())
        for (const auto& name : library->GetScriptNames())
            names.push_back(name.string());
    return names;
}

std::string CoreTeleprompterHost::GetScript(const std::string& name) const
{
    const TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary();
    return library ? library->GetScript(name) : std::string();
}

bool CoreTeleprompterHost::GetScriptsDirty() const
{
    const TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary();
    return library && library->GetIsDirty();
}

void CoreTeleprompterHost::ClearScriptsDirty()
{
    if (TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary())
        library->SetIsDirty(false);
}

int CoreTeleprompterHost::GetNarrationState() const
{
    return m_shared.GetNarrationState();
}

glm::vec3 CoreTeleprompterHost::GetHeadPosition() const
{
    return m_shared.GetHeadPosition();
}

GeometryRenderer* CoreTeleprompterHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}
