#include "tqframework/StringConversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace
{
// Switches the character type for one test and puts the previous one back.
class CharacterLocaleGuard
{
public:
    explicit CharacterLocaleGuard(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        // The first conversion settles the process's locale; do it before switching.
        StringToPath("x");
        m_previous = std::setlocale(LC_CTYPE, nullptr);
        EXPECT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name;
    }
    ~CharacterLocaleGuard() { std::setlocale(LC_CTYPE, m_previous.c_str()); }

private:
    std::string m_previous;
};

const std::string s_eAcuteUtf8 = "\xC3\xA9";
} // namespace

TEST(StringConversion, EmptyTextConvertsToEmptyTextInEveryDirection)
{
    EXPECT_TRUE(StringToPath("").empty());
    EXPECT_EQ(PathToString(boost::filesystem::path()), "");
    EXPECT_EQ(PathToString(std::wstring()), "");
    EXPECT_EQ(NativeStringToUtf8(""), "");
    EXPECT_EQ(Utf8ToNativeString(""), "");
    EXPECT_EQ(PathToUtf8(boost::filesystem::path()), "");
    EXPECT_EQ(Utf8ToWString(""), L"");
    EXPECT_EQ(Utf8CStringToWString(""), L"");
    EXPECT_EQ(Cp437ToLatin1String(""), "");
    EXPECT_EQ(Latin1ToCp437String(""), "");
}

TEST(StringConversion, NonAsciiTextRoundTripsBetweenNativeWideUtf8AndPaths)
{
    // Native text is UTF-8: e acute, a CJK character and one beyond U+FFFF.
    const std::string text = "caf" + s_eAcuteUtf8 + "/\xE6\x97\xA5/\xF0\x9F\x98\x80.zvg";
    const std::wstring wide = L"caf\u00E9/\u65E5/\U0001F600.zvg";

    EXPECT_EQ(Utf8ToWString(text), wide);
    EXPECT_EQ(Utf8CStringToWString(text.c_str()), wide);
    EXPECT_EQ(PathToString(wide), text);

    const boost::filesystem::path path = StringToPath(text);
    EXPECT_EQ(path.native(), text);
    EXPECT_EQ(PathToString(path), text);
    EXPECT_EQ(PathToUtf8(path), text);
    EXPECT_EQ(NativeStringToUtf8(text), text);
    EXPECT_EQ(Utf8ToNativeString(text), text);

    EXPECT_EQ(PathToUtf8(StringToPath(s_eAcuteUtf8)), s_eAcuteUtf8);
    EXPECT_EQ(Utf8ToWString(s_eAcuteUtf8), std::wstring(1, L'\u00E9'));
}

TEST(StringConversion, ZeroCharactersDoNotCutTheText)
{
    const std::string native("a\0" "caf\xC3\xA9\0", 8);
    const std::wstring wide(L"a\0caf\u00E9\0", 7);
    EXPECT_EQ(NativeStringToUtf8(native), native);
    EXPECT_EQ(Utf8ToNativeString(native), native);
    EXPECT_EQ(PathToString(wide), native);
    EXPECT_EQ(Utf8ToWString(native), wide);
}

TEST(StringConversion, MalformedUtf8IsReportedOnStandardErrorOrRaised)
{
    const char* malformed[] = {
        "\xFF",            // never a UTF-8 byte
        "ab\xC3",          // sequence cut short at the end
        "\xC0\xAF",        // overlong '/'
        "x\x80y",          // stray continuation byte
    };
    for (const char* text : malformed)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Utf8ToWString(text), L"") << text;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << text;

        EXPECT_THROW(Utf8CStringToWString(text), std::range_error) << text;

        testing::internal::CaptureStderr();
        EXPECT_EQ(Utf8ToNativeString(text), "") << text;
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(NativeStringToUtf8(text), "") << text;
        EXPECT_TRUE(StringToPath(text).empty()) << text;

        const boost::filesystem::path raw(text);
        EXPECT_EQ(PathToString(raw), "") << text;
        testing::internal::CaptureStderr();
        EXPECT_EQ(PathToUtf8(raw), "") << text;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << text;
    }
    EXPECT_EQ(Utf8CStringToWString(nullptr), L"");
}

TEST(StringConversion, CharacterTheLocaleCannotRepresentGivesEmptyText)
{
    CharacterLocaleGuard ascii("C");
    EXPECT_EQ(PathToString(std::wstring(L"caf\u00E9")), "");
    EXPECT_EQ(PathToString(std::wstring(L"cafe")), "cafe");
    EXPECT_TRUE(StringToPath("caf" + s_eAcuteUtf8).empty());
    EXPECT_EQ(StringToPath("cafe").native(), "cafe");
}

TEST(StringConversion, ZipNamesRecodeBetweenCodePage437AndLatin1)
{
    EXPECT_EQ(Latin1ToCp437String("caf\xE9.txt"), "caf\x82.txt");
    EXPECT_EQ(Cp437ToLatin1String("caf\x82.txt"), "caf\xE9.txt");
    EXPECT_EQ(Latin1ToCp437String("\xB6\xA7"), "\x14\x15");
    EXPECT_EQ(Cp437ToLatin1String("\x14\x15"), "\xB6\xA7");

    // Bytes without a counterpart, ASCII among them, pass both ways unchanged.
    std::string kept;
    for (int b = 0x01; b < 0x80; ++b)
        if (b != 0x14 && b != 0x15)
            kept.push_back(static_cast<char>(b));
    kept += "\xC0";
    EXPECT_EQ(Latin1ToCp437String(kept), kept);
    EXPECT_EQ(Cp437ToLatin1String(kept), kept);

    const std::string withZero("a\0\x82", 3);
    EXPECT_EQ(Cp437ToLatin1String(withZero), std::string("a\0\xE9", 3));
}
