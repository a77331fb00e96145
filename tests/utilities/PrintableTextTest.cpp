#include "utilities/PrintableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A name from a peer reaches the terminal as text that cannot steer it: controls,
// DEL, the C1 controls and bytes that are not UTF-8 are written as \xNN (the
// backslash too, so that an escape cannot be forged); letters of any script stay.
TEST(PrintableTextTest, ControlsAndStrayBytesAreEscapedAndLettersStay)
{
    struct Case
    {
        std::string text;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {"Lab 3", "Lab 3"},
        {"Labor M\xC3\xBCller \xE5\xAE\x9F\xE9\xA8\x93", "Labor M\xC3\xBCller \xE5\xAE\x9F\xE9\xA8\x93"},
        {"\x1B[2J\x1B]0;owned\x07Lab", "\\x1B[2J\\x1B]0;owned\\x07Lab"},
        {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\x7F", "\\x7F"},
        // U+009B, the C1 form of the escape sequence's start.
        {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},
        {"cut \xE5\xAE", "cut \\xE5\\xAE"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"\\x41", "\\x5Cx41"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintableText(c.text), c.printed) << c.printed;
}
