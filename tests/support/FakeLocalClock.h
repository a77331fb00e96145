#pragma once

#include "platform/clock/LocalClock.h"

#include <memory>

namespace ZvTest
{
// A local clock that reads the time the test sets; copies share one time.
class FakeLocalClock : public Platform::ILocalClock
{
public:
    FakeLocalClock() : m_time(std::make_shared<Platform::LocalTimeOfDay>()) {}

    Platform::LocalTimeOfDay Now() const override { return *m_time; }
    void Set(int hour, int minute)
    {
        m_time->hour = hour;
        m_time->minute = minute;
    }

private:
    std::shared_ptr<Platform::LocalTimeOfDay> m_time;
};
} // namespace ZvTest
