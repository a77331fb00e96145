#include "tqframework/tqtextengine/GlyphAtlas.h"

#include "TextTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class GlyphAtlasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZvTest::InitSansEngine(m_engine);
        m_glyphA = m_engine.FindFont('A', false, false).glyphIndex;
        ASSERT_NE(m_glyphA, 0u);
    }

    GlyphAtlas& Atlas() { return *m_engine.GetAtlas(); }
    int32_t Style(const char* name) { return m_engine.GetFontStyleIndex(name); }

    TextEngine m_engine;
    uint32_t m_glyphA = 0;
};
} // namespace

TEST_F(GlyphAtlasTest, KeysTellFontStyleAndGlyphApartButOnlyTheLowByteOfTheDpi)
{
    EXPECT_EQ(GlyphAtlas::GlyphKey(7, 5, 3, 0), (((5 << 8) | 3) << 16) | 7);
    EXPECT_EQ(GlyphAtlas::GlyphKey(7, 5 + 64, 3 + 256, 0), GlyphAtlas::GlyphKey(7, 5, 3, 0));
    EXPECT_EQ(GlyphAtlas::GlyphKey(7, 0, 0, 72 * 257), 7 ^ (72 * 257));

    const int32_t dpiKey = (328 % 256) * 257;
    EXPECT_EQ(dpiKey, 72 * 257);
    Atlas().SetDPI(72, 72);
    const GlyphRecord at72 = Atlas().GetGlyph(m_glyphA, 0, 0, (72 % 256) * 257);
    Atlas().SetDPI(328, 328);
    const GlyphRecord at328 = Atlas().GetGlyph(m_glyphA, 0, 0, dpiKey);
    EXPECT_EQ(Atlas().GetGlyphCount(), 1u);
    EXPECT_EQ(at328.advance, at72.advance); // one record for both

    Atlas().SetDPI(72, 72);
    m_engine.AddFontStyle("Taller", 40, 0, 0);
    const GlyphRecord taller = Atlas().GetGlyph(m_glyphA, 0, Style("Taller"), dpiKey);
    EXPECT_EQ(Atlas().GetGlyphCount(), 2u);
    EXPECT_GT(taller.boxHeight, at72.boxHeight);
}

TEST_F(GlyphAtlasTest, RecordsCarryTheGlyphMetricsAtTheStyleSize)
{
    const GlyphRecord a = Atlas().GetGlyph(m_glyphA, 0, 0, 72 * 257);
    EXPECT_GT(a.advance, 8.0f);
    EXPECT_LT(a.advance, 20.0f);
    EXPECT_GT(a.ascender, 10.0f);
    EXPECT_LT(a.descender, 0.0f);
    EXPECT_GT(a.lineHeight, a.ascender);
    EXPECT_GT(a.boxWidth, 0);
    EXPECT_EQ(a.bearingY, a.boxHeight); // a capital stands on the baseline
    EXPECT_EQ(a.atlasX, GlyphAtlas::kGap);
    EXPECT_EQ(a.atlasY, GlyphAtlas::kGap);
    // The next glyph goes beside it with a gap of three texels.
    const GlyphRecord b = Atlas().GetGlyph(m_engine.FindFont('B', false, false).glyphIndex, 0, 0, 72 * 257);
    EXPECT_EQ(b.atlasX, a.atlasX + a.boxWidth + GlyphAtlas::kGap);
    EXPECT_EQ(b.atlasY, a.atlasY);
    // Without stroke both channels hold the glyph.
    const uint8_t* texels = Atlas().GetStagingBuffer();
    for (int i = 0; i < b.boxWidth * b.boxHeight; ++i)
        ASSERT_EQ(texels[2 * i], texels[2 * i + 1]);
}

TEST_F(GlyphAtlasTest, OutlinedGlyphsAreStoredAtTheOutlineSizeWithTheGlyphCentred)
{
    const GlyphRecord plain = Atlas().GetGlyph(m_glyphA, 0, Style("Regular"), 72 * 257);
    const GlyphRecord outlined = Atlas().GetGlyph(m_glyphA, 0, Style("Outlined"), 72 * 257);
    EXPECT_EQ(outlined.boxWidth, outlined.outlineWidth);
    EXPECT_EQ(outlined.boxHeight, outlined.outlineHeight);
    EXPECT_NEAR(outlined.boxWidth, plain.boxWidth + 4, 1);
    EXPECT_NEAR(outlined.boxHeight, plain.boxHeight + 4, 1);

    // Green holds the glyph, moved in by half the difference; red the wider outline.
    const uint8_t* texels = Atlas().GetStagingBuffer();
    int firstGreenColumn = outlined.boxWidth, firstRedColumn = outlined.boxWidth;
    long red = 0, green = 0;
    for (int y = 0; y < outlined.boxHeight; ++y)
        for (int x = 0; x < outlined.boxWidth; ++x)
        {
            const uint8_t* texel = texels + (y * outlined.boxWidth + x) * 2;
            red += texel[0];
            green += texel[1];
            if (texel[0] > 0)
                firstRedColumn = std::min(firstRedColumn, x);
            if (texel[1] > 0)
                firstGreenColumn = std::min(firstGreenColumn, x);
        }
    EXPECT_GT(red, green);
    EXPECT_GE(firstGreenColumn, 1);
    EXPECT_LT(firstRedColumn, firstGreenColumn);
}

TEST_F(GlyphAtlasTest, ShadowedGlyphsGetRoomForTheShadow)
{
    const GlyphRecord plain = Atlas().GetGlyph(m_glyphA, 0, Style("Regular"), 72 * 257);
    const GlyphRecord shadowed = Atlas().GetGlyph(m_glyphA, 0, Style("Shadowed"), 72 * 257);
    EXPECT_EQ(shadowed.boxWidth, plain.boxWidth + 2);
    EXPECT_EQ(shadowed.boxHeight, plain.boxHeight + 4);
    // The glyph sits at the box's top-left; the added rows stay empty.
    const uint8_t* texels = Atlas().GetStagingBuffer();
    for (int y = plain.boxHeight; y < shadowed.boxHeight; ++y)
        for (int x = 0; x < shadowed.boxWidth; ++x)
            ASSERT_EQ(texels[(y * shadowed.boxWidth + x) * 2 + 1], 0);
}

TEST_F(GlyphAtlasTest, AFullAtlasStartsAgainAtTheTopLeftCorner)
{
    const int32_t huge = m_engine.AddFontStyle("Huge", 150, 0, 0);
    const int32_t firstKey = GlyphAtlas::GlyphKey(1, 0, huge, 72 * 257);
    GlyphRecord last;
    uint32_t glyph = 1;
    for (; Atlas().GetGeneration() == 0; ++glyph)
    {
        ASSERT_LT(glyph, 3000u) << "the atlas never filled up";
        last = Atlas().GetGlyph(glyph, 0, huge, 72 * 257);
        if (Atlas().GetGeneration() == 0)
        {
            ASSERT_LE(last.atlasY + last.boxHeight, GlyphAtlas::kSize);
        }
    }
    EXPECT_EQ(last.atlasX, 3);
    EXPECT_EQ(last.atlasY, 3);
    EXPECT_FALSE(Atlas().HasGlyph(firstKey));
    EXPECT_EQ(Atlas().GetGlyphCount(), 1u);
}

TEST_F(GlyphAtlasTest, GlyphsTooLargeForTheRecordKeepTheirAdvanceAndAreNotDrawn)
{
    const int32_t giant = m_engine.AddFontStyle("Giant", 400, 0, 0);
    ZvTest::LogCapture log;
    const GlyphRecord record = Atlas().GetGlyph(m_glyphA, 0, giant, 72 * 257);
    EXPECT_GT(record.advance, 200.0f);
    EXPECT_EQ(record.boxWidth, 0);
    EXPECT_EQ(record.boxHeight, 0);
    EXPECT_TRUE(log.Contains("W: Glyph")) << log.Text();
    EXPECT_EQ(Atlas().GetPen(), glm::ivec2(3, 3)); // nothing was packed
}

TEST_F(GlyphAtlasTest, StyleIndicesOutsideTheListStandForTheFirstStyle)
{
    const GlyphRecord first = Atlas().GetGlyph(m_glyphA, 0, 0, 72 * 257);
    const GlyphRecord outside = Atlas().GetGlyph(m_glyphA, 0, 300, 72 * 257);
    const GlyphRecord negative = Atlas().GetGlyph(m_glyphA, 0, -1, 72 * 257);
    EXPECT_EQ(Atlas().GetGlyphCount(), 1u);
    EXPECT_EQ(outside.atlasX, first.atlasX);
    EXPECT_EQ(negative.boxHeight, first.boxHeight);
}
