#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "projectfileio/DBAccessor.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ZvTest
{
// A project database with the experiment "default" current, "demoMode" off, and a
// store that has not been given the database yet.
struct TraceStoreFixture
{
    TempDir dir;
    ProjectIO::DBAccessor db;
    PointTraceManager store;

    TraceStoreFixture()
    {
        OpenMetadataDatabase(db, dir / "db");
        db.SetExperiment("default");
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
    }

    ~TraceStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    PointTraceManager::Trace Stored(const std::string& name) const
    {
        return db.Read("default::tracking::" + name, PointTraceManager::Trace{});
    }

    // Every key of the database with its bytes.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> all;
        db.ForEachWithPrefix("", [&all](const std::string& key, const char* value, size_t size) {
            all[key] = std::string(value, size);
        });
        return all;
    }
};
} // namespace ZvTest
