#include "online/UrlConnection.h"

#include "online/HeaderLine.h"
#include "online/TransferState.h"
#include "online/UrlResponse.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqtexture/Clock.h"

#include <curl/curl.h>

#include <cctype>
#include <cmath>
#include <string>

namespace WebUtils
{
namespace
{
constexpr const char* kFetchedSchemes = "http,https";
// The longest scheme a refusal names; longer ones are cut.
constexpr size_t kMaxLoggedScheme = 16;

// The scheme of an address (what stands before its first ':'), reduced to the
// characters a scheme may hold, for a log line that must not carry the address.
std::string SchemeOf(const char* address)
{
    std::string scheme;
    for (const char* c = address; c && *c && *c != ':' && scheme.size() < kMaxLoggedScheme; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (std::isalnum(byte) || byte == '+' || byte == '-' || byte == '.')
            scheme += static_cast<char>(std::tolower(byte));
        else
            scheme += '?';
    }
    return scheme;
}

// libcurl's hooks, in the signatures it calls them with.
size_t CurlWrite(char* data, size_t size, size_t count, void* userData)
{
    return UrlConnection::WriteCallback(data, size, count, userData);
}

size_t CurlHeader(char* data, size_t size, size_t count, void* userData)
{
    return UrlConnection::HeaderCallback(data, size, count, userData);
}

int CurlProgress(void* userData, curl_off_t expected, curl_off_t received, curl_off_t uploadExpected,
                 curl_off_t uploaded)
{
    return UrlConnection::ProgressCallback(userData, expected, received, uploadExpected, uploaded);
}
} // namespace

UrlConnection::ErrorType UrlConnection::ErrorTypeForCurlResult(int curlResult, ErrorType unchanged)
{
    switch (curlResult)
    {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ErrorType::UNSUPPORTED_PROTOCOL;
    case CURLE_URL_MALFORMAT:
        return ErrorType::URL_MALFORMAT;
    case CURLE_TOO_MANY_REDIRECTS:
        return ErrorType::TOO_MANY_REDIRECTS;
    case CURLE_COULDNT_RESOLVE_HOST:
        return ErrorType::COULDNT_RESOLVE_HOST;
    case CURLE_COULDNT_CONNECT:
        return ErrorType::COULDNT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ErrorType::TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
        return ErrorType::SSL_CONNECT_ERROR;
    case CURLE_ABORTED_BY_CALLBACK:
        return ErrorType::CONNECTION_CANCELLED;
    default:
        return unchanged;
    }
}

UrlConnection::UrlConnection(const ConnectionSettings& settings) : m_handle(curl_easy_init()), m_settings(settings)
{
    // Verbose output would print the request's header lines, tokens among them.
    if (m_handle)
        curl_easy_setopt(m_handle, CURLOPT_VERBOSE, 0L);
}

UrlConnection::~UrlConnection()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

void UrlConnection::MarkFailed(UrlRequest& request, UrlResponse& response)
{
    request.SetState(UrlRequest::StateFailed);
    response.SetState(UrlRequest::StateFailed);
}

void UrlConnection::Detach()
{
    m_request.reset();
    m_response.reset();
}

bool UrlConnection::AttachRequest(UrlRequest request, UrlResponsePtr response)
{
    if (!response)
    {
        LogMessage(LogWarning, "Cannot run request without a response");
        ZVLOG_LOCATION();
        request.SetState(UrlRequest::StateFailed);
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_state == State::RUNNING)
    {
        LogMessage(LogWarning, "Cannot run request, as connection still running");
        ZVLOG_LOCATION();
        MarkFailed(request, *response);
        return false;
    }

    m_request = request;
    m_response = response;
    m_transfer = std::make_unique<TransferState>(request);

    request.AddHeader("User-Agent", m_settings.m_userAgent);
    if (!m_handle || !request.ApplyToCurl(m_handle))
    {
        LogMessage(LogWarning, "failed to run request");
        ZVLOG_LOCATION();
        m_state = State::ERROR;
        MarkFailed(request, *response);
        Detach();
        return false;
    }

    m_transfer->Reset();
    m_transfer->body = response->GetBody();
    m_transfer->inactivityLimit = static_cast<uint64_t>(m_settings.m_timeout) * 1000;

    CURL* curl = m_handle;
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, m_transfer.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
    if (m_settings.m_doRedirect)
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // Addresses come from peers, catalogues and servers: only the web is asked, also
    // where a redirect leads, never a local file or another kind of service.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kFetchedSchemes);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kFetchedSchemes);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, m_transfer.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CurlHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, m_transfer.get());
    const CURLcode verifyPeer = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    ZVASSERT(verifyPeer == CURLE_OK, "Curl peer verification failed.");
    const CURLcode verifyHost = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    ZVASSERT(verifyHost == CURLE_OK, "Curl host verification failed.");
    if (m_settings.m_enableCompression)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_settings.m_connectTimeout));

    request.SetState(UrlRequest::StateRunning);
    response->SetState(UrlRequest::StateRunning);
    m_state = State::RUNNING;
    return true;
}

void UrlConnection::RunRequest()
{
    {
        // Without an attached request the handle may still point at the body and
        // header lines of one that is gone.
        std::lock_guard lock(m_mutex);
        if (!m_request)
        {
            LogMessage(LogWarning, "Cannot run a connection without an attached request");
            ZVLOG_LOCATION();
            return;
        }
    }
    const CURLcode result = curl_easy_perform(m_handle);

    std::lock_guard lock(m_mutex);
    if (!m_request || !m_response)
        return;
    UrlRequest& request = *m_request;
    UrlResponse& response = *m_response;
    if (result != CURLE_OK)
    {
        MarkFailed(request, response);
        LogMessage(request.IsQuietFailure() ? LogInfo : LogWarning, "Request ended with error : [%d] %s",
                   static_cast<int>(result),
                   curl_easy_strerror(result));
        m_lastError = ErrorTypeForCurlResult(result, m_lastError);
        m_state = State::ERROR;
        if (result == CURLE_UNSUPPORTED_PROTOCOL)
        {
            // The address refused, the request's own or one a redirect led to.
            char* refused = nullptr;
            curl_easy_getinfo(m_handle, CURLINFO_EFFECTIVE_URL, &refused);
            LogMessage(LogWarning, "The address scheme \"%s\" is refused: only http and https addresses are fetched",
                       SchemeOf(refused).c_str());
        }
        // A size probe ends itself once the length is known; its status tells whether
        // that length was the data's or an error page's. The response stays failed.
        if (m_transfer->sizeReported.load())
        {
            long code = 0;
            curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
            response.SetResponseCode(static_cast<int>(code));
        }
    }
    else
    {
        long code = 0;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
        response.SetResponseCode(static_cast<int>(code));
        std::string name;
        std::string value;
        for (const std::string& line : m_transfer->headerLines)
            if (ParseHeaderField(line, name, value))
                response.AddHeader(name, value);
        if (code < 400)
        {
            request.SetState(UrlRequest::StateDone);
            response.SetState(UrlRequest::StateDone);
        }
        else
        {
            MarkFailed(request, response);
            LogMessage(LogWarning, "Server returned error: [%ld]", code);
            for (const std::string& line : m_transfer->headerLines)
                LogMessage(LogInfo, "%s", line.c_str());
        }
        m_state = State::IDLE;
    }
    Detach();
}

bool UrlConnection::CancelRequest()
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::RUNNING)
        return false;
    m_transfer->cancelled.store(true);
    if (m_request)
        m_request->SetState(UrlRequest::StateFailed);
    m_state = State::ERROR;
    return true;
}

UrlConnection::State UrlConnection::GetState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

UrlConnection::ErrorType UrlConnection::GetLastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

UrlResponsePtr UrlConnection::GetResponse() const
{
    std::lock_guard lock(m_mutex);
    return m_response;
}

uint64_t UrlConnection::GetReceivedDataSize() const
{
    std::lock_guard lock(m_mutex);
    return m_transfer ? m_transfer->received.load() : 0;
}

int UrlConnection::GetProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_transfer ? m_transfer->percent.load() : 0;
}

bool UrlConnection::HasUrlRequestAttached(const UrlRequest& request) const
{
    std::lock_guard lock(m_mutex);
    return m_request && *m_request == request;
}

size_t UrlConnection::WriteCallback(char* data, size_t size, size_t count, void* userData)
{
    TransferState& transfer = *static_cast<TransferState*>(userData);
    transfer.lastActivity = TQ::GetTimeMilliseconds();
    if (transfer.cancelled.load() || !transfer.body.GetFile() || !transfer.body.Valid())
        return 0;
    const size_t bytes = size * count;
    // An answer longer than the request accepts ends the transfer as failed.
    const uint64_t limit = transfer.request.GetMaxBodyBytes();
    if (limit != 0 && (bytes > limit || transfer.received.load() > limit - bytes))
        return 0;
    if (!transfer.body.Write(data, bytes))
        return 0;
    transfer.received.fetch_add(bytes);
    return bytes;
}

size_t UrlConnection::HeaderCallback(char* data, size_t size, size_t count, void* userData)
{
    TransferState& transfer = *static_cast<TransferState*>(userData);
    transfer.lastActivity = TQ::GetTimeMilliseconds();
    if (transfer.cancelled.load())
        return 0;
    const size_t bytes = size * count;
    const std::string_view line = TrimHeaderLine(std::string_view(data, bytes));
    // After a redirect or an interim answer only the final response's lines stay.
    if (line.starts_with("HTTP"))
        transfer.headerLines.clear();
    transfer.headerLines.emplace_back(line);
    return bytes;
}

int UrlConnection::ProgressCallback(void* userData, int64_t expected, int64_t received, int64_t, int64_t)
{
    TransferState& transfer = *static_cast<TransferState*>(userData);
    if (transfer.cancelled.load())
        return 1;

    const int percent =
        expected > 0 ? static_cast<int>(std::lround(static_cast<double>(received) * 100.0 / static_cast<double>(expected)))
                     : 0;
    transfer.percent.store(percent);
    transfer.request.CallOnProgress(percent);

    // A size probe stops as soon as the server has announced the body's length.
    if (expected > 0 && transfer.request.CallOnSize(static_cast<double>(expected)))
    {
        transfer.sizeReported.store(true);
        return 1;
    }

    if (transfer.inactivityLimit != 0 && TQ::GetTimeMilliseconds() - transfer.lastActivity > transfer.inactivityLimit)
        return 1;
    return 0;
}
} // namespace WebUtils
