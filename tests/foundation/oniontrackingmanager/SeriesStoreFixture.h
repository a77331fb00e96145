#pragma once

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "projectfileio/DBAccessor.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ZvTest
{
// A project database with the experiment "default" current and voxels of (2, 2, 4)
// units, and a store that has not been given the database yet.
struct SeriesStoreFixture
{
    using Series = OnionTrackingManager::OnionPointSeries;

    TempDir dir;
    ProjectIO::DBAccessor db;
    OnionTrackingManager store;

    SeriesStoreFixture()
    {
        OpenMetadataDatabase(db, dir / "db");
        db.SetExperiment("default");
        db.Write("voxelSize", glm::vec3(2, 2, 4));
    }

    static Series Make(glm::ivec3 color, std::map<int, glm::vec3> positions)
    {
        Series series;
        series.m_color = color;
        series.m_framePositions = std::move(positions);
        return series;
    }

    void Store(const std::string& name, const Series& series) { db.Write("default::" + name, series); }

    Series Stored(int id) const { return db.Read("default::multiTracking::" + std::to_string(id), Series{}); }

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
