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
} // namespace CloudSdk
