#include "toolchain/components/SettingSave.h"

#include "configsettings/ConfigManager.h"

namespace
{
void SaveAndNotify()
{
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}
} // namespace

void SetSettingAndSave(const char* name, bool value)
{
    ConfigManager::SetBoolVariable(name, value);
    SaveAndNotify();
}

void SetSettingAndSave(const char* name, int value)
{
    ConfigManager::SetIntVariable(name, value);
    SaveAndNotify();
}

void SetSettingAndSave(const char* name, float value)
{
    ConfigManager::SetFloatVariable(name, value);
    SaveAndNotify();
}
