#pragma once

#include "tqframework/logging/Logging.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Network
{
// Counts the datagrams a peer could not read and says so in the log once every few
// seconds, not once per datagram: a flood of junk would otherwise write a line for
// each. The first drop after a quiet spell is said at once; those that follow are
// summed up when the interval has passed, with where the last one came from.
class DroppedDatagrams
{
public:
    static constexpr int64_t kReportSeconds = 5;

    // prefix: "C: " or "S: "; level: the log level of the lines.
    DroppedDatagrams(std::string prefix, LogLevel level) : m_prefix(std::move(prefix)), m_level(level) {}

    // One datagram dropped at nowSeconds (whole seconds of any clock), from that
    // IPv4 address and port; origin says whose it was ("the room's server", "not the
    // room's server") and may be empty.
    void Count(int64_t nowSeconds, uint32_t address, uint16_t port, const std::string& origin,
               const std::string& why);
    // Says what has been counted once the interval has passed since the last line.
    void Report(int64_t nowSeconds);
    // Datagrams dropped and not said yet.
    uint64_t GetPending() const { return m_count; }

private:
    void Say(int64_t nowSeconds);

    std::string m_prefix;
    LogLevel m_level;
    uint64_t m_count = 0;
    int64_t m_lastLine = INT64_MIN;
    std::string m_lastFrom;
    std::string m_lastWhy;
};
} // namespace Network
