#pragma once

#include <string>
#include <string_view>

// A backend address from its parts, each followed by "/": base, "serverApp",
// "reportUsage" gives "base/serverApp/reportUsage/". No part is trimmed or encoded.
template <typename... Parts>
std::string JoinUrlPath(const Parts&... parts)
{
    std::string address;
    ((address += std::string_view(parts), address += '/'), ...);
    return address;
}
