#pragma once

#include "online/ConnectionSettings.h"
#include "online/CurlInstance.h"
#include "online/UrlRequest.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace WebUtils
{
class UrlResponse;
using UrlResponsePtr = std::shared_ptr<UrlResponse>;
struct TransferState;

// One libcurl easy handle, reused for every request its worker runs. Attaching and
// cancelling may come from any thread; the transfer itself runs without the lock.
class UrlConnection
{
public:
    enum class State : int
    {
        ERROR = 0,
        IDLE = 1,
        RUNNING = 2,
    };

    enum class ErrorType : int
    {
        SUCCESS = 0,
        UNSUPPORTED_PROTOCOL = 1,
        URL_MALFORMAT = 2,
        TOO_MANY_REDIRECTS = 3,
        COULDNT_RESOLVE_HOST = 4,
        COULDNT_CONNECT = 5,
        TIMEOUT = 6,
        SSL_CONNECT_ERROR = 7,
        CONNECTION_CANCELLED = 8,
    };

    // The error a libcurl result records; results without one of their own give unchanged.
    static ErrorType ErrorTypeForCurlResult(int curlResult, ErrorType unchanged);

    explicit UrlConnection(const ConnectionSettings& settings = ConnectionSettings());
    ~UrlConnection();

    UrlConnection(const UrlConnection&) = delete;
    UrlConnection& operator=(const UrlConnection&) = delete;

    // Prepares the handle for the request; false (request and response failed) when
    // the connection still runs or the request is not ready.
    bool AttachRequest(UrlRequest request, UrlResponsePtr response);
    // Performs the attached transfer on the calling thread; only after a successful attach.
    void RunRequest();
    // Tells a running transfer to stop; false when nothing runs.
    bool CancelRequest();

    State GetState() const;
    ErrorType GetLastError() const;
    UrlResponsePtr GetResponse() const;
    // Body bytes and percent of the current or last transfer.
    uint64_t GetReceivedDataSize() const;
    int GetProgress() const;
    bool HasUrlRequestAttached(const UrlRequest& request) const;

    // The libcurl hooks; userData is the connection's transfer state.
    static size_t WriteCallback(char* data, size_t size, size_t count, void* userData);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* userData);
    static int ProgressCallback(void* userData, int64_t expected, int64_t received, int64_t, int64_t);

private:
    void MarkFailed(UrlRequest& request, UrlResponse& response);
    void Detach();

    // Keeps libcurl set up for as long as the handle lives.
    CurlInstance m_curl;
    mutable std::mutex m_mutex;
    State m_state = State::ERROR;
    std::optional<UrlRequest> m_request;
    UrlResponsePtr m_response;
    void* m_handle = nullptr;
    std::array<char, 256> m_errorBuffer{};
    std::unique_ptr<TransferState> m_transfer;
    ConnectionSettings m_settings;
    ErrorType m_lastError = ErrorType::SUCCESS;
};

using UrlConnectionPtr = std::shared_ptr<UrlConnection>;
} // namespace WebUtils
