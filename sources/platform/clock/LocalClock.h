#pragma once

namespace Platform
{
// The time of day on the local clock, 24-hour.
struct LocalTimeOfDay
{
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
};

// Where the local time of day comes from; the watch asks it every frame.
class ILocalClock
{
public:
    virtual ~ILocalClock() = default;
    virtual LocalTimeOfDay Now() const = 0;
};

// The system's clock in the user's time zone. A time the system cannot convert
// reads as midnight.
class SystemLocalClock : public ILocalClock
{
public:
    LocalTimeOfDay Now() const override;
};
} // namespace Platform
