#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projectfileio/ColorPoint.h"
#include "projectfileio/DBAccessor.h"
#include "support/MetadataDatabase.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace ZvTest
{
// A project database with the experiment "default" current, "demoMode" off, the
// configuration saved into the temporary folder, and a store that has not been
// given the database yet.
struct CountStoreFixture
{
    TempDir dir;
    ScopedEnvironmentVariable data{"XDG_DATA_HOME", (dir / "data").string()};
    ProjectIO::DBAccessor db;
    bool demoModeSet = (ConfigManager::SetBoolVariable("demoMode", false), true);
    CountingPointManager store;

    CountStoreFixture()
    {
        OpenMetadataDatabase(db, dir / "db");
        db.SetExperiment("default");
    }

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

inline std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream file(path.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const boost::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path.string(), std::ios::binary);
    file << text;
}
} // namespace ZvTest
