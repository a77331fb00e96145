#include "foundation/voxels/octree/OctreeTree.h"
#include "foundation/voxels/octree/OctreeViewState.h"
#include "projectfileio/BlockTree.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace
{
TEST(OctreeTreeTest, NodeNumberingAndChildBoxesForBothTreeOrders)
{
    struct Case
    {
        int k;
        int height;
        uint64_t nodes;
        uint64_t lastLevelStart;
        int child;
        OctreeBox childBox;
    };
    const OctreeBox unit{glm::vec3(0.0f), glm::vec3(2.0f)};
    const Case cases[] = {
        {8, 0, 1, 0, 0, {glm::vec3(0.0f), glm::vec3(1.0f)}},
        {8, 2, 73, 9, 7, {glm::vec3(1.0f), glm::vec3(2.0f)}},
        {8, 3, 585, 73, 5, {glm::vec3(1.0f, 0.0f, 1.0f), glm::vec3(2.0f, 1.0f, 2.0f)}},
        {4, 2, 21, 5, 3, {glm::vec3(1.0f, 1.0f, 0.0f), glm::vec3(2.0f)}},
        {4, 3, 85, 21, 2, {glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 2.0f, 2.0f)}},
    };
    using namespace ProjectIO::BlockTree;
    for (const Case& c : cases)
    {
        EXPECT_EQ(NodesUpToLevel(c.k, c.height), c.nodes) << c.k << " " << c.height;
        EXPECT_EQ(FirstPathOfLevel(c.k, c.height), c.lastLevelStart);
        EXPECT_EQ(LevelOfPath(c.k, static_cast<int64_t>(c.lastLevelStart)), c.height);
        EXPECT_EQ(LevelOfPath(c.k, static_cast<int64_t>(c.nodes - 1)), c.height);
        const OctreeBox box = OctreeTree::ChildBox(c.k, unit, c.child);
        EXPECT_EQ(box.min, c.childBox.min) << c.k << " child " << c.child;
        EXPECT_EQ(box.max, c.childBox.max) << c.k << " child " << c.child;
    }
    // The children of node 9 exist only from height 3.
    EXPECT_LE(NodesUpToLevel(8, 2), 9u * 8 + 1);
    EXPECT_GE(NodesUpToLevel(8, 3), 9u * 8 + 8 + 1);
}

TEST(OctreeViewTest, ScreenResolutionIsZeroInsideAndTheMedianOutside)
{
    OctreeView view;
    view.blockSize = glm::ivec3(64, 32, 16);
    const OctreeBox box{glm::vec3(0.0f), glm::vec3(1.0f, 2.0f, 4.0f)};
    view.headInVolume = glm::vec3(0.5f, 1.0f, 2.0f);
    EXPECT_EQ(view.ScreenResolution(box), 0.0f);
    view.headInVolume = glm::vec3(3.0f, 1.0f, 2.0f); // 2 from the +x face
    const float rx = 64.0f / std::atan(1.0f / 2.0f);
    const float ry = 32.0f / std::atan(2.0f / 2.0f);
    const float rz = 16.0f / std::atan(4.0f / 2.0f);
    EXPECT_FLOAT_EQ(view.ScreenResolution(box), std::max(std::min(rx, ry), std::min(std::max(rx, ry), rz)));
}

TEST(OctreeViewTest, CutPlanesAndRegionDecideFixedModeWants)
{
    OctreeView view;
    view.resolutionMode = 1;
    const OctreeBox box{glm::vec3(0.0f), glm::vec3(1.0f)};
    EXPECT_TRUE(view.IsNodeWanted(box));
    view.cutPlaneCount = 2;
    view.cutPlanes[0] = glm::vec4(0.0f); // ends the list
    view.cutPlanes[1] = glm::vec4(1.0f, 0.0f, 0.0f, -2.0f);
    EXPECT_TRUE(view.IsNodeWanted(box));
    view.cutPlanes[0] = glm::vec4(1.0f, 0.0f, 0.0f, -2.0f); // x >= 2 kept: the box lies behind
    EXPECT_FALSE(view.IsNodeWanted(box));
    view.cutPlaneCount = 1;
    view.cutPlanes[0] = glm::vec4(1.0f, 0.0f, 0.0f, -1.0f); // touching counts as kept
    EXPECT_TRUE(view.IsNodeWanted(box));
    view.cutPlaneCount = 0;
    view.roiActive = true;
    view.roiMin = glm::vec3(1.0f);
    view.roiMax = glm::vec3(2.0f);
    EXPECT_FALSE(view.IsNodeWanted(box)); // strict: sharing a face does not meet
    view.roiMin = glm::vec3(0.5f);
    EXPECT_TRUE(view.IsNodeWanted(box));
}
} // namespace
