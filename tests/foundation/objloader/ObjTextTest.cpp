#include "foundation/objloader/ObjLoader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
TEST(ObjText, NumbersParseStrictly)
{
    struct Case
    {
        const char* token;
        bool parses;
        double value;
    };
    const Case cases[] = {
        {"-0", true, 0.0},        {"+3.1417e+2", true, 314.17}, {"1.", true, 1.0},      {"11e2", true, 1100.0},
        {"1.5x", true, 1.5},      {"1.5e3", true, 1500.0},      {"-0.25", true, -0.25}, {"2E-2", true, 0.02},
        {"0e99999999999", true, 0.0}, {"1e-400", true, 0.0},
        {"", false, 0.0},         {".5", false, 0.0},           {"-.5", false, 0.0},    {"+", false, 0.0},
        {"2e", false, 0.0},       {"2e+", false, 0.0},          {"2ex", false, 0.0},    {"nan", false, 0.0},
        {"inf", false, 0.0},      {"1e400", false, 0.0},        {"x1", false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.token);
        double out = 42.0;
        EXPECT_EQ(ObjLoader::ParseNumber(c.token, c.token + std::strlen(c.token), out), c.parses);
        if (c.parses)
            EXPECT_NEAR(out, c.value, 1e-9 * (1.0 + std::abs(c.value)));
        else
            EXPECT_EQ(out, 42.0); // untouched on failure
    }
    double out = 0.0;
    ASSERT_TRUE(ObjLoader::ParseNumber("-0", "-0" + 2, out));
    EXPECT_TRUE(std::signbit(out));
    // The end bounds the token even when the text goes on.
    const char* text = "12345";
    ASSERT_TRUE(ObjLoader::ParseNumber(text, text + 2, out));
    EXPECT_EQ(out, 12.0);
}

TEST(ObjText, FloatsIntsAndWordsAdvanceTheCursor)
{
    const char* line = " \t1.5e3 1e .5\t-0.25 1e39 end";
    const char* cursor = line;
    EXPECT_FLOAT_EQ(ObjLoader::ParseFloat(cursor), 1500.0f);
    EXPECT_EQ(ObjLoader::ParseFloat(cursor), 0.0f); // "1e"
    EXPECT_EQ(ObjLoader::ParseFloat(cursor), 0.0f); // ".5"
    EXPECT_FLOAT_EQ(ObjLoader::ParseFloat(cursor), -0.25f);
    EXPECT_EQ(ObjLoader::ParseFloat(cursor), 0.0f); // beyond float's range
    EXPECT_EQ(ObjLoader::ParseWord(cursor), "end");
    EXPECT_EQ(*cursor, '\0');
    // At the end of the line every operation reads nothing and stays put.
    EXPECT_EQ(ObjLoader::ParseFloat(cursor), 0.0f);
    EXPECT_EQ(ObjLoader::ParseInt(cursor), 0);
    EXPECT_EQ(ObjLoader::ParseWord(cursor), "");
    EXPECT_EQ(*cursor, '\0');

    const char* ints = "12abc -7\t+3 x 99999999999 -99999999999\r";
    cursor = ints;
    EXPECT_EQ(ObjLoader::ParseInt(cursor), 12);
    EXPECT_EQ(*cursor, ' ');
    EXPECT_EQ(ObjLoader::ParseInt(cursor), -7);
    EXPECT_EQ(ObjLoader::ParseInt(cursor), 3);
    EXPECT_EQ(ObjLoader::ParseInt(cursor), 0);
    EXPECT_EQ(ObjLoader::ParseInt(cursor), INT32_MAX);
    EXPECT_EQ(ObjLoader::ParseInt(cursor), INT32_MIN);
    EXPECT_EQ(*cursor, '\r');
}

TEST(ObjText, IndicesAndCorners)
{
    EXPECT_EQ(ObjLoader::FixIndex(1, 4), 0);
    EXPECT_EQ(ObjLoader::FixIndex(4, 4), 3);
    EXPECT_EQ(ObjLoader::FixIndex(0, 4), 0);
    EXPECT_EQ(ObjLoader::FixIndex(-1, 4), 3);
    EXPECT_EQ(ObjLoader::FixIndex(-5, 4), -1);
    EXPECT_EQ(ObjLoader::FixIndex(INT32_MIN, INT32_MAX), -1);

    struct Case
    {
        const char* text;
        int32_t v, vt, vn;
        char next; // where the cursor stops
    };
    const Case cases[] = {
        {"3 4", 2, -1, -1, ' '},    {"3/4 5", 2, 3, -1, ' '},   {"3//5\t", 2, -1, 4, '\t'},
        {"3/4/5", 2, 3, 4, '\0'},   {"-1/-1/-1", 9, 19, 29, '\0'}, {"3/", 2, 0, -1, '\0'},
        {"x", 0, -1, -1, '\0'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        const ObjVertexIndex corner = ObjLoader::ParseVertexIndex(cursor, 10, 30, 20);
        EXPECT_EQ(corner.v_idx, c.v);
        EXPECT_EQ(corner.vt_idx, c.vt);
        EXPECT_EQ(corner.vn_idx, c.vn);
        EXPECT_EQ(*cursor, c.next);
    }
}

TEST(ObjText, TagSizes)
{
    struct Case
    {
        const char* text;
        int32_t ints, floats, strings;
    };
    const Case cases[] = {
        {"2/1/1 4 5", 2, 1, 1}, {"3 1 2 3", 3, 0, 0}, {"0/2 1.5", 0, 2, 0}, {"", 0, 0, 0}, {"-4/-1/2", 0, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        int32_t ints = -1, floats = -1, strings = -1;
        ObjLoader::ParseTagSizes(cursor, ints, floats, strings);
        EXPECT_EQ(ints, c.ints);
        EXPECT_EQ(floats, c.floats);
        EXPECT_EQ(strings, c.strings);
    }
}
} // namespace
