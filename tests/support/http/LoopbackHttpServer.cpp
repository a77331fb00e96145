#include "support/http/LoopbackHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace ZvTest
{
size_t HttpExchange::CountHeader(const std::string& name) const
{
    size_t count = 0;
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            ++count;
    return count;
}

std::string HttpExchange::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

HttpReply HttpReply::Stalled(size_t announcedLength)
{
    HttpReply reply;
    reply.streamLength = announcedLength;
    reply.stallAfterHeaders = true;
    return reply;
}

struct LoopbackHttpServer::Impl
{
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, HttpHandler> handlers;
    HttpHandler others;
    std::vector<HttpExchange> received;

    void Serve(const httplib::Request& request, httplib::Response& response)
    {
        HttpExchange exchange;
        exchange.method = request.method;
        exchange.target = request.target;
        exchange.body = request.body;
        for (const auto& [name, value] : request.headers)
            exchange.headers.emplace(name, value);

        HttpHandler handler;
        {
            std::lock_guard lock(mutex);
            received.push_back(exchange);
            const auto found = handlers.find(request.path);
            if (found != handlers.end())
                handler = found->second;
            else
                handler = others;
        }
        if (!handler)
        {
            response.status = 404;
            response.set_content("no handler", "text/plain");
            return;
        }

        const HttpReply reply = handler(exchange);
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name, value);
        if (reply.cutAfter != 0)
        {
            const size_t cut = std::min(reply.cutAfter, reply.body.size());
            response.set_content_provider(
                reply.body.size(), reply.contentType,
                [body = reply.body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (offset >= cut)
                        return false;
                    return sink.write(body.data() + offset, std::min(length, cut - offset));
                });
            return;
        }
        if (reply.streamLength == 0)
        {
            response.set_content(reply.body, reply.contentType);
            return;
        }
        const bool stall = reply.stallAfterHeaders;
        response.set_content_provider(reply.streamLength, reply.contentType,
                                      [this, stall](size_t offset, size_t length, httplib::DataSink& sink) {
                                          if (stall)
                                          {
                                              std::unique_lock lock(mutex);
                                              stopped.wait(lock, [this] { return stopping; });
                                              return false;
                                          }
                                          (void)offset;
                                          const std::string chunk(std::min<size_t>(length, 64 * 1024), 'x');
                                          return sink.write(chunk.data(), chunk.size());
                                      });
    }
};

LoopbackHttpServer::LoopbackHttpServer() : m_impl(std::make_unique<Impl>())
{
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        m_impl->Serve(request, response);
    };
    m_impl->server.Get(".*", serve);
    m_impl->server.Post(".*", serve);
    m_impl->server.Put(".*", serve);
    m_impl->server.Delete(".*", serve);
    m_port = m_impl->server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("The loopback HTTP server found no port");
    m_impl->thread = std::thread([this] { m_impl->server.listen_after_bind(); });
    for (int tries = 0; tries < 1000 && !m_impl->server.is_running(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->stopped.notify_all();
    m_impl->server.stop();
    m_impl->thread.join();
}

void LoopbackHttpServer::Handle(const std::string& path, HttpHandler handler)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->handlers[path] = std::move(handler);
}

void LoopbackHttpServer::HandleOthers(HttpHandler handler)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->others = std::move(handler);
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<HttpExchange> LoopbackHttpServer::Received() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->received;
}

int LoopbackHttpServer::ClosedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}
} // namespace ZvTest
