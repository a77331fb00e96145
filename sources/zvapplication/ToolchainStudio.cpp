#include "zvapplication/ToolchainStudio.h"

#include "core/Core.h"
#include "inworld/DroneCamera.h"
#include "inworld/Teleprompter.h"
#include "multiplayer/MultiplayerClient.h"

bool ToolchainStudio::HasDroneCamera() const
{
    return m_core.GetDroneCamera() != nullptr;
}

bool ToolchainStudio::GetIsDroneEnabled() const
{
    const DroneCamera* camera = m_core.GetDroneCamera();
    return camera && camera->GetIsDroneEnabled();
}

void ToolchainStudio::SetDroneEnabled(bool on)
{
    if (DroneCamera* camera = m_core.GetDroneCamera())
        camera->SetDroneEnabled(on);
}

void ToolchainStudio::SetShouldEnableDrone()
{
    if (DroneCamera* camera = m_core.GetDroneCamera())
        camera->SetShouldEnableDrone();
}

void ToolchainStudio::SetDronePosition(const glm::vec3& position)
{
    if (DroneCamera* camera = m_core.GetDroneCamera())
        camera->SetDronePosition(position);
}

int ToolchainStudio::GetFocusMode() const
{
    const DroneCamera* camera = m_core.GetDroneCamera();
    return camera ? camera->GetFocusMode() : 0;
}

void ToolchainStudio::SetFocusMode(int mode)
{
    if (DroneCamera* camera = m_core.GetDroneCamera())
        camera->SetFocusMode(mode);
}

std::pair<bool, bool> ToolchainStudio::GetAreMenusDirty() const
{
    const DroneCamera* camera = m_core.GetDroneCamera();
    return camera ? camera->GetAreMenusDirty() : std::pair<bool, bool>(false, false);
}

void ToolchainStudio::SetAreMenusDirty(std::pair<bool, bool> dirty)
{
    if (DroneCamera* camera = m_core.GetDroneCamera())
        camera->SetAreMenusDirty(dirty);
}

void ToolchainStudio::SendDroneTransform()
{
    const DroneCamera* camera = m_core.GetDroneCamera();
    MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (camera && client)
        client->UpdateDroneCameraTransform(camera->GetTransform());
}

bool ToolchainStudio::HasTeleprompter() const
{
    return m_core.GetTeleprompter() != nullptr;
}

bool ToolchainStudio::GetIsTeleprompterEnabled() const
{
    const Teleprompter* teleprompter = m_core.GetTeleprompter();
    return teleprompter && teleprompter->GetIsEnabled();
}

void ToolchainStudio::SetTeleprompterEnabled(bool on)
{
    if (Teleprompter* teleprompter = m_core.GetTeleprompter())
        teleprompter->SetIsEnabled(on);
}

void ToolchainStudio::SetTeleprompterPosition(const glm::vec3& position)
{
    if (Teleprompter* teleprompter = m_core.GetTeleprompter())
        teleprompter->SetPosition(position);
}

std::vector<std::string> ToolchainStudio::GetScriptNames() const
{
    const Teleprompter* teleprompter = m_core.GetTeleprompter();
    return teleprompter ? teleprompter->GetScriptNames() : std::vector<std::string>();
}

std::string ToolchainStudio::GetCurrentScript() const
{
    const Teleprompter* teleprompter = m_core.GetTeleprompter();
    return teleprompter ? teleprompter->GetCurrentScript() : std::string();
}

void ToolchainStudio::SetScript(const std::string& name)
{
    if (Teleprompter* teleprompter = m_core.GetTeleprompter())
        teleprompter->SetScript(name);
}

void ToolchainStudio::SetScrollSpeed(float speed)
{
    if (Teleprompter* teleprompter = m_core.GetTeleprompter())
        teleprompter->SetScrollSpeed(speed);
}

bool ToolchainStudio::GetSingleScript() const
{
    const Teleprompter* teleprompter = m_core.GetTeleprompter();
    return teleprompter && teleprompter->GetSingleScript();
}

void ToolchainStudio::SetSingleScript(bool single)
{
    if (Teleprompter* teleprompter = m_core.GetTeleprompter())
        teleprompter->SetSingleScript(single);
}

void ToolchainStudio::ReloadTeleprompter()
{
    if (Teleprompter* teleprompter = m_core.GetTeleprompter())
        teleprompter->Reload();
}
