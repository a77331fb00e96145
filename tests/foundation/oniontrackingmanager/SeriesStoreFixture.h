#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/oniontrackingmanager/IOnionTrackingHost.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "statesync/WorldState.h"
#include "support/StoreDatabase.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ZvTest
{
// Little-endian values appended to a payload, as the records lay them out.
inline void AppendInt(std::string& bytes, int32_t value)
{
    char raw[4];
    std::memcpy(raw, &value, 4);
    bytes.append(raw, 4);
}

inline void AppendFloat(std::string& bytes, float value)
{
    char raw[4];
    std::memcpy(raw, &value, 4);
    bytes.append(raw, 4);
}

// The application around the store: a world state, the session and narration
// flags, and every published set as its payload bytes with its hash.
struct FakeOnionHost : IOnionTrackingHost
{
    struct Published
    {
        std::string hash;
        std::string payload;
    };

    StateSync::WorldState state;
    bool clientActive = false;
    bool narrationPlaying = false;
    std::vector<Published> published;

    StateSync::WorldState* GetWorldState() override { return &state; }
    bool IsClientActive() const override { return clientActive; }
    bool IsNarrationPlaying() const override { return narrationPlaying; }
    void PublishSeries(const std::string& hash, const OnionTrackingManager& store) override
    {
        TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::Serialise(file, store.GetMultiTrackingPoints());
        published.push_back({hash, std::string(file.GetPointerConst(), file.GetSize())});
    }
};

// The database with voxels of (2, 2, 4) units, "demoMode" off, and a store that
// has not been given the database yet.
struct SeriesStoreFixture : StoreDatabase
{
    using Series = OnionTrackingManager::OnionPointSeries;

    OnionTrackingManager store;

    SeriesStoreFixture()
    {
        db.Write("voxelSize", glm::vec3(2, 2, 4));
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
        ConfigManager::SetBoolVariable("showOnionSeriesNumbers", false);
        ConfigManager::SetBoolVariable("showOnionTrails", false);
    }

    ~SeriesStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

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
