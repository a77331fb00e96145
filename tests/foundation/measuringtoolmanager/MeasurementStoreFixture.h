#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ZvTest
{
// The database with "demoMode" off, and a store that has not been given the
// database yet.
struct MeasurementStoreFixture : StoreDatabase
{
    using Anchor = MeasuringToolManager::Anchor;
    using AngleAnchor = MeasuringToolManager::AngleAnchor;

    MeasuringToolManager store;

    MeasurementStoreFixture()
    {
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
