#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace ZvTest
{
// The database with "demoMode" off, and a store that has not been given the
// database yet.
struct TraceStoreFixture : StoreDatabase
{
    PointTraceManager store;

    TraceStoreFixture()
    {
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
    }

    ~TraceStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    PointTraceManager::Trace Stored(const std::string& name) const
    {
        return db.Read("default::tracking::" + name, PointTraceManager::Trace{});
    }
};
} // namespace ZvTest
