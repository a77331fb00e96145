#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "projects/IProjectHost.h"
#include "statesync/WorldState.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest
{
// Every list the store hands to the session.
struct RecordingSharing : IProjectSharing
{
    void UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& list) override { arrows.push_back(list); }
    void UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& list) override { boxes.push_back(list); }
    std::vector<DecoratorToolManager::ArrowList> arrows;
    std::vector<DecoratorToolManager::BoxList> boxes;
};

// A session around the store: a real world state and the recording sharing.
struct SessionHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    IProjectSharing* GetSharing() override { return &sharing; }
    StateSync::WorldState* GetWorldState() override { return &world; }
    bool IsClientActive() const override { return clientActive; }

    RecordingSharing sharing;
    StateSync::WorldState world;
    bool clientActive = false;
};

// The database with "demoMode" off, and a store in the session that has not been
// given the database yet.
struct DecorationStoreFixture : StoreDatabase
{
    SessionHost host;
    DecoratorToolManager store;

    DecorationStoreFixture()
    {
        ConfigManager::SetBoolVariable("demoMode", false);
        store.InjectCore(&host);
    }

    ~DecorationStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    std::string Raw(const std::string& key) const
    {
        std::string bytes;
        EXPECT_TRUE(db.Get(key, &bytes)) << key;
        return bytes;
    }

    bool Has(const std::string& key) const { return db.Get(key, nullptr); }
};

inline std::vector<int32_t> Ids(const DecoratorToolManager::ArrowList& arrows)
{
    std::vector<int32_t> ids;
    for (const DecoratorToolManager::Arrow& arrow : arrows)
        ids.push_back(arrow.id);
    return ids;
}
} // namespace ZvTest
