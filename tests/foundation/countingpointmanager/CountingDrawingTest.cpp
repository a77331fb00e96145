#include "CountStoreFixture.h"
#include "CountingTestHost.h"

#include "geometryrenderer/GeometryRenderer.h"

using ZvTest::CountStoreFixture;

namespace
{
struct Drawn
{
    glm::vec3 position;
    glm::ivec4 colour;
    bool operator==(const Drawn&) const = default;
};

// Every point the store drew in one frame, in drawing order.
std::vector<Drawn> DrawFrame(CountingPointManager& store)
{
    GeometryRenderer renderer(0);
    store.Update(0.016f, &renderer, nullptr);
    std::vector<Drawn> drawn;
    for (uint32_t index : renderer.GetPointIndices())
    {
        const GeometryVertex& v = renderer.GetVertices()[index];
        drawn.push_back({{v.x, v.y, v.z}, {v.r, v.g, v.b, v.a}});
    }
    EXPECT_EQ(renderer.GetCommittedVertexCount(), int(renderer.GetVertices().size()));
    return drawn;
}

// Points at x = 0.5 (inside the unit region box) and x = 5 (outside), a red and a
// hidden violet one among them.
struct DrawingStore : CountStoreFixture
{
    ZvTest::CountingTestHost host;
    DrawingStore()
    {
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
        ConfigManager::SetBoolVariable("showAllProofPoints", false);
        ConfigManager::SetBoolVariable("showProofRegionOvelap", false);
        ConfigManager::SetBoolVariable("showLastCountResult", true);
        store.InjectCore(&host);
        store.InjectDB(db);
        store.InsertPoint({0.5f, 0.5f, 0.5f}, 0);
        store.InsertPoint({5, 0.5f, 0.5f}, 0);
        store.InsertPoint({0.5f, 0.5f, 0.5f}, 6);
        store.SetColorVisibility(6, false);
        host.region.max = glm::vec3(1.0f);
    }
};

const glm::ivec4 kRed(240, 0, 15, 255);
const glm::ivec4 kFaintRed(240, 0, 15, 25);
} // namespace

TEST(CountingDrawing, StoredPointsFollowTheRegionAndProofreadingRules)
{
    struct Case
    {
        const char* name;
        bool proofreading;
        bool showAll;
        bool regionShown;
        bool showOutside;
        std::vector<Drawn> expected;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, {{{0.5f, 0.5f, 0.5f}, kRed}, {{5, 0.5f, 0.5f}, kRed}}},
        {"region shown", false, false, true, false, {{{0.5f, 0.5f, 0.5f}, kRed}}},
        {"show outside", false, false, true, true, {{{0.5f, 0.5f, 0.5f}, kRed}, {{5, 0.5f, 0.5f}, kRed}}},
        {"proofreading", true, false, false, false, {{{0.5f, 0.5f, 0.5f}, kRed}}},
        {"show all", true, true, false, false, {{{0.5f, 0.5f, 0.5f}, kRed}, {{5, 0.5f, 0.5f}, kFaintRed}}},
    };
    for (const Case& c : cases)
    {
        DrawingStore f;
        f.host.hasRegion = true;
        f.host.region.shown = c.regionShown;
        f.store.SetShowOutsideROI(c.showOutside);
        ConfigManager::SetBoolVariable("showAllProofPoints", c.showAll);
        if (c.proofreading)
        {
            // The proofreading region is the unit box around the first point.
            f.host.proofreader.SetBox({glm::vec3(0), glm::vec3(1)});
            f.host.proofreader.SetupRegions({});
            f.store.SetState(1);
        }
        EXPECT_EQ(DrawFrame(f.store), c.expected) << c.name;
    }
}

TEST(CountingDrawing, TemporaryAndLastResultsHaveTheirOwnColours)
{
    DrawingStore f;
    f.store.EraseAllPoints();
    f.host.hasRegion = true;
    f.host.region.shown = true;
    f.store.InsertTempPoints({{0.5f, 0.5f, 0.5f}, {5, 5, 5}}, {glm::vec3(-10), glm::vec3(10)});
    // Not drawn until the counter says so.
    EXPECT_TRUE(DrawFrame(f.store).empty());
    f.store.SetDrawTempPoints(true);
    EXPECT_EQ(DrawFrame(f.store), (std::vector<Drawn>{{{0.5f, 0.5f, 0.5f}, {255, 0, 255, 255}}}));

    // Rejected, the result is drawn green wherever it lies.
    f.store.ClearTempPoints(false);
    f.store.SetDrawLastTempPoints(true);
    EXPECT_EQ(DrawFrame(f.store), (std::vector<Drawn>{{{0.5f, 0.5f, 0.5f}, {0, 255, 0, 255}},
                                                      {{5, 5, 5}, {0, 255, 0, 255}}}));

    // While proofreading the added points take the auto-count colour.
    f.store.ChooseTempPointsList(false);
    f.store.SetAutoCountColor(0);
    f.host.region.shown = false;
    f.host.proofreader.SetBox({glm::vec3(0), glm::vec3(1)});
    f.host.proofreader.SetupRegions({});
    f.store.StartProofreading();
    EXPECT_EQ(DrawFrame(f.store), (std::vector<Drawn>{{{0.5f, 0.5f, 0.5f}, kRed}}));
}

TEST(CountingDrawing, AHiddenCountDrawsNothing)
{
    DrawingStore f;
    f.store.SetShowCount(false);
    EXPECT_TRUE(DrawFrame(f.store).empty());
}
