#include "MeasurementStoreFixture.h"

#include "interactiveobject/InteractivePointDualTransformation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

using ZvTest::ExpectVec3;
using ZvTest::HostedMeasurementFixture;
using Anchor = MeasuringToolManager::Anchor;
using AngleAnchor = MeasuringToolManager::AngleAnchor;
using Measurement = MeasuringToolManager::Measurement;

namespace
{
// Three two-point measurements along x at heights 0, 1 and 2, each labelled at its
// midpoint; the project stands twice as large in the room.
void AddThreeLabelled(HostedMeasurementFixture& f)
{
    for (int i = 0; i < 3; ++i)
    {
        const glm::vec3 a(0, float(i), 0), b(2, float(i), 0);
        f.store.AddMeasurement({a, b}, {0, 2});
        f.store.SetLabelPosition(0.5f * (a + b));
    }
}

glm::vec3 StoredLabel(const HostedMeasurementFixture& f, int number)
{
    return f.db.Read("default::measurementsLabelPos::" + std::to_string(number), glm::vec3(-1.0f));
}

std::string Encoded(const std::vector<AngleAnchor>& angles)
{
    return ProjectIO::DBValueCodec::Encode(angles);
}

std::string Encoded(const std::vector<Measurement>& measurements)
{
    return ProjectIO::DBValueCodec::Encode(measurements);
}
} // namespace

TEST(MeasurementLabels, DeletingAHighlightedMeasurementRenumbersRecordsAndLabels)
{
    HostedMeasurementFixture f;
    f.host.placement.toRoom = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    f.host.placement.toLocal = glm::inverse(f.host.placement.toRoom);
    f.db.Write("voxelSize", glm::vec3(1, 2, 1));
    f.store.InjectDB(f.db);
    AddThreeLabelled(f);
    ASSERT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 2, 3}));
    // The label sits 0.012 room units towards -z: 0.006 in the project.
    ExpectVec3(f.store.GetLabels()[2]->GetSecondPosition(), {1, 2, -0.006f});
    ExpectVec3(f.store.GetLabels()[2]->GetPosition(), {2, 4, -0.012f});
    ExpectVec3(StoredLabel(f, 3), {1, 1, -0.006f});

    // Measurement 2's second point sits at (4, 2, 0) in the room.
    const auto* slot = f.store.UpdateHighlight({4.005f, 2, 0}, 0);
    ASSERT_EQ(slot->kind, 1);
    f.host.lengthSends.clear();
    f.store.DeleteHighlighted(0);

    EXPECT_EQ(f.Count("numberOfMeasurements"), 2);
    ExpectVec3(f.StoredAnchor(2, 1).position, {0, 1, 0});
    EXPECT_EQ(f.Keys("distanceMeasurements::").size(), 4u);
    EXPECT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 2}));
    ExpectVec3(StoredLabel(f, 1), {1, 0, -0.006f});
    ExpectVec3(StoredLabel(f, 2), {1, 1, -0.006f});
    EXPECT_FALSE(f.db.Get("default::measurementsLabelPos::3", nullptr));
    EXPECT_FALSE(f.store.GetAnyHighlight());
    ASSERT_FALSE(f.host.lengthSends.empty());
    EXPECT_EQ(f.host.lengthSends.back().size(), 2u);

    // In demo mode the deletion is shared but not stored.
    ConfigManager::SetBoolVariable("demoMode", true);
    const auto before = f.Snapshot();
    f.store.UpdateHighlight({0, 0, 0}, 1);
    f.host.lengthSends.clear();
    f.store.DeleteHighlighted(1);
    EXPECT_EQ(f.store.GetMeasurements().size(), 1u);
    EXPECT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1}));
    EXPECT_EQ(f.host.lengthSends.size(), 1u);
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(MeasurementLabels, ReleasingALabelStoresItsPositionUnderItsCurrentNumber)
{
    HostedMeasurementFixture f;
    f.store.InjectDB(f.db);
    AddThreeLabelled(f);
    EXPECT_EQ(f.host.scene.FindNearest({1, 2, -0.012f}, 0.0f), f.store.GetLabels()[2]);

    f.store.UpdateHighlight({0, 0, 0}, 0);
    f.store.DeleteHighlighted(0);
    ASSERT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(f.host.scene.FindNearest({1, 0, -0.012f}, 0.0f), nullptr);

    // The former label 3 is dragged and released, in demo mode: it is stored all the same.
    ConfigManager::SetBoolVariable("demoMode", true);
    const auto label = f.store.GetLabels()[1];
    label->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(5, 6, 7)));
    ExpectVec3(label->GetSecondPosition(), {5, 6, 7});
    label->m_onRelease();
    ExpectVec3(StoredLabel(f, 2), {5, 6, 7});
    EXPECT_FALSE(f.db.Get("default::measurementsLabelPos::3", nullptr));

    // A label that the store let go no longer reaches it.
    f.store.RemoveLabels();
    EXPECT_FALSE(label->m_onRelease);
    EXPECT_NO_THROW(label->SetTransform(glm::mat4(1.0f)));
    EXPECT_EQ(f.host.scene.FindNearest({5, 6, 7}, 0.0f), nullptr);
}

TEST(MeasurementLabels, SetLabelPositionLabelsOnlyTheNewestMeasurementOutsideASession)
{
    HostedMeasurementFixture f;
    f.store.InjectDB(f.db);
    f.store.SetLabelPosition({0, 0, 0}); // no measurement yet
    f.store.AddMeasurement({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    f.store.AddMeasurement({{0, 1, 0}, {1, 1, 0}}, {0, 1});
    f.store.SetLabelPosition({0, 0, 0}); // two without a label
    EXPECT_TRUE(f.store.GetLabels().empty());

    f.store.DeleteLastMeasurement();
    f.host.clientActive = true;
    f.store.SetLabelPosition({0, 0, 0});
    EXPECT_TRUE(f.store.GetLabels().empty());
    f.host.clientActive = false;
    f.store.SetLabelPosition({0, 0, 0});
    EXPECT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1}));
    f.store.SetLabelPosition({0, 0, 0}); // already labelled
    EXPECT_EQ(f.store.GetLabels().size(), 1u);

    f.store.DeleteLastMeasurement();
    EXPECT_TRUE(f.store.GetLabels().empty());
    EXPECT_EQ(f.host.scene.FindNearest({0, 0, -0.012f}, 0.0f), nullptr);
}

TEST(MeasurementLabels, LoadingLabelsEachMeasurementUnderItsStoredNumberAndNothingIsOverwritten)
{
    HostedMeasurementFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 2, 2));
    for (int m : {1, 3})
    {
        f.PutAnchor("distanceMeasurements::" + std::to_string(m) + "::1", {{0, float(m), 0}, 0, 0});
        f.PutAnchor("distanceMeasurements::" + std::to_string(m) + "::2", {{1, float(m), 0}, 0, 0});
    }
    f.PutAnchor("distanceMeasurements::2::1", {{0, 2, 0}, 0, 0});
    f.PutCount("numberOfMeasurements", 3);
    f.db.Write("default::measurementsLabelPos::3", glm::vec3(4, 4, 4));
    f.store.InjectDB(f.db);

    EXPECT_EQ(f.store.GetMeasurements().size(), 2u);
    ASSERT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 3}));
    // Without a stored position the label goes beside the last anchor.
    ExpectVec3(f.store.GetLabels()[0]->GetSecondPosition(), {2, 2, -0.012f});
    ExpectVec3(f.store.GetLabels()[1]->GetSecondPosition(), {8, 8, 8});
    const auto before = f.Snapshot();

    // Loading again replaces the labels rather than adding to them, and writes nothing.
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(f.Snapshot(), before);

    // The next measurement does not take the number of stored measurement 3: the
    // loaded ones are numbered 1 and 2 first, their labels with them.
    f.store.AddMeasurement({{0, 0, 8}, {2, 0, 8}}, {0, 2});
    EXPECT_EQ(f.Count("numberOfMeasurements"), 3);
    ExpectVec3(f.StoredAnchor(2, 2).position, {1, 3, 0});
    ExpectVec3(f.StoredAnchor(3, 2).position, {1, 0, 4});
    EXPECT_EQ(f.Keys("distanceMeasurements::").size(), 6u);
    EXPECT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 2}));
    ExpectVec3(StoredLabel(f, 2), {4, 4, 4});
    EXPECT_EQ(f.Keys("measurementsLabelPos::").size(), 1u);
    f.store.SetLabelPosition({1, 0, 8});
    EXPECT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 2, 3}));
}

TEST(MeasurementLabels, AStoreWithoutAHostMakesNoLabels)
{
    ZvTest::MeasurementStoreFixture f;
    f.PutAnchor("distanceMeasurements::1::1", {{0, 0, 0}, 0, 0});
    f.PutAnchor("distanceMeasurements::1::2", {{1, 0, 0}, 0, 0});
    f.PutCount("numberOfMeasurements", 1);
    f.store.InjectDB(f.db);
    f.store.AddMeasurement({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    f.store.SetLabelPosition({0.5f, 0, 0});
    EXPECT_EQ(f.store.GetMeasurements().size(), 2u);
    EXPECT_TRUE(f.store.GetLabels().empty());
}

TEST(MeasurementHighlights, TheNearestPointStrictlyWithinReachIsHighlighted)
{
    HostedMeasurementFixture f;
    f.store.InjectDB(f.db);
    f.store.AddMeasurement({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    // The angle's vertex coincides with the measurement's second anchor.
    f.store.AddAngle({1, 1, 0}, {1, 0, 0}, {2, 0, 0});

    struct Case
    {
        glm::vec3 point;
        int32_t kind, item, point_;
    };
    const Case cases[] = {
        {{1.005f, 0, 0}, 1, 1, 0},   // a tie: the anchor keeps it
        {{0, 0.0099f, 0}, 1, 0, 0},  // just within reach
        {{0, 0.0101f, 0}, 0, -1, 0}, // just out of reach
        {{1, 0.995f, 0}, 2, 0, 2},   // ref1 of the angle
        {{2, 0, 0.001f}, 2, 0, 3},
    };
    for (const Case& c : cases)
    {
        const auto* slot = f.store.UpdateHighlight(c.point, 1);
        EXPECT_EQ(slot->kind, c.kind);
        EXPECT_EQ(slot->item, c.item);
        EXPECT_EQ(slot->point, c.point_);
        EXPECT_EQ(f.store.GetAnyHighlight(), c.kind != 0);
    }

    // Deleting the highlighted angle point removes the angle; an empty slot deletes nothing.
    f.store.UpdateHighlight({2, 0, 0}, 0);
    f.store.DeleteHighlighted(0);
    EXPECT_TRUE(f.store.GetAngles().empty());
    EXPECT_EQ(f.Count("numberOfAngles"), 0);
    f.store.DeleteHighlighted(0);
    EXPECT_EQ(f.store.GetMeasurements().size(), 1u);
}

TEST(MeasurementSharing, EveryEditSharesItsListAlsoWithTheWriteGateClosed)
{
    HostedMeasurementFixture f;
    f.store.InjectDB(f.db);
    EXPECT_TRUE(f.host.lengthSends.empty());
    EXPECT_TRUE(f.host.angleSends.empty());

    f.host.clientActive = true;
    const auto before = f.Snapshot();
    f.store.AddMeasurement({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ASSERT_EQ(f.host.lengthSends.size(), 1u);
    ASSERT_EQ(f.host.angleSends.size(), 1u);
    EXPECT_EQ(f.host.lengthSends[0].size(), 1u);
    EXPECT_NEAR(f.host.angleSends[0][0].angle, 90.0f, 1e-3f);
    f.store.RewriteDB();
    EXPECT_EQ(f.host.lengthSends.size(), 2u);
    EXPECT_EQ(f.host.angleSends.size(), 2u);
    f.store.DeleteLastMeasurement();
    f.store.DeleteLastAngle();
    f.store.ClearDistances();
    f.store.ClearAngles();
    EXPECT_EQ(f.host.lengthSends.size(), 4u);
    EXPECT_EQ(f.host.angleSends.size(), 4u);
    EXPECT_TRUE(f.host.lengthSends.back().empty());
    // A session keeps the database as it was.
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(MeasurementSharing, TheWorldStateReplacesTheListsWhileFollowed)
{
    HostedMeasurementFixture f;
    f.store.InjectDB(f.db);
    AddThreeLabelled(f);
    f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});

    const std::vector<Measurement> shared = {{{{7, 7, 7}, 0, 0}, {{8, 7, 7}, 1, 1}}};
    f.host.sharedLengths = Encoded(shared);
    f.host.sharedAngles.clear(); // no angle list: the angles go
    f.host.worldChanged = true;

    // Not followed while the user drags a point.
    f.store.SetFollowWorldState(false);
    f.store.UpdateHighlight({0, 0, 0}, 0);
    ZvTest::UpdateStore(f.store);
    EXPECT_EQ(f.store.GetMeasurements().size(), 3u);
    EXPECT_TRUE(f.store.GetAnyHighlight());

    f.store.SetFollowWorldState(true);
    ZvTest::UpdateStore(f.store);
    ASSERT_EQ(f.store.GetMeasurements().size(), 1u);
    ExpectVec3(f.store.GetMeasurements()[0][1].position, {8, 7, 7});
    EXPECT_TRUE(f.store.GetAngles().empty());
    EXPECT_TRUE(f.store.GetLabels().empty());
    EXPECT_FALSE(f.store.GetAnyHighlight());
    EXPECT_EQ(f.store.UpdateHighlight({0, 0, 0}, 0)->kind, 0);

    // Bytes that lie about their count are refused, and so are bytes left over.
    std::string lying = Encoded(std::vector<AngleAnchor>{{}});
    lying[0] = 5;
    const std::string overlong = Encoded(std::vector<Measurement>{}) + std::string(20, '\0');
    for (const auto& [angles, lengths] : {std::pair{lying, f.host.sharedLengths}, std::pair{std::string(), overlong}})
    {
        f.host.sharedAngles = angles;
        f.host.sharedLengths = lengths;
        f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
        EXPECT_NO_THROW(ZvTest::UpdateStore(f.store));
        EXPECT_EQ(f.store.GetAngles().size(), 1u);
        EXPECT_EQ(f.store.GetMeasurements().size(), 1u);
        f.store.ClearAngles();
    }
}

TEST(MeasurementSharing, TheStoredListsComeBackWhenASessionOrANarrationEnds)
{
    HostedMeasurementFixture f;
    f.store.InjectDB(f.db);
    AddThreeLabelled(f);

    for (bool* state : {&f.host.connected, &f.host.narrating})
    {
        *state = true;
        ZvTest::UpdateStore(f.store);
        f.host.sharedLengths = Encoded(std::vector<Measurement>{});
        f.host.worldChanged = true;
        ZvTest::UpdateStore(f.store);
        f.host.worldChanged = false;
        EXPECT_TRUE(f.store.GetMeasurements().empty());
        EXPECT_TRUE(f.store.GetLabels().empty());

        *state = false;
        ZvTest::UpdateStore(f.store);
        EXPECT_EQ(f.store.GetMeasurements().size(), 3u);
        EXPECT_EQ(f.LabelNumbers(), (std::vector<int32_t>{1, 2, 3}));
    }
}
