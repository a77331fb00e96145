#include "platform/username/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace Platform
{
namespace
{
constexpr size_t kMaxNameLength = 256;
}

std::string GetUserName()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    size_t bufferSize = suggested > 0 ? static_cast<size_t>(suggested) : 16384;
    std::vector<char> buffer(bufferSize);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_name)
        return {};
    std::string name(result->pw_name);
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
    return name;
}
} // namespace Platform
