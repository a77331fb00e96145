#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

// Text crosses three encodings: paths, wide strings, native narrow strings (the
// C library's current multibyte encoding, UTF-8 here) and UTF-8 from files, the
// network and the host. Native conversions report failure only by an empty
// result; the caller's next step fails with its own message.

// Native text -> path; empty when the text is not valid native text.
boost::filesystem::path StringToPath(const std::string& text);
// Path -> native text; empty when the path holds text the locale cannot represent.
std::string PathToString(const boost::filesystem::path& path);
// Wide text -> native text; empty when a character has no native form.
std::string PathToString(const std::wstring& text);
std::string PathToString(const wchar_t* text);

// Native text -> UTF-8, through wide text; empty on failure.
std::string NativeStringToUtf8(const std::string& text);
// UTF-8 -> native text, through Utf8ToWString; empty on failure.
std::string Utf8ToNativeString(const std::string& text);

// Path -> UTF-8. On failure writes the error to the standard error stream and
// returns the empty text.
std::string PathToUtf8(const boost::filesystem::path& path);
// UTF-8 -> wide text. On malformed UTF-8 writes the converter's error to the
// standard error stream and returns the empty text.
std::wstring Utf8ToWString(const std::string& text);
// UTF-8 -> wide text for callers that handle the error themselves: malformed
// UTF-8 throws std::range_error. A null pointer gives the empty text.
std::wstring Utf8CStringToWString(const char* text);

// ZIP member names: byte-wise recoding between code page 437 and Latin-1.
// Bytes without a counterpart are kept.
std::string Cp437ToLatin1String(const std::string& text);
std::string Latin1ToCp437String(const std::string& text);
