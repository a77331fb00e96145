#include "projectfileio/metadata/UtcTimestamp.h"

#include <chrono>
#include <mutex>

namespace ProjectIO
{
namespace
{
std::mutex s_clockMutex;
UtcClock s_clock;
} // namespace

void SetUtcClock(UtcClock clock)
{
    std::lock_guard<std::mutex> lock(s_clockMutex);
    s_clock = std::move(clock);
}

std::time_t UtcNow()
{
    {
        std::lock_guard<std::mutex> lock(s_clockMutex);
        if (s_clock)
            return s_clock();
    }
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

std::string UtcTimestamp(std::time_t time)
{
    char text[64] = {};
    std::tm utc{};
    if (gmtime_r(&time, &utc))
        std::strftime(text, sizeof(text), "%Y-%m-%dT%TZ", &utc);
    return text;
}

std::string UtcTimestamp()
{
    return UtcTimestamp(UtcNow());
}
} // namespace ProjectIO
