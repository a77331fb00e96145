#include "projectfileio/metadata/UtcTimestamp.h"

#include <chrono>
#include <ctime>

namespace ProjectIO
{
std::string UtcTimestamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char text[64] = {};
    if (const std::tm* utc = std::gmtime(&now))
        std::strftime(text, sizeof(text), "%Y-%m-%dT%TZ", utc);
    return text;
}
} // namespace ProjectIO
