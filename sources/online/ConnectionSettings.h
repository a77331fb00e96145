#pragma once

#include <string>

namespace WebUtils
{
// The settings every connection of the service runs with.
struct ConnectionSettings
{
    ConnectionSettings(unsigned connectTimeout = 5, unsigned timeout = 20, bool dumpRequest = true,
                       bool enableCompression = true, unsigned maxConnections = 1, bool doRedirect = true,
                       const std::string& userAgent = "Zovista")
        : m_timeout(timeout), m_doRedirect(doRedirect), m_connectTimeout(connectTimeout),
          m_maxConnections(maxConnections), m_userAgent(userAgent), m_enableCompression(enableCompression),
          m_dumpRequest(dumpRequest)
    {
    }

    // Seconds without a header line or body bytes before a transfer is aborted; 0 never.
    unsigned m_timeout;
    bool m_doRedirect;
    // Seconds allowed for connecting.
    unsigned m_connectTimeout;
    // Carried only: the service's worker count sets the number of connections.
    unsigned m_maxConnections;
    std::string m_userAgent;
    // Offers every content encoding libcurl supports; bodies arrive decoded.
    bool m_enableCompression;
    // Carried only.
    bool m_dumpRequest;
};
} // namespace WebUtils
