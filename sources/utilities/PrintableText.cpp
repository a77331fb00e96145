#include "utilities/PrintableText.h"

#include <cstddef>
#include <cstdio>

namespace
{
void AppendEscaped(std::string& out, unsigned char byte)
{
    char escaped[5];
    std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
    out += escaped;
}

// The length of the well-formed UTF-8 sequence of a character at or above U+00A0
// that starts at i; 0 when there is none.
size_t PrintableSequence(const std::string& text, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    size_t length = 0;
    unsigned int value = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07u;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((at(i + k) & 0xC0u) != 0x80u)
            return 0;
        value = (value << 6) | (at(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates, values past U+10FFFF and the C1 controls.
    const unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF || value < 0xA0)
        return 0;
    return length;
}
} // namespace

std::string PrintableText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
        {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        if (const size_t length = byte >= 0x80 ? PrintableSequence(text, i) : 0)
        {
            out.append(text, i, length);
            i += length;
            continue;
        }
        AppendEscaped(out, byte);
        ++i;
    }
    return out;
}
