#include "misc/TextFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every separator counts: the field positions of a line never shift.
TEST(TextFields, SplitKeepsEveryEmptyPiece)
{
    const struct
    {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {",a,,b,", {"", "a", "", "b", ""}},
        {",,", {"", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAt(c.text, ','), c.pieces) << '"' << c.text << '"';
}

TEST(TextFields, TrimRemovesWhiteSpaceAtBothEndsOnly)
{
    EXPECT_EQ(TrimWhiteSpace(" \t\r\n\v\fa b\r\n"), "a b");
    EXPECT_EQ(TrimWhiteSpace(" \r\n "), "");
    EXPECT_EQ(TrimWhiteSpace(""), "");
}

TEST(TextFields, AFiniteFloatIsReadFromTheStartOfTheField)
{
    EXPECT_EQ(ParseFiniteFloat(" 1.5\r"), 1.5f);
    EXPECT_EQ(ParseFiniteFloat("-2e1x"), -20.0f);
    for (const char* refused : {"", "x1", "inf", "nan", "1e39"})
        EXPECT_FALSE(ParseFiniteFloat(refused).has_value()) << refused;
}

// Runs of separators, and separators at either end, give no empty piece.
TEST(TextFields, SplitDroppingEmptyKeepsOnlyNonEmptyPieces)
{
    const struct
    {
        std::string text;
        const char* separators;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", ",", {}},
        {",,,", ",", {}},
        {"a", ",", {"a"}},
        {",a,,b,", ",", {"a", "b"}},
        {"a\r\n\r\nb\rc\n", "\r\n", {"a", "b", "c"}},
        {"a,b\nc", "\r\n", {"a,b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitDroppingEmpty(c.text, c.separators), c.pieces) << '"' << c.text << '"';
}
