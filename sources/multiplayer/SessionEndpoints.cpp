#include "multiplayer/SessionEndpoints.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cstdint>

namespace SessionEndpoints
{
namespace
{
uint16_t Port(const char* setting)
{
    return static_cast<uint16_t>(std::clamp(ConfigManager::GetIntVariable(setting), 0, 65535));
}
} // namespace

Network::NetworkEndpoints FromSettings()
{
    const Network::NetworkEndpoints defaults;
    Network::NetworkEndpoints endpoints;
    endpoints.serverUDPPort = Port(kServerUDPSetting);
    endpoints.serverTCPBasePort = Port(kServerTCPSetting);
    // Slots 0 to 31 each listen on a port of their own.
    if (endpoints.serverTCPBasePort > 65535 - 31)
    {
        LogMessage(LogWarning, "The setting \"%s\" leaves no room for 32 ports above %u; %u is used",
                   kServerTCPSetting, unsigned(endpoints.serverTCPBasePort), unsigned(defaults.serverTCPBasePort));
        endpoints.serverTCPBasePort = defaults.serverTCPBasePort;
    }
    endpoints.clientTCPFirstPort = Port(kLocalTCPFirstSetting);
    endpoints.clientTCPLastPort = Port(kLocalTCPLastSetting);
    if (endpoints.clientTCPLastPort < endpoints.clientTCPFirstPort)
    {
        LogMessage(LogWarning, "The local stream ports end (\"%s\", %u) before they begin (\"%s\", %u); %u to %u are used",
                   kLocalTCPLastSetting, unsigned(endpoints.clientTCPLastPort), kLocalTCPFirstSetting,
                   unsigned(endpoints.clientTCPFirstPort), unsigned(defaults.clientTCPFirstPort),
                   unsigned(defaults.clientTCPLastPort));
        endpoints.clientTCPFirstPort = defaults.clientTCPFirstPort;
        endpoints.clientTCPLastPort = defaults.clientTCPLastPort;
    }
    return endpoints;
}
} // namespace SessionEndpoints
