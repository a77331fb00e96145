#include "misc/Base64.h"

#include <array>
#include <cstdint>

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& value : table)
        value = kNotInAlphabet;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = MakeDecodeTable();
} // namespace

std::string Base64Encode(const unsigned char* data, unsigned int length)
{
    std::string text;
    text.reserve((size_t(length) + 2) / 3 * 4);
    unsigned int i = 0;
    for (; length - i >= 3; i += 3)
    {
        const uint32_t group = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const unsigned int left = length - i;
    if (left > 0)
    {
        const uint32_t group = (uint32_t(data[i]) << 16) | (left == 2 ? uint32_t(data[i + 1]) << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string Base64Decode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (const char c : text)
    {
        const int8_t value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet)
            break;
        group = (group << 6) | uint32_t(value);
        if (++count == 4)
        {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8);
            bytes += static_cast<char>(group);
            group = 0;
            count = 0;
        }
    }
    if (count == 2)
        bytes += static_cast<char>(group >> 4);
    else if (count == 3)
    {
        bytes += static_cast<char>(group >> 10);
        bytes += static_cast<char>(group >> 2);
    }
    return bytes;
}
