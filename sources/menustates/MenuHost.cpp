#include "menustates/MenuHost.h"

#include "configsettings/ConfigManager.h"

void IMenuHost::EndDemoMode()
{
    ConfigManager::SetBoolVariable("demoMode", false);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}
