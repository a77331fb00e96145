#pragma once

#include <string>

namespace Json
{
class Value;
}

// Blocking requests to a BossDB service through the process-wide HTTP service: the
// caller's thread waits until a worker has run the request (or the request was
// withdrawn), so no completion callback ever waits for another request.
namespace BossDBFetch
{
// The outcome of one request, read on the caller's thread.
struct Answer
{
    // The request completed with a status below 400.
    bool done = false;
    // The service's error code: the "code" field of a JSON error body, else the HTTP
    // status (0 when no answer arrived).
    int errorCode = 0;
    // The text a failed request is logged with.
    std::string failure;
    std::string body;
};

// GET with "Authorization: Token <token>" and, when accept is not empty, "Accept".
Answer Get(const std::string& url, const std::string& token, const std::string& accept);

// GET of a JSON document: true when the request succeeded, with the body parsed when
// its content type says JSON (null otherwise); on failure the warning text is logged
// and the value is null.
bool GetJson(const std::string& url, const std::string& token, Json::Value& value);
} // namespace BossDBFetch
