#include "MeshSetFixture.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshset/MeshDrawOrder.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <limits>
#include <random>

using ZvTest::Square;

namespace
{
constexpr float kMiss = std::numeric_limits<float>::max();

class MeshSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigManager::SetBoolVariable("useHighestMeshTagOpacity", true); }

    std::shared_ptr<SurfaceMesh> Add(std::shared_ptr<SurfaceMesh> mesh)
    {
        set.AddMesh(mesh);
        set.OnMeshLoaded(mesh->GetName(), false);
        return mesh;
    }

    ZvTest::FakeMeshSetHost host;
    MeshSet set{&host, false, false};
};
} // namespace

// The project is scaled by 2 and moved; the ray comes from the world along -z.
TEST_F(MeshSetTest, PickingFollowsThePlacementAndSkipsWhatIsNotThere)
{
    host.placement = glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f)) *
                     glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    set.SetCentringTransform(glm::translate(glm::mat4(1.0f), glm::vec3(-5.0f)));
    set.Update(nullptr, glm::vec3(0.0f), 0.0f);
    // Own coordinates: the near square at z = 7 (world z 4), the far one at z = 5 (world 0).
    auto nearMesh = Add(Square("near", glm::vec3(5.0f, 5.0f, 7.0f)));
    auto farMesh = Add(Square("far", glm::vec3(5.0f, 5.0f, 5.0f)));
    const glm::vec3 origin(10.0f, 0.0f, 10.0f);
    const glm::vec3 down(0.0f, 0.0f, -1.0f);

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        float distance;
        std::shared_ptr<SurfaceMesh> hit;
    };
    const std::vector<Case> cases = {
        {"nearest wins", [] {}, 6.0f, nearMesh},
        {"opacity 0 is skipped", [&] { nearMesh->SetOpacity(0.0f); }, 10.0f, farMesh},
        {"hidden is skipped", [&] { nearMesh->SetVisible(false); }, 10.0f, farMesh},
        // In the project's space the near square lies at z = 2 and the far one at z = 0.
        {"a plane keeping z >= 1 clips only the far hit",
         [&] { set.SetCutPlane(glm::vec4(0.0f, 0.0f, 1.0f, -1.0f), 0); }, 6.0f, nearMesh},
        {"a plane keeping z <= 1 clips the near hit: the far one is picked",
         [&] { set.SetCutPlane(glm::vec4(0.0f, 0.0f, -1.0f, 1.0f), 0); }, 10.0f, farMesh},
        {"everything clipped is a miss", [&] { set.SetCutPlane(glm::vec4(0.0f, 0.0f, 1.0f, -100.0f), 0); }, kMiss,
         nullptr},
    };
    for (const Case& c : cases)
    {
        nearMesh->SetOpacity(1.0f);
        nearMesh->SetVisible(true);
        set.SetCutPlane(glm::vec4(0.0f), 0);
        set.SetCutPlaneCount(1);
        c.arrange();
        const auto [distance, hit] = set.PickMeshAt(origin, down);
        EXPECT_FLOAT_EQ(distance, c.distance) << c.what;
        EXPECT_EQ(hit, c.hit) << c.what;
    }
    const auto [missDistance, missHit] = set.PickMeshAt(glm::vec3(100.0f, 0.0f, 10.0f), down);
    EXPECT_EQ(missDistance, kMiss);
    EXPECT_EQ(missHit, nullptr);
}

TEST_F(MeshSetTest, AnExactTieKeepsTheEarlierMesh)
{
    auto first = Add(Square("first", glm::vec3(0.0f)));
    Add(Square("second", glm::vec3(0.0f)));
    set.Update(nullptr, glm::vec3(0.0f), 0.0f);
    EXPECT_EQ(set.PickMeshAt(glm::vec3(0.0f, 0.0f, 3.0f), glm::vec3(0.0f, 0.0f, -1.0f)).second, first);
}

TEST_F(MeshSetTest, CutPlaneSlotsOutsideTheTenAreRefused)
{
    EXPECT_TRUE(set.SetCutPlane(glm::vec4(0.0f, 0.0f, 1.0f, 0.0f), 9));
    EXPECT_FALSE(set.SetCutPlane(glm::vec4(0.0f, 0.0f, 1.0f, 0.0f), 10));
    EXPECT_FALSE(set.SetCutPlane(glm::vec4(0.0f, 0.0f, 1.0f, 0.0f), -1));
}

TEST(MeshDrawOrder, IsAStrictWeakOrderingOverRandomMeshes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> opacityPick(0, 2);
    std::uniform_real_distribution<float> place(-3.0f, 3.0f);
    std::vector<std::shared_ptr<SurfaceMesh>> meshes;
    for (int i = 0; i < 24; ++i)
    {
        auto mesh = std::make_shared<SurfaceMesh>("m" + std::to_string(i));
        const glm::vec3 centre(std::round(place(random)), 0.0f, std::round(place(random)));
        mesh->SetBoundingBox(centre - 0.5f, centre + 0.5f);
        mesh->UpdateBounds(glm::vec3(0.0f), glm::mat4(1.0f));
        mesh->SetOpacity(std::array<float, 3>{0.0f, 0.5f, 1.0f}[size_t(opacityPick(random))]);
        meshes.push_back(mesh);
    }
    const MeshDrawOrder less;
    for (const auto& a : meshes)
    {
        EXPECT_FALSE(less(*a, *a));
        for (const auto& b : meshes)
        {
            if (less(*a, *b))
            {
                EXPECT_FALSE(less(*b, *a));
            }
            const bool abEquivalent = !less(*a, *b) && !less(*b, *a);
            for (const auto& c : meshes)
            {
                if (less(*a, *b) && less(*b, *c))
                {
                    EXPECT_TRUE(less(*a, *c));
                }
                const bool bcEquivalent = !less(*b, *c) && !less(*c, *b);
                if (abEquivalent && bcEquivalent)
                {
                    EXPECT_TRUE(!less(*a, *c) && !less(*c, *a));
                }
            }
        }
    }
}

TEST_F(MeshSetTest, UpdateSortsOpaqueFirstAndKeepsNewMeshesLast)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-5.0f, 5.0f);
    for (int i = 0; i < 12; ++i)
    {
        auto mesh = Add(Square("s" + std::to_string(i), glm::vec3(place(random), place(random), place(random)), 0.25f));
        mesh->SetOpacity(i % 3 == 0 ? 0.4f : 1.0f);
    }
    std::vector<std::shared_ptr<SurfaceMesh>> fresh;
    for (int i = 0; i < 3; ++i)
    {
        auto mesh = Square("new" + std::to_string(i), glm::vec3(float(i), 0.0f, 0.0f), 0.25f);
        mesh->SetPendingUpload(true);
        set.AddMesh(mesh);
        set.OnMeshLoaded(mesh->GetName(), true);
        mesh->SetOpacity(0.3f);
        fresh.push_back(mesh);
    }
    set.Update(nullptr, glm::vec3(0.0f), 0.0f);
    const auto meshes = set.GetMeshes();
    ASSERT_EQ(meshes.size(), 15u);
    EXPECT_EQ(std::vector<std::shared_ptr<SurfaceMesh>>(meshes.end() - 3, meshes.end()), fresh);
    EXPECT_TRUE(std::is_sorted(meshes.begin(), meshes.end() - 3,
                               [](const auto& a, const auto& b) { return MeshDrawOrder()(*a, *b); }));
    EXPECT_EQ(meshes.front()->GetOpacity(), 1.0f);
}

TEST_F(MeshSetTest, ReviewWalksTheUnreviewedTagsAndLimitsPicking)
{
    // The store's registry: a and b not reviewed, c graded.
    ZvTest::StoreDatabase database;
    database.db.Write("default::meshTags", std::vector<std::string>{"c", "a", "b"});
    host.store->LoadTags(database.db);
    auto registry = host.store->GetMeshReviewStates();
    registry["c"]->state = 1;
    auto tagged = Add(Square("tagged", glm::vec3(0.0f)));
    auto untagged = Add(Square("untagged", glm::vec3(0.0f, 0.0f, 1.0f)));
    tagged->SetTags({registry["a"]});

    set.SetReviewMode(true);
    EXPECT_TRUE(set.GetIsReviewMode());
    EXPECT_EQ(set.GetCurrentReviewTag(), registry["b"]);
    // The untagged mesh is nearer, yet with b current nothing carries the tag.
    EXPECT_EQ(set.PickMeshAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, -1.0f)).second, nullptr);
    EXPECT_EQ(set.GetCurrentReviewMesh(), nullptr);

    EXPECT_TRUE(set.SelectNextUnreviewedTag());
    EXPECT_EQ(set.GetCurrentReviewTag(), registry["a"]);
    EXPECT_EQ(set.PickMeshAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, -1.0f)).second, tagged);
    EXPECT_EQ(set.GetCurrentReviewMesh(), tagged);

    set.Update(nullptr, glm::vec3(0.0f), 0.25f);
    set.Update(nullptr, glm::vec3(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(registry["a"]->reviewSeconds, 0.75f);
    set.SetCurrentReviewGrade(2);
    EXPECT_EQ(registry["a"]->state, 2);

    // Without a current tag nothing is pickable; without a current project review does nothing.
    set.SetCurrentReviewTag(nullptr);
    EXPECT_EQ(set.PickMeshAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, -1.0f)).second, nullptr);
    host.hasCurrentProject = false;
    EXPECT_FALSE(set.SelectNextUnreviewedTag());
    EXPECT_EQ(set.GetCurrentReviewTag(), nullptr);
    (void)untagged;
}

TEST_F(MeshSetTest, RegionMarkingShowsOnlyMeshesInAShownRegion)
{
    auto inside = Add(Square("inside", glm::vec3(0.0f)));
    auto outside = Add(Square("outside", glm::vec3(10.0f, 0.0f, 0.0f)));
    struct Case
    {
        const char* what;
        glm::vec3 min, max;
        bool shown;
        bool insideVisible, outsideVisible;
    };
    for (const Case& c : std::vector<Case>{
             {"no region", glm::vec3(0.0f), glm::vec3(0.0f), true, true, true},
             {"shown region", glm::vec3(-2.0f), glm::vec3(2.0f), true, true, false},
             {"hidden region", glm::vec3(-2.0f), glm::vec3(2.0f), false, true, true},
         })
    {
        host.regionMin = c.min;
        host.regionMax = c.max;
        host.regionShown = c.shown;
        set.MarkMeshesInsideRoi();
        EXPECT_EQ(inside->IsVisible(), c.insideVisible) << c.what;
        EXPECT_EQ(outside->IsVisible(), c.outsideVisible) << c.what;
    }
}

TEST_F(MeshSetTest, LoadingNamesAreDrawnAsWireBoxesUntilTheyLoad)
{
    std::vector<std::pair<std::string, MeshSet::Box>> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back({"default::meshBoundingBoxes::n" + std::to_string(i), {glm::vec3(0.0f), glm::vec3(1.0f)}});
    set.AddMeshPlaceholders(boxes);
    set.AddMeshName("plain1");
    set.AddMeshName("plain2");
    EXPECT_EQ(set.GetMeshNameList().size(), 12u);
    EXPECT_EQ(set.GetPlaceholders().count("n3"), 1u);

    ZvTest::RecordingWireBoxes sink;
    set.Update(&sink, glm::vec3(0.0f), 0.0f);
    ASSERT_EQ(sink.boxes.size(), 10u);
    EXPECT_EQ(sink.boxes[0].rgba, glm::ivec4(158, 43, 17, 255));

    set.OnMeshLoaded("n3", false);
    sink.boxes.clear();
    set.Update(&sink, glm::vec3(0.0f), 0.0f);
    EXPECT_EQ(sink.boxes.size(), 9u);
    EXPECT_TRUE(set.HasMeshes());
}

TEST_F(MeshSetTest, RemovingAndSharingSendOnlyForKnownMeshes)
{
    auto moved = Add(Square("moved", glm::vec3(0.0f)));
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    moved->SetTransform(shift);

    set.RemoveMesh("unknown");
    set.RemoveMesh("");
    EXPECT_TRUE(host.sent.empty());

    // Names still loading: the transforms follow once the last one has loaded.
    set.AddMeshName("late");
    set.ShareMeshTransforms();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], std::make_pair(std::string("moved"), shift));
    set.OnMeshLoaded("late", false);
    EXPECT_EQ(host.sent.size(), 2u);

    host.sent.clear();
    set.RemoveMesh("moved");
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], std::make_pair(std::string("moved"), glm::mat4(1.0f)));
    EXPECT_TRUE(set.GetMeshes().empty());
    EXPECT_EQ(set.GetMeshByName("moved"), nullptr);
}

TEST_F(MeshSetTest, SharedTransformsApplyWhileConnected)
{
    auto listed = Add(Square("listed", glm::vec3(0.0f)));
    auto missing = Add(Square("missing", glm::vec3(0.0f)));
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 4.0f));
    missing->SetTransform(shift);
    host.world.m_dynamicState.SetEntry(20, std::map<std::string, glm::mat4>{{"listed", shift}});

    set.Update(nullptr, glm::vec3(0.0f), 0.0f);
    EXPECT_EQ(listed->GetTransform(), glm::mat4(1.0f)) << "alone, the shared map is not followed";

    host.connected = true;
    set.Update(nullptr, glm::vec3(0.0f), 0.0f);
    EXPECT_EQ(listed->GetTransform(), shift);
    EXPECT_EQ(missing->GetTransform(), glm::mat4(1.0f));
}

TEST_F(MeshSetTest, DiscardingNewMeshesLeavesTheStoredOnesAndTheTaskCount)
{
    auto stored = Add(Square("stored", glm::vec3(0.0f)));
    for (const char* name : {"new1", "new2"})
    {
        auto mesh = Square(name, glm::vec3(0.0f));
        mesh->SetPendingUpload(true);
        set.AddMesh(mesh);
        set.OnMeshLoaded(name, true);
    }
    host.store->SetNewMeshColour("new1", glm::vec3(10.0f));
    host.store->AddRunningTasks(3);
    EXPECT_EQ(set.GetNewMeshCount(), 2u);

    set.DiscardNewMeshes();
    EXPECT_EQ(set.GetNewMeshCount(), 0u);
    EXPECT_EQ(set.GetMeshes(), std::vector<std::shared_ptr<SurfaceMesh>>{stored});
    EXPECT_EQ(set.GetMeshByName("new1"), nullptr);
    EXPECT_EQ(host.store->GetRunningTaskCount(), 3);
    // The store forgot the colours of the discarded meshes.
    EXPECT_EQ(host.store->GetMeshColor(Square("new1", glm::vec3(0.0f))), glm::vec3(0.8f));

    set.AcceptNewMesh();
    EXPECT_EQ(set.GetNewMeshCount(), 0u);
}

TEST_F(MeshSetTest, BoundsOfAnEmptySetAreTheStartValues)
{
    const auto [min, max] = set.GetBounds();
    EXPECT_EQ(min, glm::vec3(1.0e12f));
    EXPECT_EQ(max, glm::vec3(-1.0e24f));
    Add(Square("one", glm::vec3(0.0f)));
    const auto [oneMin, oneMax] = set.GetBounds();
    EXPECT_LE(oneMin.x, -1.0f);
    EXPECT_GE(oneMax.x, 1.0f);
}
