#include "RoiFixture.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqscene/MeshCollider.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <cstring>

using ZvTest::ExpectNear;
using ZvTest::RoiFixture;

namespace
{
// A 256 x 1 x 1 raster whose voxel x holds f(x).
template <typename T, typename F>
Raster Row(Raster::DataType type, F f)
{
    Raster raster = Raster::ConstructEmpty(type, glm::ivec3(256, 1, 1));
    for (int x = 0; x < 256; ++x)
    {
        const T value = T(f(x));
        std::memcpy(raster.GetScanLinePtr(0, 0, true) + sizeof(T) * size_t(x), &value, sizeof(T));
    }
    return raster;
}

template <typename T>
T At(const Raster& raster, int x)
{
    T value;
    std::memcpy(&value, raster.GetScanLinePtr(0, 0, true) + sizeof(T) * size_t(x), sizeof(T));
    return value;
}

void PutThreshold(ProjectIO::DBAccessor& db, const std::string& name, const std::string& value)
{
    db.WriteString("default::activeRenderer", "Volume");
    db.WriteString("default::renders::Volume::" + name, value);
}

// A closed box surface with its faces split along diagonals that miss the voxel
// centres the tests cast from.
void SetBox(MeshCollider& collider, glm::vec3 lo, glm::vec3 hi)
{
    std::vector<float> vertices;
    for (int i = 0; i < 8; ++i)
        for (float v : {(i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z})
            vertices.push_back(v);
    std::vector<uint32_t> indices;
    const uint32_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads)
        for (uint32_t i : {q[0], q[1], q[2], q[0], q[2], q[3]})
            indices.push_back(i);
    collider.SetGeometry(vertices, indices);
}

void Drain(ROIManager& store)
{
    store.GetTaskManager().WaitUntilIdle();
    store.RunCompletions();
}
} // namespace

TEST(RoiMask, ThresholdKeepsTheWindowOfByteAndWordMasks)
{
    RoiFixture f;
    PutThreshold(f.db, "u_threshold", "-0.6931472 0");

    const Raster bytes = ROIManager::ThresholdMask(Row<uint8_t>(Raster::R8, [](int) { return 7; }),
                                                   Row<uint8_t>(Raster::R8, [](int x) { return x; }), f.db);
    for (int x : {0, 100, 127})
        EXPECT_EQ(At<uint8_t>(bytes, x), 0) << x;
    for (int x : {128, 200, 255})
        EXPECT_EQ(At<uint8_t>(bytes, x), 7) << x;

    const auto image = [](int x) { return x < 128 ? 32767 - 127 + x : 32768 + (x - 128) * 256; };
    const Raster words = ROIManager::ThresholdMask(Row<uint16_t>(Raster::R16, [](int) { return 9; }),
                                                   Row<uint16_t>(Raster::R16, image), f.db);
    EXPECT_EQ(At<uint16_t>(words, 127), 0); // 32767
    EXPECT_EQ(At<uint16_t>(words, 128), 9); // 32768
    EXPECT_EQ(At<uint16_t>(words, 255), 9);
}

TEST(RoiMask, ThresholdMatchesOnlyTheLastNamePieceAndLeavesBadInputAlone)
{
    struct Case
    {
        const char* name;
        const char* value;
        bool cleared;
        const char* logged;
    };
    for (const Case& c : {Case{"shader:u_threshold", "-0.6931472 0", true, ""},
                          Case{"u_thresholdLow", "-0.6931472 0", false, ""},
                          Case{"u_threshold", "low 0", false, "not two numbers"},
                          Case{"u_threshold", "-0.5", false, "not two numbers"},
                          Case{"u_threshold", "1e99 0", false, "not two numbers"}})
    {
        RoiFixture f;
        PutThreshold(f.db, c.name, c.value);
        ZvTest::LogCapture log;
        const Raster mask = ROIManager::ThresholdMask(Row<uint8_t>(Raster::R8, [](int) { return 7; }),
                                                      Row<uint8_t>(Raster::R8, [](int x) { return x; }), f.db);
        EXPECT_EQ(At<uint8_t>(mask, 10), c.cleared ? 0 : 7) << c.name << " " << c.value;
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }

    // No window at all, an image smaller than the mask, and an image of wider samples.
    RoiFixture f;
    EXPECT_EQ(At<uint8_t>(ROIManager::ThresholdMask(Row<uint8_t>(Raster::R8, [](int) { return 7; }),
                                                    Row<uint8_t>(Raster::R8, [](int) { return 0; }), f.db),
                          3),
              7);
    PutThreshold(f.db, "u_threshold", "-0.6931472 0");
    ZvTest::LogCapture log;
    const Raster small = Raster::ConstructEmpty(Raster::R8, glm::ivec3(16, 1, 1));
    EXPECT_EQ(At<uint8_t>(ROIManager::ThresholdMask(Row<uint8_t>(Raster::R8, [](int) { return 7; }), small, f.db), 3),
              7);
    EXPECT_TRUE(log.Contains("smaller than the mask")) << log.Text();
    const Raster wide = Row<uint16_t>(Raster::R16, [](int) { return 0; });
    EXPECT_EQ(At<uint8_t>(ROIManager::ThresholdMask(Row<uint8_t>(Raster::R8, [](int) { return 7; }), wide, f.db), 3),
              7);
}

TEST(RoiMask, MeshToMaskFillsTheVoxelsInsideAClosedSurface)
{
    RoiFixture f;
    f.store->InjectDB(f.db);
    f.store->SetMaskID(5);
    auto renderer = f.host.project.renderer;
    MeshCollider collider;
    SetBox(collider, glm::vec3(0.9f, 1.2f, 1.1f), glm::vec3(3.1f, 2.9f, 2.8f));
    const glm::mat4 voxelToMesh = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f));
    const ROIManager::aabbf roiBox{glm::vec3(1.0f), glm::vec3(3.0f)};
    const ROIManager::aabbf volumeBox{glm::vec3(0.0f), glm::vec3(10.0f)};

    f.store->MeshToMask(roiBox, volumeBox, voxelToMesh, renderer, &collider);
    EXPECT_TRUE(f.store->GetHasRunningTasks());
    // A second fill while the first has not completed is ignored.
    f.store->MeshToMask(roiBox, volumeBox, voxelToMesh, renderer, &collider);
    Drain(*f.store);
    EXPECT_FALSE(f.store->GetHasRunningTasks());
    EXPECT_EQ(renderer->resets, (std::vector<bool>{false, true}));

    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2 && z >= 1 && z <= 2;
                EXPECT_EQ(renderer->At(x, y, z), inside ? 5 : 0) << x << "," << y << "," << z;
            }

    // The completion makes the box a locked saved region.
    EXPECT_EQ(f.Ids(), std::vector<int>{1});
    EXPECT_TRUE(f.Has("roiMeta::1"));
    EXPECT_TRUE(f.store->GetLocked());
    EXPECT_TRUE(f.store->ResetNeedRunCountShader());
    ExpectNear(f.store->GetMin(), glm::vec3(1.0f));
    ExpectNear(std::get<1>(renderer->boxes.back()), glm::vec3(0.3f));

    // Once completed, a new fill is accepted.
    f.store->MeshToMask(roiBox, volumeBox, voxelToMesh, renderer, &collider);
    Drain(*f.store);
    EXPECT_EQ(renderer->resets.size(), 4u);
    EXPECT_EQ(f.store->GetROICount(), 2);
}

// Rays from the voxels on a face's diagonal cross the surface where two triangles
// meet: that is one crossing, and the row is filled like every other.
TEST(RoiMask, MeshToMaskFillsTheRowsOnTheFacesDiagonals)
{
    RoiFixture f;
    f.store->InjectDB(f.db);
    f.store->SetMaskID(3);
    auto renderer = f.host.project.renderer;
    renderer->size = glm::ivec3(12);
    *renderer->raster = Raster::ConstructEmpty(Raster::R16, renderer->size);
    MeshCollider collider;
    // Its diagonals run through the voxel centres with y = z.
    SetBox(collider, glm::vec3(0.5f), glm::vec3(10.5f));
    f.store->MeshToMask({glm::vec3(0.0f), glm::vec3(12.0f)}, {glm::vec3(0.0f), glm::vec3(12.0f)}, glm::mat4(1.0f),
                        renderer, &collider);
    Drain(*f.store);

    int wrong = 0;
    for (int z = 0; z < 12; ++z)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                const auto in = [](int v) { return v >= 1 && v <= 10; };
                const bool inside = in(x) && in(y) && in(z);
                if (renderer->At(x, y, z) != (inside ? 3 : 0) && ++wrong <= 5)
                    ADD_FAILURE() << x << "," << y << "," << z;
            }
    EXPECT_EQ(wrong, 0);
}

// An octahedron whose corners sit on voxel centres: every ray along a row touches
// its edges and corners or runs through them, and the voxels filled are exactly those
// inside it or on it, |x| + |y| + |z| <= 4 about its centre.
TEST(RoiMask, MeshToMaskFillsAnOctahedronWhoseCornersSitOnVoxelCentres)
{
    RoiFixture f;
    f.store->InjectDB(f.db);
    f.store->SetMaskID(9);
    auto renderer = f.host.project.renderer;
    renderer->size = glm::ivec3(11);
    *renderer->raster = Raster::ConstructEmpty(Raster::R16, renderer->size);
    const glm::vec3 centre(5.0f);
    std::vector<float> vertices;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-4.0f, 4.0f})
        {
            glm::vec3 corner = centre;
            corner[axis] += sign;
            vertices.insert(vertices.end(), {corner.x, corner.y, corner.z});
        }
    // Corners 0/1 on x, 2/3 on y, 4/5 on z; one face per octant.
    std::vector<uint32_t> indices;
    for (uint32_t x : {0u, 1u})
        for (uint32_t y : {2u, 3u})
            for (uint32_t z : {4u, 5u})
                indices.insert(indices.end(), {x, y, z});
    MeshCollider collider;
    collider.SetGeometry(vertices, indices);
    f.store->MeshToMask({glm::vec3(0.0f), glm::vec3(11.0f)}, {glm::vec3(0.0f), glm::vec3(11.0f)}, glm::mat4(1.0f),
                        renderer, &collider);
    Drain(*f.store);

    int filled = 0;
    int wrong = 0;
    for (int z = 0; z < 11; ++z)
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
            {
                const bool inside = std::abs(x - 5) + std::abs(y - 5) + std::abs(z - 5) <= 4;
                filled += renderer->At(x, y, z) != 0;
                if (renderer->At(x, y, z) != (inside ? 9 : 0) && ++wrong <= 5)
                    ADD_FAILURE() << x << "," << y << "," << z;
            }
    EXPECT_EQ(filled, 129);
    EXPECT_EQ(wrong, 0);
}

TEST(RoiMask, TwoDimensionalSlices)
{
    RoiFixture f;
    auto& project = f.host.project;
    project.voxelSize = glm::vec3(1.0f, 1.0f, 0.5f);
    project.volume = {glm::vec3(0.0f, 0.0f, -3.0f), glm::vec3(10.0f, 10.0f, 47.0f)};
    EXPECT_EQ(f.store->Get2DSegmentationSliceCount(), 0u);
    ConfigManager::SetIntVariable("imagingPlaneFor2DSegmentation", 2);
    EXPECT_EQ(f.store->Get2DSegmentationSliceCount(), 100u);

    f.store->SetAreMenusDirty({false, false});
    f.store->Set2DSegmentationSlice(0);
    EXPECT_EQ(f.store->Get2DSegmentationSliceNumber(), 1);
    EXPECT_EQ(f.store->GetAreMenusDirty(), std::make_pair(true, true));
    f.store->Set2DSegmentationSlice(500);
    EXPECT_EQ(f.store->Get2DSegmentationSliceNumber(), 100);

    // The box becomes the slab of slice 10; a locked saved region keeps its world corners.
    f.store->InjectDB(f.db);
    f.store->SetRoiBB(glm::vec3(1, 1, 1), glm::vec3(4, 4, 30));
    f.store->SaveRoiMeta();
    f.store->SelectRoiByID(1);
    f.store->SetIs2DSegmentationMode(true);
    f.store->Set2DSegmentationSlice(10);
    f.store->Perform2DSegmentationSlice();
    ExpectNear(f.store->GetMin(), glm::vec3(1, 1, -3.0f + 4.5f));
    ExpectNear(f.store->GetMax(), glm::vec3(4, 4, -3.0f + 5.0f));
    ExpectNear(f.db.GetVec3("default::roiMin::1", glm::vec3(0.0f)), glm::vec3(1, 1, 1.5f));
    ExpectNear(f.db.GetVec3("default::roiMax::1", glm::vec3(0.0f)), glm::vec3(4, 4, 2.0f));

    // Setting a box in 2-D mode fits it to the slice as well.
    f.store->SetRoiBB(glm::vec3(2, 2, 20), glm::vec3(3, 3, 40));
    ExpectNear(f.store->GetMin(), glm::vec3(2, 2, 1.5f));
    ExpectNear(f.store->GetROIDimensions(), glm::vec3(1, 1, 0.5f));
}

TEST(RoiMask, ResetCurrentMaskClearsTheMaskButNotTheBox)
{
    RoiFixture f;
    auto& project = f.host.project;
    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3));
    project.renderer->modified = true;
    f.store->ResetCurrentMask();
    EXPECT_EQ(project.renderer->resets, std::vector<bool>{false});
    EXPECT_FALSE(project.renderer->modified);
    EXPECT_EQ(project.Count("ResetMaskedVolume"), 1);
    EXPECT_TRUE(f.store->GetShowRoi());
    ExpectNear(f.store->GetMax(), glm::vec3(3));
}
