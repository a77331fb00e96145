#pragma once

#include "network/NetworkEndpoints.h"

// The session's ports as the settings name them; their defaults are the ports every
// peer expects. Other ports let more than one room run on one machine.
namespace SessionEndpoints
{
// The server's datagram port.
constexpr const char* kServerUDPSetting = "serverUDP";
// The server's first stream port; slot k listens on this port plus k.
constexpr const char* kServerTCPSetting = "serverTCP";
// The range of local ports a client's stream connection binds; 0 to 0 lets the
// system choose.
constexpr const char* kLocalTCPFirstSetting = "localTCPFirst";
constexpr const char* kLocalTCPLastSetting = "localTCPLast";

// The endpoints of the settings. A value outside 0..65535 is clamped; a server
// stream port whose 32 slots would pass 65535 and a local range that ends before
// it begins fall back to their defaults.
Network::NetworkEndpoints FromSettings();
} // namespace SessionEndpoints
