#include "tqframework/tqtextengine/GlyphAtlas.h"
#include "tqframework/tqtextengine/TextPipeline.h"

#include "TextTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace
{
class TextPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override { ZvTest::InitSansEngine(m_engine); }

    const std::vector<GlyphRecord>& Process(const std::string& text, glm::ivec4 colour = glm::ivec4(255),
                                            bool fromNative = false, bool bold = false)
    {
        return m_engine.GetPipeline()->Process(text, colour, 0, 72, 72, fromNative, bold, false);
    }

    std::vector<int32_t> CodePoints(const std::string& text)
    {
        std::vector<int32_t> result;
        for (const GlyphRecord& record : Process(text))
            result.push_back(record.codePoint);
        return result;
    }

    TextEngine m_engine;
};
} // namespace

TEST_F(TextPipelineTest, MarkupDecidesWhichCodePointsAreLaidOut)
{
    struct Case
    {
        std::string text;
        std::vector<int32_t> codePoints;
    };
    const Case cases[] = {
        {"a<n>b", {'a', 10, 'b'}},
        {"a\nb", {'a', 10, 'b'}},
        {"<b>a</b>a", {'a', 'a'}},
        {"<i><b>x</b>y</i>", {'x', 'y'}},
        {"a</b>b", {'a'}},          // a stray closing tag ends the layout
        {"1 < 2", {'1', ' '}},      // a less-than sign that starts no tag ends it too
        {"a<q>b", {'a'}},           // an unknown tag letter
        {std::string("a\0b", 3), {'a'}}, // an embedded zero ends the text
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
    };
    for (const Case& c : cases)
    {
        ZvTest::LogCapture quiet;
        EXPECT_EQ(CodePoints(c.text), c.codePoints) << c.text;
    }
}

TEST_F(TextPipelineTest, BoldTagsUseTheBoldFaceAndClosingTagsRestoreTheRegularOne)
{
    const GlyphRecord regular = Process("W")[0];
    const GlyphRecord bold = Process("W", glm::ivec4(255), false, true)[0];
    ASSERT_NE(regular.advance, bold.advance);
    const std::vector<GlyphRecord> records = Process("<b>W</b>W");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].advance, bold.advance);
    EXPECT_EQ(records[1].advance, regular.advance);
    // The bold face falls back to the regular one where a typeface has none.
    EXPECT_EQ(m_engine.FindFont('W', true, false).fontId, 1);
    EXPECT_EQ(m_engine.FindFont('W', false, true).fontId, 0);
}

TEST_F(TextPipelineTest, ColourTagsSetAndRestoreTheColour)
{
    const std::vector<GlyphRecord> records = Process("<c#ff000080>ab</c>c", {1, 2, 3, 260});
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::vector<int>(records[0].color, records[0].color + 4), (std::vector<int>{255, 0, 0, 128}));
    EXPECT_EQ(std::vector<int>(records[1].color, records[1].color + 4), (std::vector<int>{255, 0, 0, 128}));
    // Only the low byte of a component is used.
    EXPECT_EQ(std::vector<int>(records[2].color, records[2].color + 4), (std::vector<int>{1, 2, 3, 4}));

    // Characters that are no hexadecimal digits count as 0; too few digits take
    // the following characters.
    const std::vector<GlyphRecord> digits = Process("<c#fz0000ff>x</c>");
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(std::vector<int>(digits[0].color, digits[0].color + 4), (std::vector<int>{0xF0, 0, 0, 255}));
    ZvTest::LogCapture log;
    EXPECT_TRUE(Process("<c#ff>x</c>").empty()); // ">x</c>" were taken as digits
    EXPECT_TRUE(log.Contains("Expected >, recieved "));
}

TEST_F(TextPipelineTest, MalformedTagsAreLoggedAndLaidOutAsWrittenTextAfterThem)
{
    {
        ZvTest::LogCapture log;
        const std::vector<GlyphRecord> records = Process("<bx>y</b>");
        EXPECT_TRUE(log.Contains("E: Expected >, recieved x")) << log.Text();
        EXPECT_TRUE(log.Contains("File:"));
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].codePoint, 'x');
        EXPECT_EQ(records[1].codePoint, '>');
        EXPECT_EQ(records[2].codePoint, 'y');
        EXPECT_EQ(records[2].advance, Process("y", glm::ivec4(255), false, true)[0].advance); // bold
    }
    {
        ZvTest::LogCapture log;
        const std::vector<GlyphRecord> records = Process("<b>word");
        EXPECT_TRUE(log.Contains("E: Expected </b>, recieved ")) << log.Text();
        EXPECT_EQ(records.size(), 4u);
    }
}

TEST_F(TextPipelineTest, InvalidUtf8IsShownAsReplacementCharacters)
{
    struct Case
    {
        std::string text;
        std::vector<int32_t> codePoints;
        const char* reason;
    };
    const Case cases[] = {
        {"ab\xC3", {'a', 'b', 0xFFFD}, "Not enough space"},
        {"a\xFFz", {'a', 0xFFFD, 'z'}, "Invalid UTF-8"},
        {"a\xED\xA0\x80z", {'a', 0xFFFD, 'z'}, "Invalid code point"},
    };
    for (const Case& c : cases)
    {
        ZvTest::LogCapture log;
        EXPECT_EQ(CodePoints(c.text), c.codePoints) << c.reason;
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        // Given as native text, the same bytes are shown the same way.
        EXPECT_EQ(Process(c.text + "!", glm::ivec4(255), true).size(), c.codePoints.size() + 1);
    }
}

TEST_F(TextPipelineTest, DeepNestingStopsTheLayoutInsteadOfTheStack)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "<b>";
    text += "x";
    ZvTest::LogCapture log;
    EXPECT_TRUE(Process(text).empty());
    EXPECT_TRUE(log.Contains("nested deeper than 64 levels"));
    EXPECT_FALSE(log.Contains("Expected"));
    // Nesting within the limit is laid out.
    std::string within;
    for (int i = 0; i < 60; ++i)
        within += "<i>";
    EXPECT_EQ(Process(within + "x").size(), 1u);
}

TEST_F(TextPipelineTest, LayoutsAreCachedAndCollidingKeysKeepTheirOwnText)
{
    TextPipeline& pipeline = *m_engine.GetPipeline();
    const std::vector<GlyphRecord> first = Process("cached");
    const size_t size = pipeline.GetCacheSize();
    Process("cached");
    EXPECT_EQ(pipeline.GetCacheSize(), size);
    // The native flag is not part of what identifies a layout.
    Process("cached", glm::ivec4(255), true);
    EXPECT_EQ(pipeline.GetCacheSize(), size);
    Process("cached", glm::ivec4(1));
    EXPECT_EQ(pipeline.GetCacheSize(), size + 1);

    // Two texts whose 32-bit keys collide.
    std::unordered_map<int32_t, std::string> seen;
    std::string a, b;
    for (int i = 0; a.empty(); ++i)
    {
        std::string text = std::to_string(i);
        const int32_t key = TextPipeline::LayoutKey(text, glm::ivec4(255), 0, 72, false, false);
        auto [it, inserted] = seen.emplace(key, text);
        if (!inserted)
        {
            a = it->second;
            b = text;
        }
    }
    ASSERT_NE(a, b);
    const auto expected = [](const std::string& text) { return std::vector<int32_t>(text.begin(), text.end()); };
    EXPECT_EQ(CodePoints(a), expected(a));
    EXPECT_EQ(CodePoints(b), expected(b));
    EXPECT_EQ(CodePoints(a), expected(a));
}

TEST_F(TextPipelineTest, AnAtlasRestartClearsTheLayoutCache)
{
    TextPipeline& pipeline = *m_engine.GetPipeline();
    GlyphAtlas& atlas = *m_engine.GetAtlas();
    Process("before");
    ASSERT_GT(pipeline.GetCacheSize(), 0u);
    const int32_t huge = m_engine.AddFontStyle("Huge", 150, 0, 0);
    const uint32_t generation = atlas.GetGeneration();
    for (uint32_t glyph = 1; atlas.GetGeneration() == generation; ++glyph)
    {
        ASSERT_LT(glyph, 3000u) << "the atlas never filled up";
        atlas.GetGlyph(glyph, 0, huge, 72 * 257);
    }
    Process("after");
    EXPECT_EQ(pipeline.GetCacheSize(), 1u);
}
