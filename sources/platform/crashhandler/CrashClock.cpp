#include "platform/crashhandler/CrashClock.h"

#include <atomic>
#include <ctime>

namespace TQ::Platform
{
namespace
{
std::atomic<long> s_offsetSeconds{0};
std::atomic<LocalTimeSource> s_source{nullptr};

// Days since 1970-01-01 to a civil date (proleptic Gregorian); arithmetic only.
void CivilFromDays(long long days, int& year, int& month, int& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}
} // namespace

void RefreshLocalTimeOffset()
{
    const time_t now = time(nullptr);
    struct tm local{};
    if (localtime_r(&now, &local))
    {
        s_offsetSeconds.store(local.tm_gmtoff);
    }
}

LocalTime CurrentLocalTime()
{
    if (const LocalTimeSource source = s_source.load())
        return source();

    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = static_cast<long long>(now.tv_sec) + s_offsetSeconds.load();
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0)
    {
        secondOfDay += 86400;
        --days;
    }
    LocalTime local;
    CivilFromDays(days, local.year, local.month, local.day);
    local.hour = static_cast<int>(secondOfDay / 3600);
    local.minute = static_cast<int>(secondOfDay % 3600 / 60);
    return local;
}

void SetLocalTimeSource(LocalTimeSource source)
{
    s_source.store(source);
}
} // namespace TQ::Platform
