#include "platform/clock/LocalClock.h"

#include <ctime>

namespace Platform
{
LocalTimeOfDay SystemLocalClock::Now() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    LocalTimeOfDay time;
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local))
        return time;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    return time;
}
} // namespace Platform
