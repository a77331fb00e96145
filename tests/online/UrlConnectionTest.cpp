#include "online/UrlConnection.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using WebUtils::ConnectionSettings;
using WebUtils::UrlConnection;
using WebUtils::UrlRequest;
using WebUtils::UrlResponse;
using WebUtils::UrlResponsePtr;
using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
UrlRequest Get(const std::string& url)
{
    UrlRequest request;
    request.SetMethod(UrlRequest::MethodGet);
    request.SetUrl(url);
    return request;
}

// Attaches and runs one request on the calling thread, as a worker does.
UrlResponsePtr RunOnce(UrlConnection& connection, UrlRequest request)
{
    auto response = std::make_shared<UrlResponse>();
    if (connection.AttachRequest(request, response))
        connection.RunRequest();
    return response;
}

std::string Body(const UrlResponse& response)
{
    std::string body;
    response.GetDataAsString(body);
    return body;
}
} // namespace

class UrlConnectionTest : public ::testing::Test
{
protected:
    UrlConnectionTest()
    {
        m_server.Handle("/ok", [](const HttpExchange&) {
            HttpReply reply;
            reply.body = std::string("body\0bytes", 10);
            reply.headers = {{"X-Served", "yes"}};
            return reply;
        });
        m_server.Handle("/missing", [](const HttpExchange&) {
            HttpReply reply;
            reply.status = 404;
            reply.body = "not here";
            reply.headers = {{"X-Reason", "gone"}};
            return reply;
        });
        m_server.Handle("/moved", [](const HttpExchange&) {
            HttpReply reply;
            reply.status = 302;
            reply.headers = {{"Location", "/ok"}, {"X-First", "1"}};
            return reply;
        });
    }

    ZvTest::LoopbackHttpServer m_server;
};

TEST_F(UrlConnectionTest, OutcomesSetStatesCodesAndLastError)
{
    UrlConnection connection;
    EXPECT_EQ(connection.GetState(), UrlConnection::State::ERROR);
    EXPECT_EQ(connection.GetLastError(), UrlConnection::ErrorType::SUCCESS);

    // 200 with a body that holds a zero byte.
    UrlRequest ok = Get(m_server.Url("/ok"));
    UrlResponsePtr response = RunOnce(connection, ok);
    EXPECT_TRUE(response->IsDone());
    EXPECT_EQ(ok.GetState(), UrlRequest::StateDone);
    EXPECT_EQ(response->GetResponseCode(), 200);
    EXPECT_EQ(Body(*response), std::string("body\0bytes", 10));
    ASSERT_NE(response->GetHeader("X-Served"), nullptr);
    EXPECT_STREQ(response->GetHeader("X-Served"), "yes");
    EXPECT_EQ(response->GetHeader("x-served"), nullptr);
    EXPECT_EQ(connection.GetState(), UrlConnection::State::IDLE);
    EXPECT_EQ(connection.GetReceivedDataSize(), 10u);
    EXPECT_EQ(connection.GetProgress(), 100);
    EXPECT_EQ(connection.GetResponse(), nullptr);

    // A closed port: a libcurl error with its own error type.
    {
        ZvTest::LogCapture log;
        response = RunOnce(connection, Get("http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort()) + "/"));
        EXPECT_TRUE(log.Contains("W: Request ended with error : [7] "));
    }
    EXPECT_TRUE(response->HasFailed());
    EXPECT_EQ(response->GetResponseCode(), 0);
    EXPECT_EQ(connection.GetState(), UrlConnection::State::ERROR);
    EXPECT_EQ(connection.GetLastError(), UrlConnection::ErrorType::COULDNT_CONNECT);

    // 404: failed, with code, headers and body kept; the connection is idle and the
    // last error stays what it was.
    {
        ZvTest::LogCapture log;
        response = RunOnce(connection, Get(m_server.Url("/missing")));
        EXPECT_TRUE(log.Contains("W: Server returned error: [404]"));
        EXPECT_TRUE(log.Contains("I: X-Reason: gone"));
    }
    EXPECT_TRUE(response->HasFailed());
    EXPECT_EQ(response->GetResponseCode(), 404);
    EXPECT_EQ(Body(*response), "not here");
    ASSERT_NE(response->GetHeader("X-Reason"), nullptr);
    EXPECT_STREQ(response->GetHeader("X-Reason"), "gone");
    EXPECT_EQ(connection.GetState(), UrlConnection::State::IDLE);
    EXPECT_EQ(connection.GetLastError(), UrlConnection::ErrorType::COULDNT_CONNECT);

    // A redirect is followed; only the final answer's header fields remain.
    response = RunOnce(connection, Get(m_server.Url("/moved")));
    EXPECT_TRUE(response->IsDone());
    EXPECT_EQ(response->GetResponseCode(), 200);
    EXPECT_EQ(response->GetHeader("X-First"), nullptr);
    EXPECT_NE(response->GetHeader("X-Served"), nullptr);
}

TEST_F(UrlConnectionTest, ARequestThatIsNotReadyFailsWithoutTouchingTheConnection)
{
    UrlConnection connection;
    UrlRequest request = Get(m_server.Url("/ok"));
    request.SetState(UrlRequest::StateDone);
    auto response = std::make_shared<UrlResponse>();
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(connection.AttachRequest(request, response));
        EXPECT_TRUE(log.Contains("W: Request is not initialized properly"));
        EXPECT_TRUE(log.Contains("W: failed to run request"));
    }
    EXPECT_EQ(request.GetState(), UrlRequest::StateFailed);
    EXPECT_TRUE(response->HasFailed());
    EXPECT_EQ(connection.GetState(), UrlConnection::State::ERROR);
    EXPECT_FALSE(connection.HasUrlRequestAttached(request));
    EXPECT_TRUE(m_server.Received().empty());

    // SetUrl makes it ready again; every attach adds its own User-Agent line.
    request.SetUrl(m_server.Url("/ok"));
    EXPECT_TRUE(RunOnce(connection, request)->IsDone());
    request.SetUrl(m_server.Url("/ok"));
    EXPECT_TRUE(RunOnce(connection, request)->IsDone());
    const auto received = m_server.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].Header("User-Agent"), "Zovista");
    EXPECT_EQ(received[0].CountHeader("User-Agent"), 2u);
    EXPECT_EQ(received[1].CountHeader("User-Agent"), 3u);
}

TEST_F(UrlConnectionTest, SizeProbeStopsOnceTheLengthIsAnnounced)
{
    m_server.Handle("/large", [](const HttpExchange&) {
        HttpReply reply;
        reply.streamLength = 1048576;
        reply.contentType = "application/octet-stream";
        return reply;
    });
    // The announced body never comes: only the probe can end this transfer early.
    m_server.Handle("/announced", [](const HttpExchange&) { return HttpReply::Stalled(1048576); });
    UrlConnection connection;
    UrlRequest request = Get(m_server.Url("/announced"));
    std::vector<double> sizes;
    request.SetOnSize([&sizes](double total) { sizes.push_back(total); });
    UrlResponsePtr response = RunOnce(connection, request);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], 1048576.0);
    EXPECT_TRUE(response->HasFailed());
    EXPECT_EQ(connection.GetLastError(), UrlConnection::ErrorType::CONNECTION_CANCELLED);
    EXPECT_EQ(connection.GetReceivedDataSize(), 0u);
    // The probe keeps the status of the answer whose length it had.
    EXPECT_EQ(response->GetResponseCode(), 200);
    m_server.Handle("/missing", [](const HttpExchange&) {
        HttpReply reply = HttpReply::Stalled(4096);
        reply.status = 404;
        return reply;
    });
    UrlRequest missing = Get(m_server.Url("/missing"));
    sizes.clear();
    missing.SetOnSize([&sizes](double total) { sizes.push_back(total); });
    response = RunOnce(connection, missing);
    EXPECT_EQ(sizes, std::vector<double>{4096.0});
    EXPECT_EQ(response->GetResponseCode(), 404);
    EXPECT_TRUE(response->HasFailed());

    // Without a size callback the same body arrives whole, with its progress.
    UrlRequest whole = Get(m_server.Url("/large"));
    int lastPercent = -1;
    whole.SetOnProgress([&lastPercent](int percent) { lastPercent = percent; });
    response = RunOnce(connection, whole);
    EXPECT_TRUE(response->IsDone());
    const char* data = nullptr;
    size_t size = 0;
    response->GetData(data, size);
    EXPECT_EQ(size, 1048576u);
    EXPECT_EQ(lastPercent, 100);
}

TEST_F(UrlConnectionTest, HeadersThenSilenceEndCancelledAfterTheInactivityLimit)
{
    m_server.Handle("/stall", [](const HttpExchange&) { return HttpReply::Stalled(100); });
    UrlConnection connection(ConnectionSettings(5, 1));
    UrlResponsePtr response = RunOnce(connection, Get(m_server.Url("/stall")));
    EXPECT_TRUE(response->HasFailed());
    EXPECT_EQ(connection.GetLastError(), UrlConnection::ErrorType::CONNECTION_CANCELLED);
    EXPECT_EQ(connection.GetState(), UrlConnection::State::ERROR);
}

TEST_F(UrlConnectionTest, RunningWithoutAnAttachedRequestSendsNothing)
{
    UrlConnection connection;
    {
        // The handle keeps pointing at this request's body after it is gone.
        UrlRequest post = Get(m_server.Url("/ok"));
        post.SetMethod(UrlRequest::MethodPost);
        post.SetData(std::string(4096, 'p'));
        EXPECT_TRUE(RunOnce(connection, post)->IsDone());
    }
    ZvTest::LogCapture log;
    connection.RunRequest();
    EXPECT_TRUE(log.Contains("W: Cannot run a connection without an attached request"));
    EXPECT_EQ(m_server.Received().size(), 1u);
}

TEST_F(UrlConnectionTest, OnlyWebAddressesAreFetchedAlsoWhereARedirectLeads)
{
    // A local file that must never reach a caller, and services on the loopback
    // server's port that must never be asked.
    ZvTest::TempDir dir;
    const std::string secret = (dir / "secret.txt").string();
    std::ofstream(secret) << "local secret";
    const std::string port = std::to_string(m_server.Port());
    m_server.Handle("/to-file", [&secret](const HttpExchange&) {
        HttpReply reply;
        reply.status = 302;
        reply.headers = {{"Location", "file://" + secret}};
        return reply;
    });
    m_server.Handle("/to-gopher", [&port](const HttpExchange&) {
        HttpReply reply;
        reply.status = 301;
        reply.headers = {{"Location", "gopher://127.0.0.1:" + port + "/1x"}};
        return reply;
    });

    struct Case
    {
        std::string address;
        std::string scheme;
        size_t served;
    };
    const Case cases[] = {
        {"file://" + secret, "file", 0},
        {"FILE://" + secret, "file", 0},
        {"gopher://127.0.0.1:" + port + "/1x", "gopher", 0},
        {"dict://127.0.0.1:" + port + "/d:word", "dict", 0},
        {m_server.Url("/to-file"), "file", 1},
        {m_server.Url("/to-gopher"), "gopher", 1},
    };
    UrlConnection connection;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        const size_t before = m_server.Received().size();
        ZvTest::LogCapture log;
        const UrlResponsePtr response = RunOnce(connection, Get(c.address));
        // A libcurl error: failed, with no status of its own.
        EXPECT_TRUE(response->HasFailed());
        EXPECT_EQ(response->GetResponseCode(), 0);
        EXPECT_EQ(Body(*response).find("local secret"), std::string::npos);
        EXPECT_EQ(connection.GetLastError(), UrlConnection::ErrorType::UNSUPPORTED_PROTOCOL);
        EXPECT_TRUE(log.Contains("W: The address scheme \"" + c.scheme +
                                 "\" is refused: only http and https addresses are fetched"))
            << log.Text();
        // Only the redirecting web request reached the server; nothing spoke another protocol to it.
        EXPECT_EQ(m_server.Received().size(), before + c.served);
    }
    // The same connection goes on with web addresses.
    EXPECT_TRUE(RunOnce(connection, Get(m_server.Url("/ok")))->IsDone());
}
