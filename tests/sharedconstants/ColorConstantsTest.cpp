#include "sharedconstants/ColorConstants.h"
#include "sharedconstants/ColorLookupMaps.h"

#include <gtest/gtest.h>

TEST(ColorConstants, ColoursAreTheirBytesOver255WithOpaqueAlpha)
{
    const int bytes[7][3] = {{200, 10, 10}, {215, 120, 60}, {200, 200, 10}, {40, 160, 40},
                             {0, 150, 200}, {30, 30, 150},  {140, 80, 215}};
    ASSERT_EQ(ColorNames.size(), 7u);
    ASSERT_EQ(ColorValues.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(ColorValues[i][c], static_cast<float>(bytes[i][c]) / 255.0f) << ColorNames[i] << c;
        EXPECT_EQ(ColorValues[i].a, 1.0f) << ColorNames[i];
    }
    EXPECT_EQ(ColorValues[4].r, 0.0f);
    EXPECT_FLOAT_EQ(ColorValues[0].r, 0.784313738f);
}

// The colour-name maps extend the named colours, in the same order.
TEST(ColorConstants, NamedColoursHeadEveryColourNameMap)
{
    for (int32_t i = 0; i < 7; ++i)
    {
        const std::string& name = ColorNames[i];
        EXPECT_EQ(CountingColorIndex.at(name), i);
        EXPECT_EQ(TraceColorIndex.at(name), i);
        EXPECT_EQ(OnionColorNames.at(i), name);
        EXPECT_EQ(OnionColorValues.count(i), 1u);
    }
    EXPECT_EQ(OnionColorValues.size(), 7u);
}

TEST(ColorConstants, IndexedPaletteKeepsChannelOrder)
{
    const struct
    {
        size_t index;
        int32_t r, g, b;
    } samples[] = {{0, 255, 0, 0}, {1, 127, 255, 0}, {3, 127, 0, 255}, {15, 255, 0, 191}, {23, 255, 127, 159}};
    for (const auto& s : samples)
    {
        EXPECT_EQ(IndexedPaletteR[s.index], s.r) << s.index;
        EXPECT_EQ(IndexedPaletteG[s.index], s.g) << s.index;
        EXPECT_EQ(IndexedPaletteB[s.index], s.b) << s.index;
    }
    for (const auto* channel : {&IndexedPaletteR, &IndexedPaletteG, &IndexedPaletteB})
        for (int32_t value : *channel)
            EXPECT_TRUE(value >= 0 && value <= 255) << value;
}
