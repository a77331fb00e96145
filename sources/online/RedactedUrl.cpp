#include "online/RedactedUrl.h"

namespace WebUtils
{
std::string RedactedUrl(const std::string& url)
{
    size_t hostStart = url.find("://");
    hostStart = hostStart == std::string::npos ? 0 : hostStart + 3;
    // User information before the host is a credential too.
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
    std::string shown = url.substr(0, hostStart);
    if (at != std::string::npos && at >= hostStart)
        hostStart = at + 1;
    if (hostEnd == std::string::npos)
        return shown + url.substr(hostStart);
    shown += url.substr(hostStart, hostEnd - hostStart);
    if (url[hostEnd] != '/')
        return shown + (hostEnd + 1 < url.size() ? "/..." : "");
    const size_t segmentEnd = url.find_first_of("/?#", hostEnd + 1);
    shown += url.substr(hostEnd, segmentEnd == std::string::npos ? std::string::npos : segmentEnd - hostEnd);
    if (segmentEnd != std::string::npos && segmentEnd + 1 < url.size())
        shown += "/...";
    else if (segmentEnd != std::string::npos)
        shown += url[segmentEnd];
    return shown;
}
} // namespace WebUtils
