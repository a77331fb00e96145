#pragma once

#include "configsettings/ConfigManager.h"

#include <string>

// A settings write as every control makes it: set, save, then tell the listeners.
namespace ConfigStore
{
inline void Notify()
{
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}

inline void StoreInt(const char* key, int value)
{
    ConfigManager::SetIntVariable(key, value);
    Notify();
}

inline void StoreBool(const char* key, bool value)
{
    ConfigManager::SetBoolVariable(key, value);
    Notify();
}

inline void StoreFloat(const char* key, float value)
{
    ConfigManager::SetFloatVariable(key, value);
    Notify();
}

inline void StoreString(const char* key, const std::string& value)
{
    ConfigManager::SetStringVariable(key, value);
    Notify();
}
} // namespace ConfigStore
