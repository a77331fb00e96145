#pragma once

#include <string>

namespace CloudSdk
{
// Where and how a client talks to the object store.
struct ClientConfiguration
{
    // The region the requests are signed for.
    std::string region = "us-east-1";
    // The store's address, "https://host[:port]"; buckets are addressed by path under it.
    // Plain "http://" is accepted only for this machine (127.0.0.1, localhost, [::1]).
    std::string endpoint;
    long connectTimeoutMs = 10000;
    // An exchange that moves less than one byte a second for this long is given up.
    long stallTimeoutSeconds = 60;
};
} // namespace CloudSdk
