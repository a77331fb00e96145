#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace Json
{
class Value;
}

namespace WebUtils
{
// The outcome of one request: status code, response header fields and the body bytes.
// Only the worker that runs the request writes it; the caller reads it in the finished
// callback or once IsDone or HasFailed is true.
class UrlResponse
{
public:
    UrlResponse();

    UrlResponse(const UrlResponse&) = delete;
    UrlResponse& operator=(const UrlResponse&) = delete;

    bool HasFailed() const { return m_state.load() == 0; }
    bool IsDone() const { return m_state.load() == 3; }
    // The request was taken off the queue without running; no answer will come.
    bool IsWithdrawn() const { return m_withdrawn.load(); }

    int GetResponseCode() const { return m_responseCode.load(); }
    int GetStatusCode() const { return GetResponseCode(); }
    void SetResponseCode(int code) { m_responseCode.store(code); }

    // The body's own storage: valid while the response lives and no more bytes arrive.
    void GetData(const char*& data, size_t& size) const;
    void GetDataAsString(std::string& text) const;

    // The value stored under exactly that name, or null.
    const char* GetHeader(const std::string& name) const;
    // A later field of the same name replaces the earlier one.
    void AddHeader(const std::string& name, const std::string& value);
    const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }

    // The body as JSON when the content type says JSON; a null value otherwise, and a
    // null value with a warning when the body does not parse.
    Json::Value GetJson() const;

    void SetState(int state) { m_state.store(state); }
    int GetState() const { return m_state.load(); }
    void MarkWithdrawn() { m_withdrawn.store(true); }

    // The growable memory file the transfer writes into.
    TQ::FileHandle& GetBody() { return m_body; }

private:
    TQ::FileHandle m_body;
    std::atomic<int> m_responseCode{0};
    std::map<std::string, std::string> m_headers;
    std::atomic<int> m_state{1};
    std::atomic<bool> m_withdrawn{false};
};

using UrlResponsePtr = std::shared_ptr<UrlResponse>;
} // namespace WebUtils
