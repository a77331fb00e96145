#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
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
struct MeasurementStoreFixture
{
    using Anchor = MeasuringToolManager::Anchor;
    using AngleAnchor = MeasuringToolManager::AngleAnchor;

    TempDir dir;
    ProjectIO::DBAccessor db;
    MeasuringToolManager store;

    MeasurementStoreFixture()
    {
        OpenMetadataDatabase(db, dir / "db");
        db.SetExperiment("default");
        ConfigManager::SetBoolVariable("demoMode", false);
    }

    ~MeasurementStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    void PutAnchor(const std::string& name, const Anchor& anchor) { db.Write("default::" + name, anchor); }
    void PutAngle(const std::string& name, const AngleAnchor& angle) { db.Write("default::" + name, angle); }
    void PutCount(const std::string& name, int32_t count) { db.WriteRawInt("default::" + name, count); }
    int32_t Count(const std::string& name) const { return db.ReadRawInt("default::" + name, -1); }
    Anchor StoredAnchor(int measurement, int anchor) const
    {
        return db.Read("default::distanceMeasurements::" + std::to_string(measurement) + "::" +
                           std::to_string(anchor),
                       Anchor{glm::vec3(-1.0f), -1.0f, -1.0f});
    }
    AngleAnchor StoredAngle(int number) const
    {
        return db.Read("default::angleMeasurements::" + std::to_string(number), AngleAnchor{});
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

    // The keys under "default::" + prefix, in key order.
    std::vector<std::string> Keys(const std::string& prefix) const
    {
        std::vector<std::string> keys;
        for (const auto& entry : Snapshot())
            if (entry.first.rfind("default::" + prefix, 0) == 0)
                keys.push_back(entry.first);
        return keys;
    }
};

inline void ExpectVec3(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace ZvTest
