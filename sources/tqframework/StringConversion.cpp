#include "tqframework/StringConversion.h"

#include "platform/locale/NativeLocale.h"
#include "sharedconstants/CodePageMaps.h"

#include <codecvt>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <vector>

namespace
{
constexpr size_t ConversionError = static_cast<size_t>(-1);

// The standard UTF-8 converter for wide characters. It is deprecated but has no
// standard replacement; its errors are std::range_error.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::wstring Utf8BytesToWide(const std::string& text)
{
    std::wstring_convert<std::codecvt_utf8<wchar_t>> converter;
    std::wstring wide = converter.from_bytes(text);
    // The converter stops silently before a sequence cut short at the end.
    if (converter.converted() != text.size())
        throw std::range_error("wstring_convert::from_bytes: incomplete UTF-8 sequence at the end");
    return wide;
}

std::string WideToUtf8Bytes(const std::wstring& text)
{
    std::wstring_convert<std::codecvt_utf8<wchar_t>> converter;
    return converter.to_bytes(text);
}
#pragma GCC diagnostic pop

// One zero-free run of native text: measure, then convert, each with a fresh state.
bool AppendNativeRunAsWide(const char* run, std::wstring& out)
{
    std::mbstate_t state{};
    const char* source = run;
    const size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
    if (length == ConversionError)
        return false;

    std::vector<wchar_t> buffer(length + 1);
    state = std::mbstate_t{};
    source = run;
    if (std::mbsrtowcs(buffer.data(), &source, buffer.size(), &state) == ConversionError)
        return false;
    out.append(buffer.data(), length);
    return true;
}

bool AppendWideRunAsNative(const wchar_t* run, std::string& out)
{
    std::mbstate_t state{};
    const wchar_t* source = run;
    const size_t length = std::wcsrtombs(nullptr, &source, 0, &state);
    if (length == ConversionError)
        return false;

    std::vector<char> buffer(length + 1);
    state = std::mbstate_t{};
    source = run;
    if (std::wcsrtombs(buffer.data(), &source, buffer.size(), &state) == ConversionError)
        return false;
    out.append(buffer.data(), length);
    return true;
}

// The C conversions stop at a zero character, so text holding zeros is converted
// run by run with the zeros carried over; nothing after a zero is lost.
bool NativeToWide(const std::string& text, std::wstring& out)
{
    TQ::Platform::EnsureUtf8CharacterLocale();
    out.clear();
    size_t position = 0;
    for (;;)
    {
        const char* run = text.c_str() + position;
        if (!AppendNativeRunAsWide(run, out))
        {
            out.clear();
            return false;
        }
        position += std::strlen(run);
        if (position >= text.size())
            return true;
        out.push_back(L'\0');
        ++position;
    }
}

bool WideToNative(const std::wstring& text, std::string& out)
{
    TQ::Platform::EnsureUtf8CharacterLocale();
    out.clear();
    size_t position = 0;
    for (;;)
    {
        const wchar_t* run = text.c_str() + position;
        if (!AppendWideRunAsNative(run, out))
        {
            out.clear();
            return false;
        }
        position += std::wcslen(run);
        if (position >= text.size())
            return true;
        out.push_back('\0');
        ++position;
    }
}

std::string Recode(const std::string& text, const std::map<uint8_t, uint8_t>& map)
{
    std::string result = text;
    for (char& c : result)
    {
        const auto found = map.find(static_cast<uint8_t>(c));
        if (found != map.end())
            c = static_cast<char>(found->second);
    }
    return result;
}
} // namespace

boost::filesystem::path StringToPath(const std::string& text)
{
    // A path holds native narrow text on this platform: once the text is known to
    // be valid native text it is the path's text as it stands.
    std::wstring wide;
    if (!NativeToWide(text, wide))
        return {};
    return boost::filesystem::path(text);
}

std::string PathToString(const boost::filesystem::path& path)
{
    std::wstring wide;
    if (!NativeToWide(path.native(), wide))
        return {};
    return path.native();
}

std::string PathToString(const std::wstring& text)
{
    std::string native;
    WideToNative(text, native);
    return native;
}

std::string PathToString(const wchar_t* text)
{
    return PathToString(text != nullptr ? std::wstring(text) : std::wstring());
}

std::string NativeStringToUtf8(const std::string& text)
{
    std::wstring wide;
    if (!NativeToWide(text, wide))
        return {};
    try
    {
        return WideToUtf8Bytes(wide);
    }
    catch (const std::range_error&)
    {
        return {};
    }
}

std::string Utf8ToNativeString(const std::string& text)
{
    const std::wstring wide = Utf8ToWString(text);
    std::string native;
    WideToNative(wide, native);
    return native;
}

std::string PathToUtf8(const boost::filesystem::path& path)
{
    std::wstring wide;
    if (!NativeToWide(path.native(), wide))
    {
        std::cerr << "PathToUtf8: the path is not valid native text" << std::endl;
        return {};
    }
    try
    {
        return WideToUtf8Bytes(wide);
    }
    catch (const std::range_error& error)
    {
        std::cerr << error.what() << std::endl;
        return {};
    }
}

std::wstring Utf8ToWString(const std::string& text)
{
    try
    {
        return Utf8BytesToWide(text);
    }
    catch (const std::range_error& error)
    {
        std::cerr << error.what() << std::endl;
        return {};
    }
}

std::wstring Utf8CStringToWString(const char* text)
{
    if (text == nullptr)
        return {};
    return Utf8BytesToWide(text);
}

std::string Cp437ToLatin1String(const std::string& text)
{
    return Recode(text, Cp437ToLatin1);
}

std::string Latin1ToCp437String(const std::string& text)
{
    return Recode(text, Latin1ToCp437);
}
