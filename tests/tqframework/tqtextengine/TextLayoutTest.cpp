#include "tqframework/tqtextengine/TextLayout.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TextLayout;

namespace
{
GlyphRecord Glyph(int32_t codePoint, float advance, float lineHeight = 20.0f)
{
    GlyphRecord record;
    record.codePoint = codePoint;
    record.advance = advance;
    record.lineHeight = lineHeight;
    record.ascender = 15.0f;
    record.descender = -5.0f;
    record.boxWidth = 6;
    record.boxHeight = 10;
    record.bearingX = 1;
    record.bearingY = 9;
    return record;
}

GlyphRecord BreakTag()
{
    GlyphRecord record;
    record.codePoint = 10;
    return record;
}

// Ten pixels per visible code point plus the measuring margin of five.
int32_t FixedWidth(const std::string& visible)
{
    int32_t codePoints = 0;
    for (unsigned char c : visible)
        if ((c & 0xC0) != 0x80)
            ++codePoints;
    return codePoints * 10 + 5;
}
} // namespace

TEST(TextLayout, MeasureGivesAnOddWidthAtLeastFourWiderAndTheBlockHeight)
{
    struct Case
    {
        std::vector<GlyphRecord> records;
        glm::ivec2 size;
    };
    const Case cases[] = {
        {{}, {5, 0}},
        {{Glyph('a', 4.0f), Glyph('b', 6.0f)}, {15, 20}},
        {{Glyph('a', 5.0f), Glyph('b', 6.0f)}, {15, 20}},
        // Two lines: the widest counts, the line feed adds its line's height.
        {{Glyph('a', 30.0f), Glyph(10, 0.0f), Glyph('b', 7.5f)}, {35, 40}},
        // A break tag has no height of its own: the line takes the glyphs' height.
        {{Glyph('a', 8.0f), BreakTag(), Glyph('b', 8.0f)}, {13, 40}},
    };
    for (const Case& c : cases)
    {
        float extent = -1.0f;
        EXPECT_EQ(Measure(c.records, &extent), c.size) << c.records.size() << " records";
        EXPECT_EQ(extent, c.records.empty() ? 0.0f : 20.0f);
    }
}

TEST(TextLayout, BreakTagsStackLinesOnlyThroughTheGlyphsLineHeight)
{
    const glm::vec2 noScale(0.0f);
    PlacedText tags;
    Place({Glyph('a', 10.0f), BreakTag(), BreakTag(), Glyph('b', 10.0f)}, {0.0f, 30.0f}, noScale, tags);
    ASSERT_EQ(tags.quads.size(), 2u);
    EXPECT_EQ(tags.quads[1].top - tags.quads[0].top, 20.0f); // one line below

    PlacedText feeds;
    Place({Glyph('a', 10.0f), Glyph(10, 0.0f), Glyph(10, 0.0f), Glyph('b', 10.0f)}, {0.0f, 30.0f}, noScale, feeds);
    ASSERT_EQ(feeds.quads.size(), 2u);
    EXPECT_EQ(feeds.quads[1].top - feeds.quads[0].top, 40.0f); // two lines below
    EXPECT_EQ(feeds.quads[1].left, feeds.quads[0].left);
    EXPECT_EQ(feeds.blockHeight, 40.0f);
}

TEST(TextLayout, QuadsTakeBearingsBoxAndAtlasCoordinates)
{
    GlyphRecord g = Glyph('a', 10.5f);
    g.atlasX = 100;
    g.atlasY = 200;
    g.color[0] = 7;
    PlacedText placed;
    Place({g, g}, {12.7f, 40.2f}, {1.0f / 1024, 1.0f / 1024}, placed);
    ASSERT_EQ(placed.quads.size(), 2u);
    const PlacedQuad& q = placed.quads[0];
    EXPECT_EQ(q.left, 13.0f); // pen at 12 plus bearing 1
    EXPECT_EQ(q.top, 31.0f);  // baseline 40 minus bearing 9
    EXPECT_EQ(q.right, 19.0f);
    EXPECT_EQ(q.bottom, 41.0f);
    EXPECT_FLOAT_EQ(q.u0, 100.0f / 1024);
    EXPECT_FLOAT_EQ(q.u1, 106.0f / 1024);
    EXPECT_FLOAT_EQ(q.v1, 210.0f / 1024);
    EXPECT_EQ(q.color[0], 7);
    // Advances are truncated per glyph: 12 + 10 + 10.
    EXPECT_EQ(placed.quads[1].left, 23.0f);
    EXPECT_EQ(placed.widest, 32);
}

TEST(TextLayout, TabsStopAtMultiplesOfTheirAdvanceCountedFromPixelZero)
{
    struct Case
    {
        float x;
        float firstAdvance;
        float secondLeft; // left of the glyph after the tab (bearing 1)
    };
    const Case cases[] = {
        {0.0f, 32.0f, 33.0f}, // already on a stop: stays
        {0.0f, 5.0f, 33.0f},  // moves to the next stop
        {20.0f, 0.0f, 33.0f}, // counted from pixel 0, not from the text's start
        {0.0f, 40.0f, 65.0f},
    };
    for (const Case& c : cases)
    {
        PlacedText placed;
        Place({Glyph('a', c.firstAdvance), Glyph(9, 32.0f), Glyph('b', 4.0f)}, {c.x, 30.0f}, glm::vec2(0.0f), placed);
        ASSERT_EQ(placed.quads.size(), 2u);
        EXPECT_EQ(placed.quads[1].left, c.secondLeft) << c.x << " " << c.firstAdvance;
    }
    // A tab without advance leaves the pen alone.
    PlacedText placed;
    Place({Glyph('a', 5.0f), Glyph(9, 0.0f), Glyph('b', 4.0f)}, {0.0f, 30.0f}, glm::vec2(0.0f), placed);
    EXPECT_EQ(placed.quads[1].left, 6.0f);
}

TEST(TextLayout, AlignmentMovesTheWholeTextByItsWidestLine)
{
    PlacedText placed;
    Place({Glyph('a', 30.0f), Glyph(10, 0.0f), Glyph('b', 10.0f)}, {50.0f, 30.0f}, glm::vec2(0.0f), placed);
    const glm::ivec2 viewport(200, 100);
    // Clip units: two per viewport width.
    EXPECT_FLOAT_EQ(AlignmentOffset(placed, {50.0f, 30.0f}, RIGHT, viewport).x, -2.0f * 30 / 200);
    EXPECT_FLOAT_EQ(AlignmentOffset(placed, {50.0f, 30.0f}, HCENTER, viewport).x, -30.0f / 200);
    EXPECT_FLOAT_EQ(AlignmentOffset(placed, {50.0f, 30.0f}, RIGHT | HCENTER, viewport).x, -2.0f * 30 / 200);
    EXPECT_EQ(AlignmentOffset(placed, {50.0f, 30.0f}, LEFT | BOTTOM, viewport), glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(AlignmentOffset(placed, {50.0f, 30.0f}, TOP, viewport).y, (20.0f - 20.0f) / 100);
    EXPECT_FLOAT_EQ(AlignmentOffset(placed, {50.0f, 30.0f}, VCENTER, viewport).y, (20.0f - 10.0f) / 100);
}

TEST(TextLayout, VisibleFormDropsTagsAndCutTags)
{
    EXPECT_EQ(VisibleForm("<b>bold</b> <c#ff0000ff>red</c><n>x"), "bold redx");
    EXPECT_EQ(VisibleForm("cut <c#ff"), "cut ");
    EXPECT_EQ(VisibleForm("a<b-c"), "a-c"); // a tag match stops at "-"
    EXPECT_EQ(VisibleForm("no tags"), "no tags");
}

TEST(TextLayout, WrapWordsBreaksBetweenWordsAndSplitsLongWords)
{
    struct Case
    {
        std::string text;
        int32_t maxWidth;
        std::string wrapped;
    };
    const Case cases[] = {
        // A line closed by an overflow loses its trailing space, the last keeps it.
        {"hello world", 60, "hello<n>world "},
        {"hello world", 200, "hello world "},
        {"a  b\nc", 200, "a b c "},
        // Tags take no width.
        {"<b>hello</b> world", 60, "<b>hello</b><n>world "},
        // A long word: pieces of the longest head that fits with "-".
        {"abcdefghij", 55, "abcd-<n>efgh-<n>ij "},
        // Multi-byte characters are never cut: the euro sign is three bytes.
        {"\u20AC\u20AC\u20AC\u20AC\u20AC", 35, "\u20AC\u20AC-<n>\u20AC\u20AC\u20AC "},
        // A carriage return ends the line after its word and leaves an empty line.
        {"one\r two", 200, "one\r <n>\n<n>two "},
        {"", 200, " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapWords(c.text, c.maxWidth, FixedWidth), c.wrapped) << c.text;
}

TEST(TextLayout, WrapWordsGivesUpWhenNotOneCharacterAndDashFit)
{
    ZvTest::LogCapture log;
    EXPECT_EQ(WrapWords("word", 20, FixedWidth), "");
    EXPECT_TRUE(log.Contains(
        "E: TextEngine::GetWordWrappedString failed: maxWidth must accomodate at least 2 characters."));
    EXPECT_TRUE(log.Contains("File:"));
}
