#include "CifTestReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

std::string Repeat(const std::string& text, int count)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

TEST(CifSyntax, EveryMalformedInputFailsWithItsTextAndLineAndLeavesTheParserReusable)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"data_x\n" + Repeat("#\n", 15) + "stray\n", "unexpected data value near line 17"},
        {"data_x\n_a.b [1 2]\n",
         "expected data value after data name, not unquoted left square bracket near line 2"},
        {"data_x\n]\n", "right square bracket is illegal outside of quotes in CIF 1.1 near line 2"},
        {"data_x\n[\n", "left square bracket is illegal outside of quotes in CIF 1.1 near line 2"},
        {"data_x\nloop_\n_a.x\n_b.y\n1 2\n", "loop_ may only be for one category near line 4"},
        {"data_x\nloop_\n_a.x\n_a_y\n1 2\n", "loop_ may only be for one category near line 4"},
        {"data_x\nloop_\n1 2\n", "expected data name after loop_, not data value near line 3"},
        {"data_x\nloop_\n", "expected data name after loop_, not End of input near line 3"},
        {";text\n;\n", "string outside of data block near line 1"},
        {"data_x\n_a.b\n;open\nmore\n\n", "incomplete multiline data value near line 3"},
        {"\xEF\xBB\xBF" "data_x\n_a.b 1\n", "unexpected data value near line 1"},
        {"data_x\n_a.b Data_x\n", "expected data value after data name, not data_ block near line 2"},
        {"data_x\n_a.b loop_\n", "expected data value after data name, not loop_ keyword near line 2"},
        {"data_x\n_a.b\n_a.c 1\n", "expected data value after data name, not data name near line 3"},
        {"data_x\n_a.b", "expected data value after data name, not End of input near line 2"},
        {"data_x\n_a.b 'open\n'\n", "unterminated string near line 2"},
        // A closing quote that is the input's last byte is followed by no blank.
        {"data_x\n_a.b 'closed'", "unterminated string near line 2"},
        {"data_x\nstop_\n", "unexpected stop_ keyword near line 2"},
        {"data_x\nGLOBAL_\n", "unexpected global_ keyword near line 2"},
        {"data_x\nsave_frame\n", "unexpected save_ keyword near line 2"},
        // Carriage returns, alone or before a line feed, end one line each.
        {"data_x\r\n\r\r\n#\rstray", "unexpected data value near line 5"},
        // The declared version does not change the syntax.
        {"#\\#CIF_2.0\ndata_x\n_a.b [1 2]\n",
         "expected data value after data name, not unquoted left square bracket near line 3"},
        {"#\\#CIF_2.0\r\ndata_x\n]\n", "right square bracket is illegal outside of quotes in CIF 1.1 near line 3"},
    };
    // Both when the category is delivered and when it is read past.
    for (const bool registered : {false, true})
    {
        ZvTest::CifTestReader reader;
        if (registered)
            reader.Record("a", {"b", "x"});
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            const Lines lines = reader.Read(c.text);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "error: " + c.error);
            EXPECT_EQ(reader.Read("data_ok\n_a.b 5\n"),
                      registered ? (Lines{"data_ok", "a:5|-"}) : (Lines{"data_ok"}));
        }
    }
}

TEST(CifSyntax, ValuesKeepTheirTextWhateverTheirQuotingAndLineEnds)
{
    struct Case
    {
        std::string value;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"'it's'", "it's"},
        {"\"say \"hi\"there\"", "say \"hi\"there"},
        {"'a \"b\" c'", "a \"b\" c"},
        {"''", ""},
        {"a[1]b", "a[1]b"},
        {"word#notacomment", "word#notacomment"},
        {"data", "data"},
        {"\n;line one\nline two\n;", "line one\nline two"},
        {"\r\n;line one\r\n  line two\r\n;", "line one\n  line two"},
        {"\n;\n;", ""},
        {"\n;first\n;", "first"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ZvTest::CifTestReader reader;
        reader.Record("a", {"b", "c"});
        // While a category is still awaited, the block is read to its end.
        reader.Record("z", {"y"});
        // The pair after the value shows that the value ended where it should, and the
        // stray value after that that the lines were counted.
        EXPECT_EQ(reader.Read("data_x\n_a.b " + c.value + "\n_a.c 2\nstray\n"),
                  (Lines{"data_x", "a:" + c.text + "|2", "error: unexpected data value near line " +
                                                             std::to_string(4 + std::count(c.value.begin(),
                                                                                           c.value.end(), '\n'))}));
    }
}

TEST(CifSyntax, KeywordsAreReadInAnyCaseAndTheMagicLineOnlyRecordsItsVersion)
{
    ZvTest::CifTestReader reader;
    reader.Record("a", {"b"});
    EXPECT_EQ(reader.Read("DATA_One\nLoop_\n_A.B\n1\n2\nData_two\n_a.b 3\n"),
              (Lines{"data_One", "a:1", "a:2", "data_two", "a:3"}));
    EXPECT_EQ(reader.GetVersion(), "");

    EXPECT_EQ(reader.Read("#\\#CIF_2.0 trailing words\ndata_x\n_a.b 1\n"), (Lines{"data_x", "a:1"}));
    EXPECT_EQ(reader.GetVersion(), "CIF_2.0");
    // A later parse starts without it.
    EXPECT_EQ(reader.Read("data_x\n"), (Lines{"data_x"}));
    EXPECT_EQ(reader.GetVersion(), "");
    // Empty input, and input with comments only, hold nothing.
    EXPECT_EQ(reader.Read(""), Lines{});
    EXPECT_EQ(reader.Read("# nothing\n#\n"), Lines{});
}
} // namespace
