#include "toolchain/components/roitool/SupervoxelSegmentation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A one-row raster of the given samples (x runs along the row).
template <typename T>
Raster Row(Raster::DataType type, const std::vector<T>& samples, int channels)
{
    Raster raster = Raster::ConstructEmpty(type, glm::ivec3(int(samples.size()) / channels, 1, 1));
    std::memcpy(raster.GetData(), samples.data(), samples.size() * sizeof(T));
    return raster;
}

std::vector<int> Selected(const Raster& mask)
{
    std::vector<int> out;
    for (int x = 0; x < mask.GetSize().x; ++x)
        out.push_back(mask.GetData()[x]);
    return out;
}

// The window's ends are excluded after scaling to the sample range: (0.2, 0.6) of
// 8 bits is 51 and 153, so 52 to 152 qualify.
TEST(SupervoxelSegmentationTest, TheWindowSelectsSamplesStrictlyInsideItsScaledEnds)
{
    bool any = false;
    const Raster mask = SupervoxelSegmentation::BuildThresholdMask(
        Row<uint8_t>(Raster::R8, {51, 52, 100, 152, 153, 0}, 1), 1, glm::vec2(0.2f, 0.6f), any);
    EXPECT_TRUE(any);
    EXPECT_EQ(mask.GetDataType(), Raster::R8);
    EXPECT_EQ(Selected(mask), (std::vector<int>{0, 1, 1, 1, 0, 0}));

    // 16-bit samples scale by 65535; two channels qualify when either does.
    const Raster twoChannels = SupervoxelSegmentation::BuildThresholdMask(
        Row<uint16_t>(Raster::RG16, {0, 20000, 20000, 0, 0, 0, 13107, 39321}, 2), 2, glm::vec2(0.2f, 0.6f), any);
    EXPECT_EQ(Selected(twoChannels), (std::vector<int>{1, 1, 0, 0}));

    // 4-byte samples are unsigned integers, not floats.
    const Raster wide = SupervoxelSegmentation::BuildThresholdMask(
        Row<uint32_t>(Raster::R32, {0x80000000u, 1u}, 1), 1, glm::vec2(0.25f, 0.75f), any);
    EXPECT_EQ(Selected(wide), (std::vector<int>{1, 0}));
}

TEST(SupervoxelSegmentationTest, NothingQualifiesForUnreadableSamplesOrAnEmptyRegion)
{
    bool any = true;
    // Three channels do not divide a two-channel voxel; half floats are no integer width.
    SupervoxelSegmentation::BuildThresholdMask(Row<uint8_t>(Raster::RG8, {100, 100}, 2), 3, glm::vec2(0.0f, 1.0f),
                                               any);
    EXPECT_FALSE(any);
    SupervoxelSegmentation::BuildThresholdMask(Row<uint16_t>(Raster::RGBHF, {1, 2, 3}, 3), 1, glm::vec2(0.0f, 1.0f),
                                               any);
    EXPECT_FALSE(any);
    const Raster none = SupervoxelSegmentation::BuildThresholdMask(Raster(), 1, glm::vec2(0.0f, 1.0f), any);
    EXPECT_FALSE(any);
    EXPECT_FALSE(none.Valid());
    // The segmentation itself gives an empty raster.
    EXPECT_FALSE(SupervoxelSegmentation::Segment(SupervoxelInput{}).Valid());
}
} // namespace
