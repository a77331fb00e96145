#include "ipc/ChannelSettings.h"

#include "configsettings/ConfigManager.h"
#include "platform/ipc/IpcEndpoint.h"

#include <mutex>

namespace ChannelSettings
{
namespace
{
// The value only when the store holds it. A script's process has loaded no settings,
// and asking the store for a missing variable would write the defaults it can find
// over the user's configuration file; a missing value means the default here.
template <typename T>
T ReadIfPresent(const char* name, VariableConfigurations::Map<T>& map, T fallback)
{
    VariableConfigurations& store = ConfigManager::m_variables;
    std::lock_guard<std::mutex> lock(store.m_mutex);
    const auto found = map.find(VariableConfigurations::HashName(name));
    return found != map.end() ? found->second : fallback;
}
} // namespace

bool ResolveAddress(std::string& address, std::string& error)
{
    return TQ::Platform::ResolveIpcAddress(kAddress, GetConfiguredFolder(), address, error);
}

std::string GetConfiguredFolder()
{
    return ReadIfPresent<std::string>(kFolderSetting, ConfigManager::m_variables.m_strings, std::string());
}

int GetReplyTimeoutSeconds()
{
    const int seconds = ReadIfPresent<int>(kReplyTimeoutSetting, ConfigManager::m_variables.m_ints, 0);
    return seconds > 0 ? seconds : 0;
}

int GetWaitSeconds(const char* setting, int defaultSeconds)
{
    const int seconds = ReadIfPresent<int>(setting, ConfigManager::m_variables.m_ints, defaultSeconds);
    return seconds > 0 ? seconds : defaultSeconds;
}
} // namespace ChannelSettings
