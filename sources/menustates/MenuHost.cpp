#include "menustates/MenuHost.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuState.h"
#include "menustates/MeshReviewMenuState.h"

void IMenuHost::EndDemoMode()
{
    ConfigManager::SetBoolVariable("demoMode", false);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}

std::unique_ptr<MenuState> IMenuHost::CreateMeshReviewMenuState(MenuStateMachine& machine)
{
    return std::make_unique<MeshReviewMenuState>(&machine);
}
