#include "online/UrlEncode.h"

#include <string_view>

namespace WebUtils
{
bool UrlEncode(const std::string& input, std::string& output)
{
    static constexpr std::string_view kUnreserved = "$-_.+!*'(),";
    static constexpr char kHex[] = "0123456789ABCDEF";
    output.clear();
    output.reserve(input.size());
    for (const char byte : input)
    {
        const unsigned char value = static_cast<unsigned char>(byte);
        const bool plain = (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') ||
                           (value >= '0' && value <= '9') || kUnreserved.find(byte) != std::string_view::npos;
        if (plain)
        {
            output += byte;
            continue;
        }
        output += '%';
        output += kHex[value >> 4];
        output += kHex[value & 0x0F];
    }
    return true;
}
} // namespace WebUtils
