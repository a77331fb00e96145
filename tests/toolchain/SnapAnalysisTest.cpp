#include "toolchain/components/swctool/SnapAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kSize = SnapAnalysis::kPatchSize;

std::vector<uint8_t> Black()
{
    return std::vector<uint8_t>(size_t(kSize) * kSize, 0);
}

// A bright band of the width across the whole patch, centred on row 256.
std::vector<uint8_t> Band(int width)
{
    std::vector<uint8_t> image = Black();
    for (int row = 256 - width / 2; row < 256 - width / 2 + width; ++row)
        for (int column = 0; column < kSize; ++column)
            image[size_t(row) * kSize + size_t(column)] = 220;
    return image;
}
} // namespace

TEST(SnapAnalysisTest, ABlackPatchGivesTheMiddleAndTheDefaultRadius)
{
    const std::vector<uint8_t> image = Black();
    const auto result = SnapAnalysis::Analyse(image.data(), image.size());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->cx, 256);
    EXPECT_EQ(result->cy, 256);
    EXPECT_EQ(result->radius, 5.0f);
}

TEST(SnapAnalysisTest, ABandThroughTheMiddleIsFoundThereWithARadiusThatGrowsWithItsWidth)
{
    float previous = 0.0f;
    for (const int width : {4, 12, 32, 64})
    {
        const std::vector<uint8_t> image = Band(width);
        const auto result = SnapAnalysis::Analyse(image.data(), image.size());
        ASSERT_TRUE(result) << width;
        EXPECT_NEAR(result->cx, 256, 1) << width;
        EXPECT_NEAR(result->cy, 256, 1) << width;
        ASSERT_TRUE(std::isfinite(result->radius)) << width;
        EXPECT_GT(result->radius, previous) << width;
        previous = result->radius;
    }
}

TEST(SnapAnalysisTest, APatchWhoseRingsCarryNoSignalGivesNoFiniteRadius)
{
    // One bright pixel: every ring's median is 0.
    std::vector<uint8_t> image = Black();
    image[size_t(100) * kSize + 300] = 255;
    const auto result = SnapAnalysis::Analyse(image.data(), image.size());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->cx, 300);
    EXPECT_EQ(result->cy, 100);
    EXPECT_FALSE(std::isfinite(result->radius));
}

TEST(SnapAnalysisTest, AnImageOfAnotherSizeIsRefused)
{
    const std::vector<uint8_t> image(size_t(kSize) * (kSize - 1), 200);
    EXPECT_FALSE(SnapAnalysis::Analyse(image.data(), image.size()));
    EXPECT_FALSE(SnapAnalysis::Analyse(nullptr, size_t(kSize) * kSize));
}
