#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/labelmanager/LabelManager.h"
#include "projectfileio/ProjectMeta.h"
#include "projects/IProjectHost.h"
#include "statesync/WorldState.h"
#include "support/StoreDatabase.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZvTest
{
// The project container's label operations on the store's database.
class LabelTexts final : public ProjectMeta
{
public:
    explicit LabelTexts(const ProjectIO::DBAccessor& db) { m_dbAccessor = db; }
    std::string GetProjectName() override { return "labels"; }
};

// Every text the store asks to have rendered, with the arguments that matter.
struct RecordingLabelFactory : ILabelTextureFactory
{
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                 const glm::vec4& background, int32_t /*fontStyle*/,
                                                 glm::ivec2& /*size*/, bool flag) override
    {
        texts.push_back(text);
        EXPECT_EQ(textColour, glm::vec4(255.0f));
        EXPECT_EQ(background, glm::vec4(0.01f));
        EXPECT_TRUE(flag);
        return nullptr;
    }
    std::vector<std::string> texts;
};

struct LabelSharing : IProjectSharing
{
    void UpdateLabels(const std::vector<StateSync::PlacedLabel>& list) override { shared.push_back(list); }
    std::vector<std::vector<StateSync::PlacedLabel>> shared;
};

// A session around the store: a real world state, the recording sharing and the
// key-frame refreshes it asks for.
struct LabelHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    IProjectSharing* GetSharing() override { return &sharing; }
    StateSync::WorldState* GetWorldState() override { return &world; }
    bool IsClientActive() const override { return clientActive; }
    ILabelTextureFactory* GetLabelTextureFactory() override { return &factory; }
    void RefreshWorldStateKeyFrame() override { ++keyFrameRefreshes; }

    LabelSharing sharing;
    StateSync::WorldState world;
    RecordingLabelFactory factory;
    bool clientActive = false;
    int keyFrameRefreshes = 0;
};

// The database with "demoMode" off, the experiment "default" and a store in the
// session that has not been given the database yet.
struct LabelStoreFixture : StoreDatabase
{
    LabelHost host;
    LabelTexts texts{db};
    LabelManager store{&host};

    LabelStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }
    ~LabelStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    void CreateLabels(const std::vector<std::string>& labels)
    {
        for (const std::string& label : labels)
            ASSERT_TRUE(texts.CreateLabel("default", label));
    }

    bool Has(const std::string& key) const { return db.Get(key, nullptr); }
};
} // namespace ZvTest
