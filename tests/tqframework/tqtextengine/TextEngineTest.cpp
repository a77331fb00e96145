#include "tqframework/tqtextengine/TextBatch.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include "TextTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
class TextEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { ZvTest::InitSansEngine(m_engine); }
    TextEngine m_engine;
};
} // namespace

TEST_F(TextEngineTest, StylesAreFoundByTheirFirstNameAndUnknownNamesGiveTheFirstStyle)
{
    EXPECT_EQ(m_engine.GetFontStyleIndex("Regular"), 0);
    EXPECT_EQ(m_engine.GetFontStyleIndex("Shadowed"), 2);
    EXPECT_EQ(m_engine.GetFontStyleIndex("NoSuchStyle"), 0);
    EXPECT_EQ(m_engine.AddFontStyle("Outlined", 30, 0, 0), 3);
    EXPECT_EQ(m_engine.GetFontStyleIndex("Outlined"), 1);
}

TEST_F(TextEngineTest, MeasureStringOfEmptyAndMarkedUpText)
{
    EXPECT_EQ(m_engine.MeasureString("", glm::ivec4(255), 0), glm::ivec2(5, 0));
    float extent = 0.0f;
    const glm::ivec2 one = m_engine.MeasureString("Hello", glm::ivec4(255), 0, &extent);
    EXPECT_EQ(one.x % 2, 1);
    EXPECT_EQ(one.y, static_cast<int>(extent));
    EXPECT_EQ(m_engine.MeasureString("<c#ff0000ff>Hello</c>", glm::ivec4(255), 0), one);
    const glm::ivec2 two = m_engine.MeasureString("Hello<n>Hello", glm::ivec4(255), 0);
    EXPECT_EQ(two.x, one.x);
    EXPECT_GT(two.y, one.y);
    // Bold is wider; a style index outside the list measures like style 0.
    EXPECT_GT(m_engine.MeasureString("<b>Hello</b>", glm::ivec4(255), 0).x, one.x);
    EXPECT_EQ(m_engine.MeasureString("Hello", glm::ivec4(255), 99), one);
}

TEST_F(TextEngineTest, WordWrapUsesTheStyleWidths)
{
    const int32_t world = m_engine.MeasureString("world", glm::ivec4(0), 0).x;
    ASSERT_LT(world + 5, m_engine.MeasureString("hello w", glm::ivec4(0), 0).x);
    EXPECT_EQ(m_engine.GetWordWrappedString("hello world", world + 5, 0), "hello<n>world ");
    ZvTest::LogCapture log;
    EXPECT_EQ(m_engine.GetWordWrappedString("hello", 3, 0), "");
    EXPECT_TRUE(log.Contains("maxWidth must accomodate at least 2 characters."));
}

TEST_F(TextEngineTest, FindFontWalksTheFamiliesAndFallsBackToGlyphZero)
{
    // A second typeface with only a regular face, and a code point that only it has:
    // DejaVu Sans Mono's box-drawing set is larger than that of DejaVu Sans.
    TypefaceDesc mono;
    mono.paths[0] = ZvTest::FontPath("DejaVuSansMono.ttf");
    TextEngine engine;
    engine.InitFreeType({ZvTest::SansTypeface(), mono});
    ASSERT_EQ(engine.GetFamilyCount(), 2u);
    int32_t onlyMono = 0;
    for (int32_t c = 0x2000; c < 0x3000 && !onlyMono; ++c)
        if (FT_Get_Char_Index(engine.GetFamily(0).faces[0], c) == 0 &&
            FT_Get_Char_Index(engine.GetFamily(1).faces[0], c) != 0)
            onlyMono = c;
    ASSERT_NE(onlyMono, 0);

    EXPECT_EQ(engine.FindFont('a', false, false).fontId, 0);
    EXPECT_EQ(engine.FindFont('a', true, false).fontId, 1);
    EXPECT_EQ(engine.FindFont('a', true, true).fontId, 0); // no bold italic face: the first face
    EXPECT_EQ(engine.FindFont(onlyMono, false, false).fontId, 4);
    EXPECT_EQ(engine.FindFont(onlyMono, true, false).fontId, 4); // the family has no bold face
    const TextEngine::FontGlyph missing = engine.FindFont(0x10FFFD, true, false);
    EXPECT_EQ(missing.fontId, 0);
    EXPECT_EQ(missing.glyphIndex, 0u);
}

TEST_F(TextEngineTest, MissingFontFilesLeaveSlotsEmptyAndTextEmpty)
{
    TypefaceDesc broken;
    broken.paths[0] = "fonts/no-such-font.ttf";
    broken.paths[1] = ZvTest::FontPath("../../../../etc/hostname"); // a file that is no font
    broken.paths[2] = "fonts/";
    TextEngine engine;
    engine.InitFreeType({broken});
    ASSERT_EQ(engine.GetFamilyCount(), 1u);
    for (FT_FaceRec_* face : engine.GetFamily(0).faces)
        EXPECT_EQ(face, nullptr);
    engine.AddFontStyle("Regular", 20, 0, 0);
    EXPECT_EQ(engine.MeasureString("text", glm::ivec4(255), 0), glm::ivec2(5, 0));
    engine.SetViewportSize({100, 100});
    engine.AddText("text", glm::ivec4(255), 0, {10.0f, 10.0f});
    // Empty glyphs give quads without area.
    const TextBatch& batch = *engine.GetBatch();
    for (int32_t v = 0; v < batch.GetVertexCount(); v += 4)
        EXPECT_EQ(batch.GetVertices()[v].x, batch.GetVertices()[v + 3].x);
}

TEST_F(TextEngineTest, AnEngineWithoutFontsOrStylesMeasuresAndDrawsNothing)
{
    TextEngine empty;
    EXPECT_EQ(empty.MeasureString("text", glm::ivec4(255), 0), glm::ivec2(5, 0));
    empty.AddText("text", glm::ivec4(255), 0, {0.0f, 0.0f});
    empty.Flush();
    EXPECT_EQ(empty.GetWordWrappedString("a b", 100, 0), "a b ");
    empty.InitFreeType({ZvTest::SansTypeface()});
    empty.AddText("text", glm::ivec4(255), 0, {0.0f, 0.0f}); // no style yet
    EXPECT_EQ(empty.GetBatch()->GetVertexCount(), 0);
}

TEST_F(TextEngineTest, AddTextScalesPointsByTheDpiAndFlushesEarlyWhenTheBatchIsFull)
{
    m_engine.SetViewportSize({1000, 500});
    m_engine.SetDPI(144, 144);
    m_engine.AddText("H", glm::ivec4(255), 0, {36.0f, 36.0f});
    const TextBatch& batch = *m_engine.GetBatch();
    ASSERT_EQ(batch.GetVertexCount(), 4);
    ASSERT_EQ(batch.GetIndexCount(), 6);
    // 36 points at 144 DPI is pixel 72; positions are scaled by (2 / 1000, -2 / 500).
    const TextBatch::Vertex& topLeft = batch.GetVertices()[0];
    const TextBatch::Vertex& bottomRight = batch.GetVertices()[3];
    EXPECT_NEAR(topLeft.x / 0.002f, 72.0f, 4.0f);
    EXPECT_LT(topLeft.y / -0.004f, 72.0f);
    EXPECT_NEAR(bottomRight.y / -0.004f, 72.0f, 1.0f); // "H" ends on the baseline
    EXPECT_EQ(topLeft.color[3], 255);
    m_engine.Flush();
    EXPECT_EQ(batch.GetVertexCount(), 0);

    // 3000 glyphs: the first 2048 quads are flushed, the rest stay in the batch.
    m_engine.SetDPI(72, 72);
    m_engine.AddText(std::string(3000, 'x'), glm::ivec4(255), 0, {0.0f, 20.0f});
    EXPECT_EQ(batch.GetVertexCount(), (3000 - TextBatch::kMaxQuads) * 4);
}

TEST_F(TextEngineTest, ARepeatedInitKeepsTheFamiliesAndStartsAFreshStyleList)
{
    m_engine.InitFreeType({ZvTest::SansTypeface()});
    EXPECT_EQ(m_engine.GetFamilyCount(), 2u);
    EXPECT_TRUE(m_engine.GetFontStyles().empty());
    EXPECT_EQ(m_engine.GetDPI(), glm::ivec2(72, 72));
    m_engine.AddFontStyle("Regular", 20, 0, 0);
    EXPECT_GT(m_engine.MeasureString("x", glm::ivec4(255), 0).x, 5);
    m_engine.Free();
    EXPECT_EQ(m_engine.GetFamilyCount(), 0u);
    EXPECT_FALSE(m_engine.IsInitialised());
}
