#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace WebUtils
{
class UrlResponse;
using UrlResponsePtr = std::shared_ptr<UrlResponse>;

// A shared handle on one HTTP request record: every copy sees the same record, so
// the caller, the service queue and the connection that runs it agree on its state.
// The setters are refused while the request runs.
class UrlRequest
{
public:
    enum Method : int
    {
        MethodNone = 0,
        MethodGet = 1,
        MethodPost = 2,
        MethodDelete = 3,
    };

    enum State : int
    {
        StateFailed = 0,
        StateReady = 1,
        StateRunning = 2,
        StateDone = 3,
    };

    using FinishedCallback = std::function<void(UrlResponsePtr)>;
    using ProgressCallback = std::function<void(int)>;
    using SizeCallback = std::function<void(double)>;
    using WithdrawnCallback = std::function<void()>;

    // A new, empty record.
    UrlRequest();

    void SetUrl(const std::string& url);
    void SetMethod(int method);
    void SetData(const std::string& data);
    // Appends "name=value" to the data text, after "&" when it is not empty; nothing is escaped.
    void AddParameter(const std::string& name, const std::string& value);
    void ClearData();
    // Appends the header line "name: value"; a repeated name adds another line.
    void AddHeader(const std::string& name, const std::string& value);
    void ClearHeaders();

    // Callers set the callbacks before the request is queued.
    void SetOnFinished(FinishedCallback callback);
    void SetOnProgress(ProgressCallback callback);
    // Turns the request into a size probe: the transfer stops once the length is announced.
    void SetOnSize(SizeCallback callback);
    // Told when the request is withdrawn from the queue unrun (the finished callback
    // never runs then), so that a caller waiting for an answer stops waiting.
    void SetOnWithdrawn(WithdrawnCallback callback);
    // A request whose failure is expected now and then (a background check that an
    // offline machine cannot make) logs it as information, not as a warning.
    void SetQuietFailure(bool quiet);
    bool IsQuietFailure() const;
    // The most body bytes the transfer accepts; a longer answer fails. 0: no limit.
    void SetMaxBodyBytes(uint64_t bytes);
    uint64_t GetMaxBodyBytes() const;

    void SetState(int state);
    int GetState() const;

    void CallOnFinished(UrlResponsePtr response) const;
    void CallOnProgress(int percent) const;
    // False when no size callback is set.
    bool CallOnSize(double total) const;
    void CallOnWithdrawn() const;

    // Writes address, method, body and header lines into a libcurl easy handle;
    // false, with a warning, unless the request is ready.
    bool ApplyToCurl(void* easyHandle);

    // True when both handles share one record.
    bool operator==(const UrlRequest& other) const { return m_record == other.m_record; }

private:
    struct Record;
    std::shared_ptr<Record> m_record;
};

using UrlRequestPtr = std::shared_ptr<UrlRequest>;
} // namespace WebUtils
