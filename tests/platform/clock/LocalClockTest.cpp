#include "platform/clock/LocalClock.h"

#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
// Minutes since midnight UTC, shifted by the zone's offset.
int ShiftedMinutesOfDay(int offsetMinutes)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return ((utc.tm_hour * 60 + utc.tm_min + offsetMinutes) % 1440 + 1440) % 1440;
}
} // namespace

TEST(LocalClockTest, TheSystemClockReadsTheTimeOfDayInTheUsersZone)
{
    struct Zone
    {
        const char* tz;
        int offsetMinutes;
    };
    // A zone half an hour off whole hours shows that minutes are taken from the zone too.
    for (const Zone& zone : {Zone{"UTC0", 0}, Zone{"<+0530>-5:30", 330}, Zone{"<-0930>9:30", -570}})
    {
        SCOPED_TRACE(zone.tz);
        ZvTest::ScopedEnvironmentVariable tz("TZ", zone.tz);
        tzset();
        const int before = ShiftedMinutesOfDay(zone.offsetMinutes);
        const Platform::LocalTimeOfDay now = Platform::SystemLocalClock().Now();
        const int after = ShiftedMinutesOfDay(zone.offsetMinutes);
        ASSERT_GE(now.hour, 0);
        ASSERT_LE(now.hour, 23);
        ASSERT_GE(now.minute, 0);
        ASSERT_LE(now.minute, 59);
        const int read = now.hour * 60 + now.minute;
        // A minute may turn between the readings.
        EXPECT_TRUE(read == before || read == after) << read << " not " << before << " or " << after;
    }
    tzset();
}
