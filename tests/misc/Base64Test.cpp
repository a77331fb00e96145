#include "misc/Base64.h"

#include <gtest/gtest.h>

namespace
{
std::string Encode(const std::string& bytes)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}
} // namespace

TEST(Base64, EncodesTheRfc4648Vectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The last two letters of the alphabet, and zero bytes.
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& [bytes, text] : cases)
    {
        EXPECT_EQ(Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
}

TEST(Base64, DecodingStopsAtPaddingOrAnyCharacterOutsideTheAlphabet)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9vYmFy=Zm9v", "foobar"}, // nothing after the first "="
        {"Zg==Zm9v", "f"},
        {"=Zm9v", ""},
        {"Zm9v\nYmFy", "foo"}, // white space ends the text
        {"Zm9v YmFy", "foo"},
        {"Zm9v-_", "foo"}, // the URL-safe letters are not in the alphabet
        {"Zm9v_w", "foo"},
        {std::string("Zm\0vYg", 6), "f"}, // nor is a zero byte
        {"Zg", "f"}, // unpadded final groups
        {"Zm8", "fo"},
        {"Zm9vY", "foo"}, // a lone character gives nothing
    };
    for (const auto& [text, bytes] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    for (size_t length : {size_t(1), size_t(2), size_t(3), size_t(254), size_t(256)})
    {
        const std::string input = bytes.substr(bytes.size() - length);
        const std::string text = Encode(input);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(Base64Decode(text), input);
    }
}
