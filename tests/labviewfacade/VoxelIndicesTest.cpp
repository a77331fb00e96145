#include "labviewfacade/VoxelIndices.h"

#include "foundation/roimanager/IRegionBox.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <utility>
#include <vector>

namespace
{
// A volume of 64 x 48 x 10 voxels with anisotropic voxels.
const glm::vec3 kVoxelSize(0.3f, 0.7f, 2.1f);
const glm::ivec3 kVoxels(64, 48, 10);
const glm::vec3 kExtent = glm::vec3(kVoxels) * kVoxelSize;

struct RecordedRegion : IRegionBox
{
    glm::vec3 GetMin() const override { return minimum; }
    glm::vec3 GetROIDimensions() const override { return maximum - minimum; }
    void SetRoiBB(const glm::vec3& low, const glm::vec3& high, bool shared) override
    {
        minimum = low;
        maximum = high;
        share = shared;
        ++calls;
    }

    glm::vec3 minimum{0.0f};
    glm::vec3 maximum{0.0f};
    bool share = false;
    int calls = 0;
};
} // namespace

TEST(VoxelIndices, CornersAndCentreLandWhereTheVolumeIs)
{
    EXPECT_LT(glm::distance(VoxelIndices::ToProjectSpace(glm::ivec3(0), kVoxelSize, kExtent), -kExtent * 0.5f), 1e-4f);
    EXPECT_LT(glm::distance(VoxelIndices::ToProjectSpace(kVoxels, kVoxelSize, kExtent), kExtent * 0.5f), 1e-4f);
    EXPECT_LT(glm::length(VoxelIndices::ToProjectSpace(kVoxels / 2, kVoxelSize, kExtent)), 1e-4f);
}

TEST(VoxelIndices, EveryIndexOfTheVolumeComesBackExactly)
{
    // Every index along each axis (and a little beyond both ends): the read-back
    // must not lose one to the float conversions on the way there and back.
    int wrongByTruncation = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = -3; i <= kVoxels[axis] + 3; ++i)
        {
            glm::ivec3 voxel(1, 2, 3);
            voxel[axis] = i;
            const glm::vec3 point = VoxelIndices::ToProjectSpace(voxel, kVoxelSize, kExtent);
            EXPECT_EQ(VoxelIndices::FromProjectSpace(point, kVoxelSize, kExtent), voxel) << "axis " << axis;
            const float back = (point[axis] + kExtent[axis] * 0.5f) / kVoxelSize[axis];
            if (int(back) != i && i >= 0)
                ++wrongByTruncation;
        }
    // The sweep holds indices that truncation would have read back one too low.
    EXPECT_GT(wrongByTruncation, 0);
}

TEST(VoxelIndices, RegionCornersInEitherOrderGiveTheSameBox)
{
    const glm::ivec3 low(4, 30, 2);
    const glm::ivec3 high(20, 40, 9);
    const std::vector<std::pair<glm::ivec3, glm::ivec3>> corners = {
        {low, high},
        {high, low},
        {glm::ivec3(high.x, low.y, high.z), glm::ivec3(low.x, high.y, low.z)},
    };
    const glm::vec3 expectedMin = glm::vec3(low) * kVoxelSize - kExtent * 0.5f;
    const glm::vec3 expectedMax = glm::vec3(high) * kVoxelSize - kExtent * 0.5f;
    for (const auto& [a, b] : corners)
    {
        RecordedRegion region;
        VoxelIndices::SetRegion(region, a, b, kVoxelSize, kExtent);
        EXPECT_EQ(region.calls, 1);
        EXPECT_TRUE(region.share);
        EXPECT_LT(glm::distance(region.minimum, expectedMin), 1e-4f);
        EXPECT_LT(glm::distance(region.maximum, expectedMax), 1e-4f);
    }
}
