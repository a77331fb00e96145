#include "utilities/Str2Ip.h"

#include <cstdlib>

uint32_t str2ip(std::string& text)
{
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        const size_t dot = text.find('.');
        const std::string part = text.substr(0, dot);
        const uint32_t byte = static_cast<uint32_t>(std::atoi(part.c_str())) & 0xFFu;
        result |= byte << (8 * (3 - i));
        if (dot != std::string::npos)
            text.erase(0, dot + 1);
    }
    return result;
}
