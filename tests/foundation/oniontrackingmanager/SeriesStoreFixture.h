#pragma once

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ZvTest
{
// The database with voxels of (2, 2, 4) units, and a store that has not been given
// the database yet.
struct SeriesStoreFixture : StoreDatabase
{
    using Series = OnionTrackingManager::OnionPointSeries;

    OnionTrackingManager store;

    SeriesStoreFixture()
    {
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
};
} // namespace ZvTest
