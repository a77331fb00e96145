#include "configsettings/ConfigManager.h"
#include "foundation/voxels/marchingcubes/Partition.h"
#include "support/GlmExpect.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <climits>

#include <vector>

using namespace MarchingCubes;

namespace
{
const Box s_unit{glm::vec3(0.0f), glm::vec3(1.0f)};

// The boxes of one partition level in node order, as the mesh manager builds them:
// each box replaced by its eight octants, front first.
std::vector<Box> LevelBoxes(int depth)
{
    std::vector<Box> boxes{s_unit};
    for (int level = 0; level < depth; ++level)
    {
        std::vector<Box> children;
        for (const Box& box : boxes)
            for (int k = 0; k < 8; ++k)
                children.push_back(OctantBox(box, k));
        boxes = std::move(children);
    }
    return boxes;
}
} // namespace

TEST(Partition, BoxesAndClippingFollowTheOctantsAndTheRegion)
{
    const Box octant5 = OctantBox(s_unit, 5);
    ZvTest::ExpectNear(octant5.first, glm::vec3(0.5f, 0.0f, 0.5f));
    ZvTest::ExpectNear(octant5.second, glm::vec3(1.0f, 0.5f, 1.0f));

    const Box a{glm::vec3(0.0f), glm::vec3(1.0f)};
    const Box touching{glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(2.0f, 1.0f, 1.0f)};
    const Box shifted{glm::vec3(0.999f, 0.0f, 0.0f), glm::vec3(1.999f, 1.0f, 1.0f)};
    EXPECT_FALSE(BoxesOverlap(a, touching));
    EXPECT_FALSE(BoxesOverlap(touching, a));
    EXPECT_TRUE(BoxesOverlap(a, shifted));
    EXPECT_TRUE(BoxesOverlap(shifted, a));

    // A region inside one leaf of size 0.5 closes all six sides, only when watertight.
    const Box leaf = OctantBox(s_unit, 0);
    const Box inside{glm::vec3(0.1f, 0.2f, 0.3f), glm::vec3(0.2f, 0.3f, 0.4f)};
    const ClippedRegion closed = ClipRoiToLeaf(inside, leaf, 0.5f, true);
    EXPECT_EQ(closed.closeMin, (std::array<uint8_t, 3>{1, 1, 1}));
    EXPECT_EQ(closed.closeMax, (std::array<uint8_t, 3>{1, 1, 1}));
    ZvTest::ExpectNear(closed.box.first, glm::vec3(0.2f, 0.4f, 0.6f));
    ZvTest::ExpectNear(closed.box.second, glm::vec3(0.4f, 0.6f, 0.8f));
    const ClippedRegion open = ClipRoiToLeaf(inside, leaf, 0.5f, false);
    EXPECT_EQ(open.closeMin, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(open.closeMax, (std::array<uint8_t, 3>{0, 0, 0}));

    // The whole volume at leaf size 0.25: the leaf after the first along x is
    // covered wholly and only its y and z minimum sides meet the region's minimum.
    const std::vector<Box> level2 = LevelBoxes(2);
    const Box second = level2[1];
    ZvTest::ExpectNear(second.first, glm::vec3(0.25f, 0.0f, 0.0f));
    ZvTest::ExpectNear(second.second, glm::vec3(0.5f, 0.25f, 0.25f));
    const ClippedRegion whole = ClipRoiToLeaf(s_unit, second, 0.25f, true);
    ZvTest::ExpectNear(whole.box.first, glm::vec3(0.0f));
    ZvTest::ExpectNear(whole.box.second, glm::vec3(1.0f));
    EXPECT_EQ(whole.closeMin, (std::array<uint8_t, 3>{0, 1, 1}));
    EXPECT_EQ(whole.closeMax, (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(Partition, TheWatertightSettingChoosesTheClosingFlags)
{
    const Box inside{glm::vec3(0.1f), glm::vec3(0.2f)};
    for (const bool watertight : {true, false})
    {
        ConfigManager::SetBoolVariable("watertight", watertight);
        const ClippedRegion clipped = ClipRoiToLeaf(inside, OctantBox(s_unit, 0), 0.5f);
        EXPECT_EQ(clipped.closeMin[0], watertight ? 1 : 0);
        EXPECT_EQ(clipped.closeMax[2], watertight ? 1 : 0);
    }
}

TEST(Partition, NeighbourNodesAndSeamSlabs)
{
    struct Case
    {
        int32_t node;
        int direction;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {1, 0, 2},   {2, 0, -1},  {10, 0, 17}, {1, 6, 8},  {8, 6, -1}, {0, 0, -1},
        {-3, 0, -1}, {1, 7, -1},  {1, -1, -1}, {1, 1, 3},  {1, 2, 5},  {4, 2, 8},
        // A sibling past the largest 32-bit number has none.
        {INT32_MAX, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeighbourNode(c.node, c.direction), c.expected) << c.node << " in " << c.direction;

    const SeamSlab slab = SeamBox({64, 64, 32}, 4);
    EXPECT_EQ(slab.extent, glm::ivec3(1, 64, 1));
    EXPECT_EQ(slab.origin, glm::ivec3(64, 0, 32));
    const SeamSlab corner = SeamBox({5, 6, 7}, 6);
    EXPECT_EQ(corner.extent, glm::ivec3(1));
    EXPECT_EQ(corner.origin, glm::ivec3(5, 6, 7));
    const SeamSlab unknown = SeamBox({5, 6, 7}, 7);
    EXPECT_EQ(unknown.extent, glm::ivec3(5, 6, 7));
    EXPECT_EQ(unknown.origin, glm::ivec3(5, 6, 7));
}

TEST(Partition, EveryNeighbourOfALevelTouchesItsNodeOnThatSide)
{
    const std::vector<Box> boxes = LevelBoxes(2);
    const int32_t first = 9;
    for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i)
        for (int direction = 0; direction < s_directionCount; ++direction)
        {
            const Box& box = boxes[size_t(i)];
            const uint32_t mask = DirectionMask(direction);
            // On the volume's upper face along one of the direction's axes there is none.
            bool onUpperFace = false;
            for (int axis = 0; axis < 3; ++axis)
                onUpperFace = onUpperFace || (((mask >> axis) & 1u) && box.second[axis] == 1.0f);
            const int32_t neighbour = NeighbourNode(first + i, direction);
            SCOPED_TRACE(testing::Message() << "node " << first + i << " direction " << direction);
            if (onUpperFace)
            {
                EXPECT_EQ(neighbour, -1);
                continue;
            }
            ASSERT_GE(neighbour - first, 0);
            ASSERT_LT(neighbour - first, static_cast<int32_t>(boxes.size()));
            const Box& other = boxes[size_t(neighbour - first)];
            for (int axis = 0; axis < 3; ++axis)
            {
                // Across the direction's axes it starts where the node ends; along the others it is level with it.
                const bool across = (mask >> axis) & 1u;
                EXPECT_EQ(other.first[axis], across ? box.second[axis] : box.first[axis]) << "axis " << axis;
            }
        }
}

TEST(Partition, AnOctantOutsideTheBoxIsAMisuse)
{
    ZvTest::ScriptedMessageBoxes boxes;
    const Box same = OctantBox(s_unit, 8);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    ZvTest::ExpectNear(same.first, s_unit.first);
    ZvTest::ExpectNear(same.second, s_unit.second);
}
