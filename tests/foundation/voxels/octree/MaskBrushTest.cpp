#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/RecordingProofLogger.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZvTest::RecordingProofLogger;

std::vector<uint32_t> Counts(std::initializer_list<std::pair<int, uint32_t>> entries)
{
    std::vector<uint32_t> counts(65536, 0);
    for (const auto& [id, n] : entries)
        counts[size_t(id)] = n;
    return counts;
}

TEST(MaskBrush, BoxesOutsideTheBrushCube)
{
    struct Case
    {
        const char* what;
        int type;
        OctreeBox box;
        bool outside;
    };
    const float h = 10.0f * 1.4142135f;
    const glm::vec3 p(100.0f);
    const Case cases[] = {
        {"touches the cube on a face from below", 0, {glm::vec3(0.0f), glm::vec3(p.x - h, 200.0f, 200.0f)}, true},
        {"touches the cube on a face from above", 0, {glm::vec3(p.x, p.y + h, 0.0f), glm::vec3(200.0f)}, true},
        {"reaches into the cube's corner", 0, {glm::vec3(110.0f, 90.0f, 90.0f), glm::vec3(120.0f, 110.0f, 110.0f)}, false},
        {"around the brush", 0, {glm::vec3(0.0f), glm::vec3(200.0f)}, false},
        {"beside it in z only", 0, {glm::vec3(90.0f, 90.0f, 115.0f), glm::vec3(110.0f, 110.0f, 130.0f)}, true},
        {"an unturned cube reaches as a sphere", 1, {glm::vec3(110.0f, 90.0f, 90.0f), glm::vec3(120.0f, 110.0f, 110.0f)}, false},
    };
    for (const Case& c : cases)
    {
        DenseVoxelRenderer renderer;
        renderer.SetPaintBrush(p, 10.0f, false, c.type);
        EXPECT_EQ(renderer.IsBoxOutsideBrush(c.box), c.outside) << c.what;
    }
}

TEST(MaskBrush, ATurnedCubeReachesAsFarAsItsCorners)
{
    // Turned so that a corner points along x, the cube reaches r * sqrt(3) there.
    DenseVoxelRenderer renderer;
    const glm::mat4 turn = glm::rotate(glm::rotate(glm::mat4(1.0f), std::atan(1.0f / std::sqrt(2.0f)), glm::vec3(0, 1, 0)),
                                       glm::radians(45.0f), glm::vec3(0, 0, 1));
    renderer.SetCubeRotation(glm::inverse(turn));
    renderer.SetPaintBrush(glm::vec3(0.0f), 10.0f, false, 1);
    const OctreeBox beyondSquareRootTwo{glm::vec3(15.0f, -1.0f, -1.0f), glm::vec3(20.0f, 1.0f, 1.0f)};
    EXPECT_FALSE(renderer.IsBoxOutsideBrush(beyondSquareRootTwo));
    EXPECT_TRUE(renderer.IsBoxOutsideBrush(OctreeBox{glm::vec3(17.4f, -1.0f, -1.0f), glm::vec3(20.0f, 1.0f, 1.0f)}));
}

TEST(MaskBrush, EditFlagsOverrideTheGeometry)
{
    DenseVoxelRenderer renderer;
    renderer.SetPaintBrush(glm::vec3(0.0f), 1.0f, false, 0);
    const OctreeBox far{glm::vec3(50.0f), glm::vec3(60.0f)};
    const OctreeBox near{glm::vec3(-1.0f), glm::vec3(1.0f)};
    renderer.SetWholeVolume(true);
    EXPECT_FALSE(renderer.IsBoxOutsideBrush(far));
    renderer.SetEditDone(true);
    EXPECT_TRUE(renderer.IsBoxOutsideBrush(near)) << "nothing more is painted once a merge or delete is found";
}

TEST(MaskBrush, BrushTypeRidesInTheLastElementOfTheCubeRotation)
{
    DenseVoxelRenderer renderer;
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(1.0f, 2.0f, 3.0f));
    renderer.SetCubeRotation(turn);
    EXPECT_FALSE(renderer.GetMaskModified());
    renderer.SetPaintBrush(glm::vec3(1.0f), 2.0f, true, 2);
    const glm::mat4& kept = renderer.GetCubeRotation();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(kept[c][r], turn[c][r]) << c << "," << r;
    EXPECT_EQ(kept[3][3], 2.0f);
    EXPECT_TRUE(renderer.GetMaskModified());
}

TEST(MaskBrush, RoiTransformMapsTheUnitCubeOntoTheBox)
{
    DenseVoxelRenderer renderer;
    renderer.SetRoiTransform(glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(3.0f, 6.0f, 11.0f), false);
    const glm::vec4 mapped = renderer.GetRoiTransform() * glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(glm::vec3(mapped), glm::vec3(2.0f, 4.0f, 7.0f));
    const glm::vec4 back = renderer.GetRoiInverseTransform() * mapped;
    EXPECT_NEAR(back.x, 0.5f, 1e-6f);
    EXPECT_NEAR(back.z, 0.5f, 1e-6f);
    renderer.SetOverlapMaskBox(glm::vec3(1.0f), glm::vec3(2.0f), true);
    EXPECT_EQ(renderer.GetRoiTransform(), glm::mat4(1.0f));
    EXPECT_EQ(renderer.GetRoiInverseTransform(), glm::mat4(1.0f));
}

TEST(MaskProbe, PickMergeAndDeleteTable)
{
    struct Case
    {
        const char* what;
        int type;
        uint16_t picked;  // the first id before the probe
        std::vector<uint32_t> counts;
        uint16_t first;
        std::pair<int, int> pair;  // (second, first) afterwards
        bool editDone;
        uint16_t clearId;
        std::vector<std::string> log;
        bool modeLeft;  // merge or delete mode still set
    };
    const Case cases[] = {
        {"a tie picks the lower id", 0, 0, Counts({{5, 7}, {9, 7}}), 5, {0, 5}, false, 0, {}, false},
        {"nothing under the brush picks 0", 0, 3, Counts({}), 0, {0, 0}, false, 0, {}, false},
        {"id 0 is never picked", 0, 0, Counts({{0, 90}, {4, 1}}), 4, {0, 4}, false, 0, {}, false},
        {"merge into the picked id", 1, 5, Counts({{9, 3}}), 5, {9, 5}, true, 0, {"MERGE,9,5"}, true},
        {"a merge that finds the first id itself", 1, 5, Counts({{5, 3}}), 5, {5, 5}, false, 0, {}, false},
        {"a merge over nothing", 1, 5, Counts({}), 5, {0, 5}, false, 0, {}, false},
        {"a merge without a picked id", 1, 0, Counts({{9, 3}}), 0, {0, 0}, false, 0, {}, false},
        {"delete what is found", 2, 0, Counts({{12, 4}}), 0, {0, 0}, true, 12, {"DELETE,12"}, false},
        {"delete over nothing", 2, 0, Counts({}), 0, {0, 0}, false, 0, {}, false},
    };
    for (const Case& c : cases)
    {
        DenseVoxelRenderer renderer;
        auto logger = std::make_shared<RecordingProofLogger>();
        renderer.SetMaskProofLogger(logger);
        if (c.picked != 0)
        {
            renderer.SetProbe(glm::vec3(0.0f), 1.0f, 0);
            renderer.FinishProbe(Counts({{c.picked, 1}}));
        }
        renderer.SetProbe(glm::vec3(0.0f), 1.0f, c.type);
        EXPECT_TRUE(renderer.IsProbeArmed());
        renderer.FinishProbe(c.counts);
        EXPECT_FALSE(renderer.IsProbeArmed()) << c.what;
        EXPECT_EQ(renderer.GetProbedMaskID(), c.first) << c.what;
        EXPECT_EQ(renderer.GetIdPair(), c.pair) << c.what;
        EXPECT_EQ(renderer.IsEditDone(), c.editDone) << c.what;
        EXPECT_EQ(renderer.GetClearMaskID(), c.clearId) << c.what;
        EXPECT_EQ(logger->lines, c.log) << c.what;
        EXPECT_EQ(renderer.IsMergeMode() || renderer.IsDeleteMode(), c.modeLeft) << c.what;
    }
}

TEST(MaskProbe, AProbeWithoutALoggerStillEdits)
{
    DenseVoxelRenderer renderer;
    renderer.SetProbe(glm::vec3(0.0f), 1.0f, 2);
    renderer.FinishProbe(Counts({{7, 1}}));
    EXPECT_EQ(renderer.GetClearMaskID(), 7);
    EXPECT_TRUE(renderer.GetMaskModified());
    // Ending the whole-volume pass that follows ends the delete.
    renderer.SetWholeVolume(true);
    renderer.SetWholeVolume(false);
    EXPECT_EQ(renderer.GetClearMaskID(), 0);
}

TEST(MaskRenderer, DilationIsRequestedAndReportedUnderBothNames)
{
    DenseVoxelRenderer renderer;
    EXPECT_EQ(renderer.GetMaskDilationState(), 0);
    EXPECT_EQ(renderer.GetDilationThresholds(), glm::vec2(0.0f, 1.0f));
    renderer.StartMaskDilation(2, glm::vec2(0.25f, 0.75f));
    EXPECT_EQ(renderer.GetDilationRequest(), 1);
    EXPECT_EQ(renderer.GetDilationChannel(), 2);
    EXPECT_EQ(renderer.GetDilationThresholds(), glm::vec2(0.25f, 0.75f));
    renderer.StopMaskDilation();
    EXPECT_EQ(renderer.GetMaskDilationState(), 0);
    EXPECT_EQ(renderer.GetDilationChannel(), 2) << "stopping keeps what was asked for";
}
} // namespace
