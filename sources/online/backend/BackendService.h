#pragma once

#include <functional>
#include <initializer_list>
#include <string>

namespace Json
{
class Value;
}

namespace WebUtils
{
class UrlRequest;
class UrlResponse;
} // namespace WebUtils

// What every client of the maker's backend shares: where the server application and
// the two public catalogues live, how a server-application address is built, how a
// reply is judged, and the blocking exchange the clients run their requests in. JSON
// replies are read with WebUtils::UrlResponse::GetJson, which looks at the content type.
namespace Backend
{
// Settings: the server application's base address (no trailing slash) and the
// catalogues of presentations and of project views (each ending with a slash).
constexpr const char* kServerAppAddressSetting = "serverAppAddress";
constexpr const char* kPresentationCatalogueSetting = "presentationCatalogueAddress";
constexpr const char* kViewCatalogueSetting = "viewCatalogueAddress";

std::string PresentationCatalogueAddress();
std::string ViewCatalogueAddress();

// A part that came from outside as one path segment: percent-encoded, "." and ".."
// included.
std::string EncodePathPart(const std::string& part);

// "<server application>/serverApp/<part>/<part>/": every part is percent-encoded (a
// part "." or ".." too), so a part that came from outside stays one path segment.
std::string ServerAppUrl(std::initializer_list<std::string> parts);

// The document on one line, followed by a line feed.
std::string CompactJson(const Json::Value& document);

// An answer with exactly the status 200.
bool IsStatusOk(const WebUtils::UrlResponse& response);
// A request the HTTP layer completed with a status below 400.
bool IsCompleted(const WebUtils::UrlResponse& response);

// Queues the request and blocks the calling thread, looking again every 10 ms, until
// an HTTP worker has handed the response to 'read' or the service has withdrawn the
// request unrun; false in the second case. 'read' runs on the worker, at most once;
// anything it throws is logged and dropped.
bool Exchange(WebUtils::UrlRequest request, const std::function<void(const WebUtils::UrlResponse&)>& read);
} // namespace Backend
