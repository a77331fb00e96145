#pragma once

#include <cstdint>
#include <string>

namespace ZvTest
{
// The value's little-endian bytes, for writing file fixtures by hand.
inline std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

inline std::string Le64(uint64_t v)
{
    return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32));
}

// A serialised string: the 32-bit byte count, then the bytes.
inline std::string LeString(const std::string& text)
{
    return Le32(static_cast<uint32_t>(text.size())) + text;
}
} // namespace ZvTest
