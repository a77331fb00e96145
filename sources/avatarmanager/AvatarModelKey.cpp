#include "avatarmanager/AvatarModelKey.h"

#include <cctype>

std::string AvatarModelKey(const std::string& address, unsigned version)
{
    const size_t separator = address.find_last_of("/\\");
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = address.find_last_of('.');
    std::string stem = dot != std::string::npos && dot >= start ? address.substr(start, dot + 1 - start)
                                                                : address.substr(start);
    // A NUL would end the name early on its way to the file system.
    for (char& c : stem)
        if (c == '\0')
            c = '_';
    return stem + std::to_string(version) + ".glb";
}

bool IsFetchableAvatarAddress(const std::string& address)
{
    const size_t colon = address.find("://");
    if (colon == std::string::npos)
        return false;
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && address.size() > colon + 3;
}
