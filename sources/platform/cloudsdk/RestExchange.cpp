#include "platform/cloudsdk/RestExchange.h"

#include "misc/SHA256.h"
#include "online/CurlInstance.h"
#include "platform/cloudsdk/CloudSdk.h"
#include "platform/cloudsdk/S3Xml.h"
#include "tqframework/logging/Logging.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace CloudSdk
{
namespace
{
struct Exchange
{
    const RestRequest* request = nullptr;
    CURL* curl = nullptr;
    size_t sent = 0;
    RestAnswer answer;
    bool tooLarge = false;
    bool sinkRefused = false;
};

bool IsSuccessStatus(long status)
{
    return status >= 200 && status < 300;
}

size_t ReadBody(char* buffer, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const std::string& body = exchange->request->body;
    const size_t room = size * count;
    const size_t n = std::min(room, body.size() - exchange->sent);
    std::memcpy(buffer, body.data() + exchange->sent, n);
    exchange->sent += n;
    return n;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(exchange->curl, CURLINFO_RESPONSE_CODE, &status);
    // Only a successful answer's body goes to the sink: an error's XML is read here.
    if (exchange->request->sink && IsSuccessStatus(status))
    {
        if (!exchange->request->sink(data, n))
        {
            exchange->sinkRefused = true;
            return 0;
        }
        return n;
    }
    if (exchange->answer.body.size() + n > kMaxAnswerBytes)
    {
        exchange->tooLarge = true;
        return 0;
    }
    exchange->answer.body.append(data, n);
    return n;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const size_t n = size * count;
    const std::string line(data, n);
    const size_t colon = line.find(':');
    if (colon != std::string::npos && exchange->answer.headers.size() < 256)
    {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string value = line.substr(colon + 1);
        const size_t first = value.find_first_not_of(" \t");
        const size_t last = value.find_last_not_of(" \t\r\n");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        exchange->answer.headers[name] = value;
    }
    return n;
}

int Progress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    auto* exchange = static_cast<Exchange*>(user);
    const RestRequest& request = *exchange->request;
    if (request.cancel && request.cancel->load())
        return 1;
    if (request.progress)
    {
        if (request.sink)
            request.progress(static_cast<uint64_t>(downNow), static_cast<uint64_t>(downTotal));
        else if (!request.body.empty())
            request.progress(static_cast<uint64_t>(upNow), static_cast<uint64_t>(upTotal));
    }
    return 0;
}

// Header fields are single lines: a value with a line break would add fields of its own.
bool IsSafeHeaderValue(const std::string& value)
{
    return value.find_first_of("\r\n") == std::string::npos;
}

// The session token travels in a header: only this machine is reached without TLS.
bool IsAllowedEndpoint(const std::string& endpoint)
{
    if (endpoint.rfind("https://", 0) == 0)
        return endpoint.size() > 8;
    for (const char* local : {"http://127.0.0.1", "http://localhost", "http://[::1]"})
    {
        const std::string prefix = local;
        if (endpoint.rfind(prefix, 0) == 0 &&
            (endpoint.size() == prefix.size() || endpoint[prefix.size()] == ':' || endpoint[prefix.size()] == '/'))
            return true;
    }
    return false;
}

CloudError ErrorOf(const char* name, const std::string& message, int status = 0)
{
    return CloudError{name, message, status};
}
} // namespace

std::string UriEncode(const std::string& text, bool keepSlash)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/'))
        {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string CanonicalQuery(const std::vector<std::pair<std::string, std::string>>& query)
{
    std::vector<std::pair<std::string, std::string>> encoded;
    for (const auto& [name, value] : query)
        encoded.emplace_back(UriEncode(name, false), UriEncode(value, false));
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto& [name, value] : encoded)
    {
        if (!out.empty())
            out += '&';
        out += name + "=" + value;
    }
    return out;
}

Outcome<RestAnswer> PerformRest(const ClientConfiguration& config, const Credentials& credentials,
                                const RestRequest& request)
{
    const bool objectStore = request.service == "s3";
    if (!IsAllowedEndpoint(config.endpoint))
        return ErrorOf(kInvalidRequest, "The cloud service's address \"" + config.endpoint +
                                            "\" is not https:// (plain http:// is for this machine only)");
    if (objectStore && request.bucket.empty())
        return ErrorOf(kInvalidRequest, "No bucket given");
    if (!objectStore && (!request.bucket.empty() || !request.key.empty()))
        return ErrorOf(kInvalidRequest, "Only the object store addresses buckets");
    if (request.service.empty() || request.service.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") !=
                                       std::string::npos)
        return ErrorOf(kInvalidRequest, "The service \"" + request.service + "\" cannot be signed for");
    if (config.region.empty() || config.region.find(':') != std::string::npos)
        return ErrorOf(kInvalidRequest, "The region \"" + config.region + "\" cannot be signed for");
    if (credentials.accessKeyId.find(':') != std::string::npos || !IsSafeHeaderValue(credentials.sessionToken))
        return ErrorOf(kInvalidRequest, "The credentials cannot be used for signing");
    for (const auto& header : request.headers)
        if (!IsSafeHeaderValue(header.first) || !IsSafeHeaderValue(header.second))
            return ErrorOf(kInvalidRequest, "A header field holds a line break");

    std::string url = config.endpoint;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (objectStore)
    {
        url += "/" + UriEncode(request.bucket, false);
        if (!request.key.empty())
            url += "/" + UriEncode(request.key, true);
    }
    else
        url += "/";
    // The signature covers the query exactly as sent, so it is sent in canonical form.
    const std::string query = CanonicalQuery(request.query);
    if (!query.empty())
        url += "?" + query;

    const WebUtils::CurlInstance library;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return ErrorOf(kNetworkError, "Could not create a transfer");

    Exchange exchange;
    exchange.request = &request;
    exchange.curl = curl.get();

    curl_slist* headers = nullptr;
    auto addHeader = [&headers](const std::string& line) { headers = curl_slist_append(headers, line.c_str()); };
    addHeader("x-amz-content-sha256: " + sha256(request.body));
    if (!credentials.sessionToken.empty())
        addHeader("x-amz-security-token: " + credentials.sessionToken);
    for (const auto& [name, value] : request.headers)
        addHeader(name + ": " + value);
    // No form content type on a POST. Every header given here is signed, so none is
    // given that is not sent.
    if (request.method == "POST")
    {
        bool hasType = false;
        for (const auto& header : request.headers)
            hasType = hasType || header.first == "Content-Type";
        if (!hasType)
            addHeader("Content-Type: application/xml");
    }
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);

    const std::string provider = "aws:amz:" + config.region + ":" + request.service;
    const std::string userPassword = credentials.accessKeyId + ":" + credentials.secretKey;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_AWS_SIGV4, provider.c_str());
    curl_easy_setopt(handle, CURLOPT_USERPWD, userPassword.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, config.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, config.stallTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    if (request.method == "PUT")
    {
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadBody);
        curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    else if (request.method == "POST")
    {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    else if (request.method == "DELETE")
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
    else if (request.method != "GET")
        return ErrorOf(kInvalidRequest, "Unsupported method " + request.method);

    if (GetLogLevel() >= 5)
        LogMessage(LogInfo, "aws_sdk_ %s %s", request.method.c_str(), url.c_str());
    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    exchange.answer.status = static_cast<int>(status);

    if (request.cancel && request.cancel->load())
        return ErrorOf(kCancelled, "The transfer was cancelled", exchange.answer.status);
    if (exchange.tooLarge)
        return ErrorOf(kAnswerTooLarge, "The object store's answer exceeds " + std::to_string(kMaxAnswerBytes) +
                                            " bytes", exchange.answer.status);
    if (exchange.sinkRefused)
        return ErrorOf(kLocalFileError, "The downloaded data could not be written", exchange.answer.status);
    if (result != CURLE_OK)
        return ErrorOf(kNetworkError, curl_easy_strerror(result), exchange.answer.status);
    if (!IsSuccessStatus(status))
    {
        CloudError error = request.errorReader ? request.errorReader(exchange.answer.body)
                                               : ParseErrorAnswer(exchange.answer.body);
        error.httpStatus = exchange.answer.status;
        if (error.exceptionName.empty())
            error.exceptionName = kMalformedAnswer;
        if (error.message.empty())
            error.message = "The cloud service answered HTTP " + std::to_string(status);
        return error;
    }
    return std::move(exchange.answer);
}
} // namespace CloudSdk
