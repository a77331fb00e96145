#include "projects/BaseProject.h"
#include "projects/UserCoordinateFrameTransformation.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
struct CountSharing : IProjectSharing
{
    void UpdateCountingPoints(const std::vector<ProjectIO::ColorPoint>& list) override { points.push_back(list); }
    void UpdateCountingPointColorMap(const std::map<int, int>& counts) override { maps.push_back(counts); }
    void UpdateCountingPointUniqueID(int32_t next) override { ids.push_back(next); }
    std::vector<std::vector<ProjectIO::ColorPoint>> points;
    std::vector<std::map<int, int>> maps;
    std::vector<int32_t> ids;
};

struct CountSessionHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    IProjectSharing* GetSharing() override { return &sharing; }
    StateSync::WorldState* GetWorldState() override { return &world; }
    bool IsClientActive() const override { return clientActive; }
    CountSharing sharing;
    StateSync::WorldState world;
    bool clientActive = false;
};

class CountingProject : public BaseProject
{
public:
    explicit CountingProject(IProjectHost* host) : BaseProject(host, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
    ~CountingProject() override { StopRefill(); }
    Type GetType() const override { return Voxel; }
    void OnNonUIRender(unsigned, bool, const TQ::Camera*) override {}
    using BaseProject::InjectManager;
};

struct CountingProjectFixture : ZvTest::StoreDatabase
{
    ZvTest::ScopedEnvironmentVariable data{"XDG_DATA_HOME", (dir / "data").string()};
    bool demoModeSet = (ConfigManager::SetBoolVariable("demoMode", false), true);
    CountSessionHost host;
    CountingProject project{&host};
    CountingPointManager& store = *project.GetCountingPointManager();

    CountingProjectFixture()
    {
        project.InjectManager(ProjectManagerSlot::CountingPoint, db);
        project.InjectManager(ProjectManagerSlot::CountProofreader, db);
    }

    void SetSharedNextID(int32_t next)
    {
        std::memcpy(host.world.GetGlobalBytes() + offsetof(StateSync::GlobalState, countingPointUniqueID), &next,
                    sizeof(next));
    }
};
} // namespace

TEST(CountingPointSlot, EditsReachTheSessionAndTheGateFollowsTheClient)
{
    CountingProjectFixture f;
    f.store.InsertPoint({1, 2, 3}, 4);
    ASSERT_EQ(f.host.sharing.points.size(), 1u);
    EXPECT_EQ(f.host.sharing.points[0][0].position, glm::vec3(1, 2, 3));
    EXPECT_EQ(f.host.sharing.maps[0].at(4), 1);
    EXPECT_TRUE(f.db.Get("default::countingPoints::0", nullptr));

    f.host.clientActive = true;
    f.store.InsertPoint({1, 2, 3}, 4);
    EXPECT_FALSE(f.db.Get("default::countingPoints::1", nullptr));
    EXPECT_EQ(f.host.sharing.points.size(), 2u);
}

TEST(CountingPointSlot, TheFrameTakesOverTheSharedSlotsAndRefusesALyingOne)
{
    CountingProjectFixture f;
    f.store.InsertPoint({1, 1, 1}, 0);
    f.host.world.m_dynamicState.SetEntry(7, std::vector<ProjectIO::ColorPoint>{{{5, 5, 5}, 2, 9}, {{6, 6, 6}, 2, 10}});
    f.host.world.m_dynamicState.SetEntry(8, std::map<int32_t, int32_t>{{2, 2}});
    f.SetSharedNextID(11);
    f.host.world.m_hasChanged = true;
    f.project.Update(0.016f);
    ASSERT_EQ(f.store.GetTotalCount(), 2);
    EXPECT_EQ(f.store.GetCountPointList()[1].uniqueID, 10u);
    EXPECT_EQ(f.store.GetCountMap()[2], 2);
    f.store.InsertPoint({0, 0, 0}, 0);
    EXPECT_EQ(f.store.GetCountPointList().back().uniqueID, 11u);

    // A slot announcing more points than it holds leaves the list as it is, and
    // the smaller shared id is answered with the local one.
    const std::string one = ProjectIO::DBValueCodec::Encode(std::vector<ProjectIO::ColorPoint>{{{7, 7, 7}, 1, 1}});
    std::string lying = one;
    lying[0] = 9;
    f.host.world.m_dynamicState.SetEntryBytes(7, lying.data(), lying.size());
    f.SetSharedNextID(0);
    EXPECT_NO_THROW(f.project.Update(0.016f));
    EXPECT_EQ(f.store.GetTotalCount(), 3);
    EXPECT_EQ(f.host.sharing.ids, (std::vector<int32_t>{12}));
}

TEST(CountingPointSlot, TheProjectProofreadsOnItsOwnProofreaderWithoutAnApplication)
{
    CountingProjectFixture f;
    for (int i = 0; i < 3; ++i)
        f.store.InsertPoint(glm::vec3(0.1f * float(i)), 0);
    f.store.SetupProofreading();
    EXPECT_EQ(f.project.GetCountProofreader()->GetPointTotal(), 3);
    f.store.StartProofreading();
    f.store.AddTempPoint(glm::vec3(0));
    EXPECT_EQ(f.project.GetCountProofreader()->GetFalseNegatives(), 1);
    f.project.Update(0.5f);
    f.store.StopProofreading();
    EXPECT_EQ(CountProofreader::GetProofSession(f.db).finalCount, 4);
}
