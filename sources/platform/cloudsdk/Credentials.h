#pragma once

#include <string>

namespace CloudSdk
{
// One set of cloud credentials; the session token is empty for long-lived keys.
struct Credentials
{
    std::string accessKeyId;
    std::string secretKey;
    std::string sessionToken;

    bool IsEmpty() const { return accessKeyId.empty() && secretKey.empty(); }
};

// The user id a role id names: its last ":"-separated piece, the whole text when it
// has no ":".
inline std::string UserIdFromRoleId(const std::string& roleId)
{
    const size_t colon = roleId.rfind(':');
    return colon == std::string::npos ? roleId : roleId.substr(colon + 1);
}
} // namespace CloudSdk
