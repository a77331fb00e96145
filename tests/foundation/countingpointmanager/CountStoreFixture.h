#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "support/FileText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace ZvTest
{
// The database with "demoMode" off, the configuration saved into the temporary
// folder, and a store that has not been given the database yet.
struct CountStoreFixture : StoreDatabase
{
    ScopedEnvironmentVariable data{"XDG_DATA_HOME", (dir / "data").string()};
    bool demoModeSet = (ConfigManager::SetBoolVariable("demoMode", false), true);
    CountingPointManager store;

    ~CountStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    void PutPoint(int id, glm::vec3 voxels, int color)
    {
        db.Write("default::countingPoints::" + std::to_string(id), ProjectIO::ColorPoint{voxels, color, id});
    }

    ProjectIO::ColorPoint Stored(int id) const
    {
        return db.Read("default::countingPoints::" + std::to_string(id), ProjectIO::ColorPoint{{-1, -1, -1}, -1, -1});
    }

    int32_t StoredNextID() const { return db.ReadRawInt("default::countUniqueID", -1); }
};
} // namespace ZvTest
