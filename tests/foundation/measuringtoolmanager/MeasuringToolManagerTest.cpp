#include "MeasurementStoreFixture.h"

#include "projectfileio/metadata/DBValueCodec.h"

#include <cmath>
#include <cstring>

using ZvTest::ExpectVec3;
using ZvTest::MeasurementStoreFixture;
using Anchor = MeasuringToolManager::Anchor;
using AngleAnchor = MeasuringToolManager::AngleAnchor;

namespace
{
float FloatAt(const std::string& bytes, size_t index)
{
    float value;
    std::memcpy(&value, bytes.data() + index * 4, 4);
    return value;
}
} // namespace

TEST(MeasurementRecords, AnchorsAndAnglesAreTheirFloatsInFieldOrder)
{
    const std::string anchor = ProjectIO::DBValueCodec::Encode(Anchor{{1, 2, 3}, 4, 5});
    ASSERT_EQ(anchor.size(), 20u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(FloatAt(anchor, i), float(i + 1));

    const std::string angle = ProjectIO::DBValueCodec::Encode(AngleAnchor{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 10});
    ASSERT_EQ(angle.size(), 40u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(FloatAt(angle, i), float(i + 1));
}

TEST(MeasuringToolManager, ComputeAngleGivesDegreesAtTheVertex)
{
    struct Case
    {
        glm::vec3 a, vertex, b;
        float degrees;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 90.0f},
        // The cosines of these collinear arms round past 1 and -1.
        {{1, 1, 4}, {0, 0, 0}, {2, 2, 8}, 0.0f},
        {{1, 1, 4}, {0, 0, 0}, {-2, -2, -8}, 180.0f},
        {{3, 0, 0}, {0, 0, 0}, {1, 1, 0}, 45.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MeasuringToolManager::ComputeAngle(c.a, c.vertex, c.b), c.degrees, 1e-3f);
    EXPECT_TRUE(std::isnan(MeasuringToolManager::ComputeAngle({0, 0, 0}, {0, 0, 0}, {1, 0, 0})));
}

TEST(MeasuringToolManager, InjectDBScalesPositionsAndRecomputesLengths)
{
    MeasurementStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 1, 1));
    // Stored lengths are not trusted; measurement 2 has a single anchor and
    // measurement 3 misses its second of three anchors.
    f.PutAnchor("distanceMeasurements::1::1", {{0, 0, 0}, 7, 7});
    f.PutAnchor("distanceMeasurements::1::2", {{3, 0, 0}, 7, 7});
    f.PutAnchor("distanceMeasurements::1::3", {{3, 4, 0}, 7, 7});
    f.PutAnchor("distanceMeasurements::2::1", {{1, 1, 1}, 0, 0});
    f.PutAnchor("distanceMeasurements::3::1", {{1, 0, 0}, 0, 0});
    f.PutAnchor("distanceMeasurements::3::3", {{1, 0, 0}, 0, 0});
    // Beyond the count: not loaded.
    f.PutAnchor("distanceMeasurements::4::1", {{1, 0, 0}, 0, 0});
    f.PutAnchor("distanceMeasurements::4::2", {{2, 0, 0}, 0, 0});
    f.PutCount("numberOfMeasurements", 3);
    f.PutAngle("angleMeasurements::2", {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, 0});
    f.PutCount("numberOfAngles", 2);
    const auto before = f.Snapshot();

    f.store.InjectDB(f.db);
    const auto measurements = f.store.GetMeasurements();
    ASSERT_EQ(measurements.size(), 2u);
    ASSERT_EQ(measurements[0].size(), 3u);
    ExpectVec3(measurements[0][1].position, {6, 0, 0});
    EXPECT_FLOAT_EQ(measurements[0][0].segmentLength, 0.0f);
    EXPECT_FLOAT_EQ(measurements[0][1].segmentLength, 6.0f);
    EXPECT_FLOAT_EQ(measurements[0][2].segmentLength, 4.0f);
    EXPECT_FLOAT_EQ(measurements[0][2].totalLength, 10.0f);
    // The gap reads as the origin.
    ASSERT_EQ(measurements[1].size(), 2u);
    ExpectVec3(measurements[1][1].position, {0, 0, 0});
    EXPECT_FLOAT_EQ(measurements[1][1].totalLength, 2.0f);

    // Angle 1 has no record: all zeros, no number. Angle 2 is taken at the scaled points.
    const auto angles = f.store.GetAngles();
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_TRUE(std::isnan(angles[0].angle));
    EXPECT_NEAR(angles[1].angle, 45.0f, 1e-4f);
    // Loading alone writes nothing.
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(MeasuringToolManager, InjectDBBringsOlderRecordsForward)
{
    MeasurementStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 2, 2));
    f.PutAnchor("measurements::1::1", {{2, 0, 0}, 0, 0});
    f.PutAnchor("measurements::1::2", {{4, 2, 0}, 1, 1});
    f.PutCount("numberOfMeasurements", 1);
    f.PutAngle("angles::1", {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, 5});
    f.PutCount("numberOfAngles", 1);
    f.db.Write("default::measurementsLabelPos::1", glm::vec3(1, 1, 1));

    f.store.InjectDB(f.db);
    ASSERT_EQ(f.store.GetMeasurements().size(), 1u);
    ExpectVec3(f.store.GetMeasurements()[0][1].position, {4, 2, 0});
    ExpectVec3(f.StoredAnchor(1, 1).position, {1, 0, 0});
    ExpectVec3(f.StoredAnchor(1, 2).position, {2, 1, 0});
    EXPECT_FLOAT_EQ(f.StoredAnchor(1, 2).totalLength, 1.0f);
    ExpectVec3(f.StoredAngle(1).ref2, {0, 2, 0});
    ASSERT_EQ(f.store.GetAngles().size(), 1u);
    EXPECT_NEAR(f.store.GetAngles()[0].angle, 90.0f, 1e-4f);
    EXPECT_TRUE(f.Keys("measurements::").empty());
    EXPECT_TRUE(f.Keys("angles::").empty());
    // The label position shares the first letters of the old prefix and stays.
    EXPECT_EQ(f.Keys("measurementsLabelPos::").size(), 1u);
}

TEST(MeasuringToolManager, DamagedRecordsAreBoundedOrReported)
{
    MeasurementStoreFixture f;
    f.PutAnchor("distanceMeasurements::1::1", {{0, 0, 0}, 0, 0});
    f.PutAnchor("distanceMeasurements::1::2", {{1, 0, 0}, 0, 0});
    f.PutCount("numberOfMeasurements", INT32_MAX);
    f.PutAngle("angleMeasurements::2", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0});
    f.PutCount("numberOfAngles", INT32_MAX);
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.GetMeasurements().size(), 1u);
    // The missing angle 1 below the last stored one still reads as zeros.
    EXPECT_EQ(f.store.GetAngles().size(), 2u);
}

TEST(MeasuringToolManager, TruncatedRecordsAreLeftOutAndTheRestLoads)
{
    MeasurementStoreFixture f;
    f.PutAnchor("distanceMeasurements::1::1", {{0, 0, 0}, 0, 0});
    f.db.Put("default::distanceMeasurements::1::2", std::string(12, '\0'));
    f.PutAnchor("distanceMeasurements::1::3", {{3, 0, 0}, 0, 0});
    f.PutAnchor("distanceMeasurements::2::1", {{0, 1, 0}, 0, 0});
    f.PutAnchor("distanceMeasurements::2::2", {{0, 2, 0}, 0, 0});
    f.PutCount("numberOfMeasurements", 2);
    f.PutAngle("angleMeasurements::1", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0});
    f.db.Put("default::angleMeasurements::2", std::string(8, '\0'));
    f.PutAngle("angleMeasurements::3", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0});
    f.PutCount("numberOfAngles", 3);

    ASSERT_NO_THROW(f.store.InjectDB(f.db));
    const auto measurements = f.store.GetMeasurements();
    ASSERT_EQ(measurements.size(), 2u);
    ASSERT_EQ(measurements[0].size(), 2u);
    ExpectVec3(measurements[0][1].position, {3, 0, 0});
    EXPECT_FLOAT_EQ(measurements[0][1].totalLength, 3.0f);
    // A damaged angle keeps its number as a gap, so the later ones keep theirs.
    const auto angles = f.store.GetAngles();
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_NEAR(angles[2].angle, 45.0f, 1e-3f);

    // New records go after the stored ones.
    f.store.AddMeasurement({{5, 5, 5}, {6, 5, 5}}, {0, 1});
    f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(f.Count("numberOfMeasurements"), 3);
    EXPECT_EQ(f.Count("numberOfAngles"), 4);
    ExpectVec3(f.StoredAnchor(1, 3).position, {3, 0, 0});
    ExpectVec3(f.StoredAnchor(2, 2).position, {0, 2, 0});
    ExpectVec3(f.StoredAnchor(3, 1).position, {5, 5, 5});
    ExpectVec3(f.StoredAngle(3).ref2, {1, 1, 0});
}

TEST(MeasuringToolManager, EditsWriteThroughInVoxels)
{
    MeasurementStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(1, 2, 1));
    f.db.Write("default::measurementsLabelPos::2", glm::vec3(1, 1, 1));
    f.store.InjectDB(f.db);

    f.store.AddMeasurement({{0, 0, 0}, {0, 4, 0}}, {0, 4});
    f.store.AddMeasurement({{1, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {0, 1, 2});
    EXPECT_EQ(f.Count("numberOfMeasurements"), 2);
    ExpectVec3(f.StoredAnchor(1, 2).position, {0, 2, 0});
    EXPECT_FLOAT_EQ(f.StoredAnchor(2, 3).totalLength, 3.0f);

    // The stored angle is that of the voxel-unit points; memory keeps the scaled one.
    f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {1, 2, 0});
    EXPECT_EQ(f.Count("numberOfAngles"), 1);
    EXPECT_NEAR(f.store.GetAngles()[0].angle, 63.4349f, 1e-3f);
    EXPECT_NEAR(f.StoredAngle(1).angle, 45.0f, 1e-3f);
    ExpectVec3(f.StoredAngle(1).ref2, {1, 1, 0});

    f.store.DeleteLastMeasurement();
    EXPECT_EQ(f.Count("numberOfMeasurements"), 1);
    EXPECT_EQ(f.Keys("distanceMeasurements::").size(), 2u);
    EXPECT_TRUE(f.Keys("measurementsLabelPos::").empty());

    // Renumbering writes the remaining lists from 1.
    f.db.Write("default::distanceMeasurements::7::1", MeasuringToolManager::Anchor{});
    f.store.RewriteDB();
    EXPECT_EQ(f.Keys("distanceMeasurements::").size(), 2u);
    ExpectVec3(f.StoredAnchor(1, 2).position, {0, 2, 0});

    f.store.ClearDistances();
    f.store.DeleteLastAngle();
    f.store.DeleteLastAngle();
    EXPECT_EQ(f.Count("numberOfMeasurements"), 0);
    EXPECT_EQ(f.Count("numberOfAngles"), 0);
    EXPECT_TRUE(f.Keys("distanceMeasurements::").empty());
    EXPECT_TRUE(f.Keys("angleMeasurements::").empty());
    EXPECT_TRUE(f.store.GetAngles().empty());
}

TEST(MeasuringToolManager, DemoModeKeepsEditsInMemory)
{
    MeasurementStoreFixture f;
    f.PutAnchor("distanceMeasurements::1::1", {{0, 0, 0}, 0, 0});
    f.PutAnchor("distanceMeasurements::1::2", {{1, 0, 0}, 0, 0});
    f.PutCount("numberOfMeasurements", 1);
    f.store.InjectDB(f.db);
    const auto before = f.Snapshot();

    ConfigManager::SetBoolVariable("demoMode", true);
    f.store.AddMeasurement({{0, 0, 0}, {0, 1, 0}}, {0, 1});
    f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(f.store.GetMeasurements().size(), 2u);
    EXPECT_EQ(f.store.GetAngles().size(), 1u);
    f.store.RewriteDB();
    f.store.DeleteLastMeasurement();
    f.store.ClearDistances();
    f.store.ClearAngles();
    EXPECT_TRUE(f.store.GetMeasurements().empty());
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(MeasuringToolManager, RecordKeysAreMatchedExactly)
{
    MeasurementStoreFixture f;
    // An experiment name with a single colon still maps older keys one to one.
    f.db.AddExperiment("day:1");
    f.db.SetExperiment("day:1");
    f.db.Write("day:1::measurements::1::1", Anchor{{1, 0, 0}, 0, 0});
    f.db.Write("day:1::measurements::1::2", Anchor{{2, 0, 0}, 0, 0});
    f.db.WriteRawInt("day:1::numberOfMeasurements", 1);
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.GetMeasurements().size(), 1u);
    EXPECT_EQ(f.db.Read("day:1::distanceMeasurements::1::2", Anchor{}).position, glm::vec3(2, 0, 0));

    // Removing the last of one angle leaves angle 10 of an older list alone.
    f.db.SetExperiment("default");
    for (int i = 1; i <= 10; ++i)
        f.PutAngle("angleMeasurements::" + std::to_string(i), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 90});
    f.PutCount("numberOfAngles", 10);
    f.store.InjectDB(f.db);
    ConfigManager::SetBoolVariable("demoMode", true);
    f.store.ClearAngles();
    f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ConfigManager::SetBoolVariable("demoMode", false);
    f.store.DeleteLastAngle();
    EXPECT_EQ(f.Keys("angleMeasurements::").size(), 9u);
    EXPECT_EQ(f.Count("numberOfAngles"), 0);

    // Lengths missing for later points count as 0.
    f.store.AddMeasurement({{0, 0, 0}, {5, 0, 0}}, {0});
    EXPECT_FLOAT_EQ(f.StoredAnchor(1, 2).totalLength, 0.0f);
}
