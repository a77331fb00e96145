#include "network/DroppedDatagrams.h"

#include "tqframework/logging/Logging.h"

#include <cstdio>

namespace Network
{
void DroppedDatagrams::Count(int64_t nowSeconds, uint32_t address, uint16_t port, const std::string& origin,
                             const std::string& why)
{
    char from[32];
    std::snprintf(from, sizeof(from), "%u.%u.%u.%u:%u", unsigned(address >> 24), unsigned((address >> 16) & 0xFF),
                  unsigned((address >> 8) & 0xFF), unsigned(address & 0xFF), unsigned(port));
    m_lastFrom = origin.empty() ? std::string(from) : std::string(from) + " (" + origin + ")";
    m_lastWhy = why;
    ++m_count;
    Report(nowSeconds);
}

void DroppedDatagrams::Report(int64_t nowSeconds)
{
    if (m_count == 0 || (m_lastLine != INT64_MIN && nowSeconds - m_lastLine < kReportSeconds))
        return;
    Say(nowSeconds);
}

void DroppedDatagrams::Say(int64_t nowSeconds)
{
    if (m_count == 1)
        LogMessage(m_level, "%sA datagram from %s could not be read and is dropped: %s",
                   m_prefix.c_str(), m_lastFrom.c_str(), m_lastWhy.c_str());
    else
        LogMessage(m_level,
                   "%s%llu datagrams could not be read and were dropped in the last %lld s; the last from %s: %s",
                   m_prefix.c_str(), static_cast<unsigned long long>(m_count),
                   static_cast<long long>(m_lastLine == INT64_MIN ? kReportSeconds : nowSeconds - m_lastLine),
                   m_lastFrom.c_str(), m_lastWhy.c_str());
    m_count = 0;
    m_lastLine = nowSeconds;
}
} // namespace Network
