#include "utilities/BuildNumber.h"
#include "utilities/Str2Ip.h"
#include "utilities/WildCmp.h"

#include <gtest/gtest.h>

#include <string>

TEST(BuildNumber, IsMinusOne)
{
    EXPECT_EQ(GetBuildNumber(), -1);
}

TEST(Str2Ip, ConvertsAndConsumesTheText)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
        const char* rest;
    };
    const Case cases[] = {
        {"10.0.0.1", 0x0A000001u, "1"},
        {"192.168.1.20", 0xC0A80114u, "20"},
        {"256.1.2.3", 0x00010203u, "3"},   // each part keeps its low 8 bits
        {"1.2.3", 0x01020303u, "3"},       // the missing part repeats the last one
        {"7", 0x07070707u, "7"},
        {"", 0u, ""},
        {" 4x.5.6.7", 0x04050607u, "7"},   // atoi: leading blanks, stops at a non-digit
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(str2ip(text), c.expected) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(WildCmp, MatchesTheWholeTextAgainstThePattern)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool cmp;   // WildCmp
        bool digit; // WildDigit
    };
    const Case cases[] = {
        {"abc", "a*c", true, false},
        {"ac", "a*c", true, true},
        {"abc", "a?c", true, false},
        {"ac", "a?c", false, false},
        {"a?c", "a?c", true, true},
        {"abc", "ABC", false, false},
        {"", "*", true, true},
        {"", "?", false, false},
        {"frame12.tif", "frame*.tif", true, true},
        {"frameA.tif", "frame*.tif", true, false},
        {"frame.tif", "frame*.tif", true, true},
        {"frame12.tiff", "frame*.tif", false, false},
        {".tif", "?.tif", false, false}, // "?" never matches the end
        {"a.tif", "?.tif", true, false},
        {"abcabd", "*abd", true, false}, // backtracking past a first partial match
        {"noext", "*", true, false},
        {"x.y.z", "*.*", true, false},
        {"12-34", "*-*", true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WildCmp(c.text, c.pattern), c.cmp) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(WildDigit(c.text, c.pattern), c.digit) << c.text << " ~digit " << c.pattern;
    }
}

TEST(WildCmp, CapturingFormReportsTheChosenStar)
{
    const char* text = "xaby";
    const char* begin = nullptr;
    const char* end = nullptr;
    ASSERT_TRUE(WildCmp(text, "x*y", 0, begin, end));
    EXPECT_EQ(begin, text + 1);
    EXPECT_EQ(end, text + 3);

    // The second star of a two-star pattern.
    const char* name = "img_007_c2.tif";
    begin = nullptr;
    ASSERT_TRUE(WildDigit(name, "img_*_c*.tif", 1, begin, end));
    EXPECT_EQ(std::string(begin, end), "2");

    begin = nullptr;
    ASSERT_TRUE(WildDigit(name, "img_*_c*.tif", 0, begin, end));
    EXPECT_EQ(std::string(begin, end), "007");

    // No match: the star was still reached, and nothing else is promised.
    begin = nullptr;
    EXPECT_FALSE(WildDigit("img_x.tif", "img_*.tif", 0, begin, end));
}
