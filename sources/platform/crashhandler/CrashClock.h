#pragma once

// The local time as the crash files name it. Converting to local time takes locks
// in the C library, so the offset from UTC is taken beforehand
// (RefreshLocalTimeOffset) and the crash only adds it to the current time.
namespace TQ::Platform
{
struct LocalTime
{
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
};

using LocalTimeSource = LocalTime (*)();

// The current local time; safe in a signal handler.
LocalTime CurrentLocalTime();
// Takes the offset of local time from UTC now (not from a signal handler).
void RefreshLocalTimeOffset();
// Replaces the clock (tests); null restores the system clock.
void SetLocalTimeSource(LocalTimeSource source);
} // namespace TQ::Platform
