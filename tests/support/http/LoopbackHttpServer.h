#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZvTest
{
// What the server was sent: method, request target as it arrived (path and raw
// query), header fields and body.
struct HttpExchange
{
    std::string method;
    std::string target;
    std::multimap<std::string, std::string> headers;
    std::string body;

    size_t CountHeader(const std::string& name) const;
    std::string Header(const std::string& name) const;
};

// The answer a handler gives.
struct HttpReply
{
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body is announced with this length and streamed in chunks of 'x'.
    size_t streamLength = 0;
    // With streamLength: send the header block, then nothing until the server stops.
    bool stallAfterHeaders = false;
    // When set, the body is announced whole but only its first cutAfter bytes are
    // sent before the connection closes, as when a server goes away mid-transfer.
    size_t cutAfter = 0;

    // A header block that announces that many body bytes, then silence.
    static HttpReply Stalled(size_t announcedLength);
};

using HttpHandler = std::function<HttpReply(const HttpExchange&)>;

// An HTTP server on 127.0.0.1 with an ephemeral port, for the tests of the online
// services. Requests to a path without a handler get 404.
class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Answers every method on exactly that path.
    void Handle(const std::string& path, HttpHandler handler);
    // Answers every request whose path has no handler of its own.
    void HandleOthers(HttpHandler handler);

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;
    std::vector<HttpExchange> Received() const;

    // A loopback port that nothing listens on.
    static int ClosedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
};
} // namespace ZvTest
