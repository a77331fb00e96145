#include "online/UrlRequest.h"

#include "online/RedactedUrl.h"
#include "tqframework/logging/Logging.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace WebUtils
{
struct UrlRequest::Record
{
    ~Record()
    {
        if (headers)
            curl_slist_free_all(headers);
    }

    std::string url;
    std::string data;
    int method = MethodNone;
    std::atomic<int> state{StateReady};
    curl_slist* headers = nullptr;
    std::mutex mutex;
    FinishedCallback onFinished;
    ProgressCallback onProgress;
    SizeCallback onSize;
    WithdrawnCallback onWithdrawn;
    std::atomic<bool> quietFailure{false};
    std::atomic<uint64_t> maxBodyBytes{0};
};

namespace
{
// A setter's refusal while the transfer reads the record.
bool RefuseWhileRunning(const std::atomic<int>& state, const char* what, const std::string& url)
{
    if (state.load() != UrlRequest::StateRunning)
        return false;
    LogMessage(LogWarning, "Cannot modify %s of a running request [%s]", what, RedactedUrl(url).c_str());
    ZVLOG_LOCATION();
    return true;
}
} // namespace

UrlRequest::UrlRequest() : m_record(std::make_shared<Record>())
{
}

void UrlRequest::SetUrl(const std::string& url)
{
    std::lock_guard lock(m_record->mutex);
    if (m_record->state.load() == StateRunning)
    {
        LogMessage(LogWarning, "Cannot modify url of a running request");
        ZVLOG_LOCATION();
        return;
    }
    m_record->url = url;
    m_record->state.store(StateReady);
}

void UrlRequest::SetMethod(int method)
{
    std::lock_guard lock(m_record->mutex);
    if (!RefuseWhileRunning(m_record->state, "method", m_record->url))
        m_record->method = method;
}

void UrlRequest::SetData(const std::string& data)
{
    std::lock_guard lock(m_record->mutex);
    if (!RefuseWhileRunning(m_record->state, "data", m_record->url))
        m_record->data = data;
}

void UrlRequest::AddParameter(const std::string& name, const std::string& value)
{
    std::lock_guard lock(m_record->mutex);
    if (RefuseWhileRunning(m_record->state, "data", m_record->url))
        return;
    if (!m_record->data.empty())
        m_record->data += '&';
    m_record->data += name;
    m_record->data += '=';
    m_record->data += value;
}

void UrlRequest::ClearData()
{
    std::lock_guard lock(m_record->mutex);
    if (!RefuseWhileRunning(m_record->state, "data", m_record->url))
        m_record->data.clear();
}

void UrlRequest::AddHeader(const std::string& name, const std::string& value)
{
    std::lock_guard lock(m_record->mutex);
    if (RefuseWhileRunning(m_record->state, "headers", m_record->url))
        return;
    const std::string line = name + ": " + value;
    if (curl_slist* grown = curl_slist_append(m_record->headers, line.c_str()))
        m_record->headers = grown;
}

void UrlRequest::ClearHeaders()
{
    std::lock_guard lock(m_record->mutex);
    if (RefuseWhileRunning(m_record->state, "headers", m_record->url))
        return;
    curl_slist_free_all(m_record->headers);
    m_record->headers = nullptr;
}

void UrlRequest::SetOnFinished(FinishedCallback callback)
{
    m_record->onFinished = std::move(callback);
}

void UrlRequest::SetOnProgress(ProgressCallback callback)
{
    m_record->onProgress = std::move(callback);
}

void UrlRequest::SetOnSize(SizeCallback callback)
{
    m_record->onSize = std::move(callback);
}

void UrlRequest::SetOnWithdrawn(WithdrawnCallback callback)
{
    m_record->onWithdrawn = std::move(callback);
}

void UrlRequest::SetQuietFailure(bool quiet)
{
    m_record->quietFailure.store(quiet);
}

bool UrlRequest::IsQuietFailure() const
{
    return m_record->quietFailure.load();
}

void UrlRequest::SetMaxBodyBytes(uint64_t bytes)
{
    m_record->maxBodyBytes.store(bytes);
}

uint64_t UrlRequest::GetMaxBodyBytes() const
{
    return m_record->maxBodyBytes.load();
}

void UrlRequest::SetState(int state)
{
    m_record->state.store(state);
}

int UrlRequest::GetState() const
{
    return m_record->state.load();
}

void UrlRequest::CallOnFinished(UrlResponsePtr response) const
{
    if (m_record->onFinished)
        m_record->onFinished(std::move(response));
}

void UrlRequest::CallOnProgress(int percent) const
{
    if (m_record->onProgress)
        m_record->onProgress(percent);
}

bool UrlRequest::CallOnSize(double total) const
{
    if (!m_record->onSize)
        return false;
    m_record->onSize(total);
    return true;
}

void UrlRequest::CallOnWithdrawn() const
{
    if (m_record->onWithdrawn)
        m_record->onWithdrawn();
}

bool UrlRequest::ApplyToCurl(void* easyHandle)
{
    std::lock_guard lock(m_record->mutex);
    if (m_record->state.load() != StateReady)
    {
        LogMessage(LogWarning, "Request is not initialized properly");
        ZVLOG_LOCATION();
        return false;
    }

    CURL* curl = easyHandle;
    const bool withQuery = m_record->method == MethodGet && !m_record->data.empty();
    const std::string address = withQuery ? m_record->url + "?" + m_record->data : m_record->url;
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));

    switch (m_record->method)
    {
    case MethodPost:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_record->data.size()));
        // Not copied: the running guard keeps the text unchanged and the record
        // outlives the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_record->data.c_str());
        break;
    case MethodDelete:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    default:
        // GET, and a method never set: no method of an earlier request on this handle stays.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    }

    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_record->headers);
    return true;
}

} // namespace WebUtils
