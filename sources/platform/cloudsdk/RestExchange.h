#pragma once

#include "platform/cloudsdk/ClientConfiguration.h"
#include "platform/cloudsdk/Credentials.h"
#include "platform/cloudsdk/Outcome.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace CloudSdk
{
// One request to a service of the cloud provider: the object store's REST interface
// (buckets and keys by path), or a service that takes its calls at its address's root.
struct RestRequest
{
    // The service the request is signed for; only "s3" addresses a bucket and key.
    std::string service = "s3";
    std::string method = "GET";
    std::string bucket;
    // Empty for a request on the bucket itself.
    std::string key;
    // Names and values as they are; the exchange encodes and orders them.
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When set, the body of a successful answer goes here piece by piece instead of
    // into the answer; returning false ends the exchange as failed.
    std::function<bool(const char* data, size_t size)> sink;
    // Bytes sent (uploads) or received (downloads) so far, and the total when known.
    std::function<void(uint64_t done, uint64_t total)> progress;
    // Ends the exchange early when it becomes true.
    const std::atomic<bool>* cancel = nullptr;
    // Reads the error code and message of a failed answer's body; unset for the object
    // store's XML. It gives an empty message when the body is not the service's form.
    std::function<CloudError(const std::string& body)> errorReader;
};

struct RestAnswer
{
    int status = 0;
    std::string body;
    // Header fields of the answer, names in lower case.
    std::map<std::string, std::string> headers;
};

// The largest answer body held in memory; a longer one fails the request.
constexpr size_t kMaxAnswerBytes = size_t(16) << 20;

// Sends the request signed with the credentials (signature version 4 for the
// configuration's region and the request's service, with the session token and the
// payload's SHA-256), and gives the answer when its status is 2xx. Any other status
// gives the service's error code and message from the answer, a transfer failure the
// layer's own error.
Outcome<RestAnswer> PerformRest(const ClientConfiguration& config, const Credentials& credentials,
                                const RestRequest& request);

// Percent-encoding of the object store's canonical form: everything but letters,
// digits and "-._~" is encoded, "/" too unless keepSlash.
std::string UriEncode(const std::string& text, bool keepSlash);
// "name=value" pairs sorted by encoded name, joined by "&" (the canonical query).
std::string CanonicalQuery(const std::vector<std::pair<std::string, std::string>>& query);
} // namespace CloudSdk
