#include "online/UrlConnection.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using WebUtils::UrlConnection;
using WebUtils::UrlRequest;
using WebUtils::UrlResponse;
using ZvTest::HttpExchange;

namespace
{
// Runs the request on a fresh connection and returns what the server saw.
HttpExchange Send(ZvTest::LoopbackHttpServer& server, UrlRequest request, UrlConnection& connection)
{
    const size_t before = server.Received().size();
    auto response = std::make_shared<UrlResponse>();
    EXPECT_TRUE(connection.AttachRequest(request, response));
    connection.RunRequest();
    EXPECT_FALSE(response->HasFailed());
    const auto received = server.Received();
    if (received.size() != before + 1)
    {
        ADD_FAILURE() << "the server saw no request";
        return {};
    }
    return received.back();
}

UrlRequest Make(int method, const std::string& url, const std::string& data)
{
    UrlRequest request;
    request.SetMethod(method);
    request.SetUrl(url);
    request.SetData(data);
    return request;
}
} // namespace

TEST(UrlRequest, EachMethodReachesTheServerAsWritten)
{
    ZvTest::LoopbackHttpServer server;
    server.Handle("/echo", [](const HttpExchange&) { return ZvTest::HttpReply(); });
    const std::string url = server.Url("/echo");
    // One connection for all: no method setting of a request may stay for the next one.
    UrlConnection connection;

    UrlRequest get;
    get.SetMethod(UrlRequest::MethodGet);
    get.SetUrl(url);
    get.AddParameter("a", "1");
    get.AddParameter("b", "x%20y");
    HttpExchange seen = Send(server, get, connection);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/echo?a=1&b=x%20y");

    struct MethodCase
    {
        int method;
        std::string data;
        std::string seenMethod;
        std::string seenTarget;
        std::string seenBody;
    };
    // A DELETE never sends its data; a method never set is a bare GET.
    const std::vector<MethodCase> cases = {
        {UrlRequest::MethodPost, "p=1&q=2", "POST", "/echo", "p=1&q=2"},
        {UrlRequest::MethodGet, "", "GET", "/echo", ""},
        {UrlRequest::MethodPost, "", "POST", "/echo", ""},
        {UrlRequest::MethodDelete, "secret=1", "DELETE", "/echo", ""},
        {UrlRequest::MethodNone, "ignored", "GET", "/echo", ""},
    };
    for (const MethodCase& item : cases)
    {
        seen = Send(server, Make(item.method, url, item.data), connection);
        EXPECT_EQ(seen.method, item.seenMethod) << item.method;
        EXPECT_EQ(seen.target, item.seenTarget) << item.method;
        EXPECT_EQ(seen.body, item.seenBody) << item.method;
        if (item.seenMethod == "POST")
        {
            EXPECT_EQ(seen.Header("Content-Length"), std::to_string(item.data.size()));
        }
    }

    UrlRequest headers = Make(UrlRequest::MethodGet, url, "");
    headers.AddHeader("X-Twice", "1");
    headers.AddHeader("X-Twice", "2");
    seen = Send(server, headers, connection);
    EXPECT_EQ(seen.CountHeader("X-Twice"), 2u);
    headers.SetUrl(url);
    headers.ClearHeaders();
    seen = Send(server, headers, connection);
    EXPECT_EQ(seen.CountHeader("X-Twice"), 0u);
}

TEST(UrlRequest, AnAddressWithARawSpaceFailsLoudly)
{
    // Parameters are not escaped; this libcurl refuses an address with a space in it.
    UrlRequest request;
    request.SetMethod(UrlRequest::MethodGet);
    request.SetUrl("http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort()) + "/echo");
    request.AddParameter("b", "x y");
    UrlConnection connection;
    auto response = std::make_shared<UrlResponse>();
    ZvTest::LogCapture log;
    if (connection.AttachRequest(request, response))
        connection.RunRequest();
    EXPECT_TRUE(response->HasFailed());
    EXPECT_EQ(connection.GetLastError(), UrlConnection::ErrorType::URL_MALFORMAT);
}

TEST(UrlRequest, SettersAreRefusedOnlyWhileRunning)
{
    struct Setter
    {
        const char* warning;
        std::function<void(UrlRequest&)> apply;
    };
    const std::vector<Setter> setters = {
        {"Cannot modify url of a running request", [](UrlRequest& r) { r.SetUrl("http://other.test/x"); }},
        {"Cannot modify method of a running request [http://127.0.0.1/a/...]",
         [](UrlRequest& r) { r.SetMethod(UrlRequest::MethodPost); }},
        {"Cannot modify data of a running request", [](UrlRequest& r) { r.SetData("x"); }},
        {"Cannot modify data of a running request", [](UrlRequest& r) { r.AddParameter("n", "v"); }},
        {"Cannot modify data of a running request", [](UrlRequest& r) { r.ClearData(); }},
        {"Cannot modify headers of a running request", [](UrlRequest& r) { r.AddHeader("X", "1"); }},
        {"Cannot modify headers of a running request", [](UrlRequest& r) { r.ClearHeaders(); }},
    };
    for (const Setter& setter : setters)
    {
        for (int state : {UrlRequest::StateFailed, UrlRequest::StateReady, UrlRequest::StateRunning,
                          UrlRequest::StateDone})
        {
            UrlRequest request;
            request.SetUrl("http://127.0.0.1/a/b?token=secret");
            request.SetState(state);
            ZvTest::LogCapture log;
            setter.apply(request);
            EXPECT_EQ(log.Contains(setter.warning), state == UrlRequest::StateRunning) << setter.warning << state;
            EXPECT_FALSE(log.Contains("secret")) << setter.warning;
        }
    }
}

TEST(UrlRequest, SetUrlMakesAFinishedRequestReadyAgain)
{
    for (int state : {UrlRequest::StateFailed, UrlRequest::StateDone})
    {
        UrlRequest request;
        request.SetState(state);
        request.SetUrl("http://127.0.0.1/");
        EXPECT_EQ(request.GetState(), UrlRequest::StateReady);
    }
    UrlRequest running;
    running.SetState(UrlRequest::StateRunning);
    ZvTest::LogCapture log;
    running.SetUrl("http://127.0.0.1/");
    EXPECT_EQ(running.GetState(), UrlRequest::StateRunning);
}

TEST(UrlRequest, CopiesShareOneRecord)
{
    UrlRequest first;
    UrlRequest copy = first;
    EXPECT_TRUE(copy == first);
    copy.SetState(UrlRequest::StateDone);
    EXPECT_EQ(first.GetState(), UrlRequest::StateDone);
    EXPECT_FALSE(UrlRequest() == first);
    EXPECT_FALSE(first.CallOnSize(1.0));
}

TEST(UrlResponse, JsonOnlyForJsonMediaTypesAndNeverFromBrokenBodies)
{
    struct JsonCase
    {
        const char* headerName;
        const char* type;
        std::string body;
        bool parsed;
        bool warns;
    };
    const std::string object = "{\"a\": 1 /* note */}";
    const std::vector<JsonCase> cases = {
        {"Content-Type", "application/json; charset=utf-8", object, true, false},
        {"content-type", "application/vnd.api+json", object, true, false},
        {"Content-type", "application/json", object, true, false},
        {"Content-Type", "text/plain", object, false, false},
        {nullptr, nullptr, object, false, false},
        {"Content-Type", "application/json", "{\"a\": [1, 2", false, true},
        {"Content-Type", "application/json", std::string(100000, '['), false, true},
    };
    for (const JsonCase& item : cases)
    {
        UrlResponse response;
        if (item.headerName)
            response.AddHeader(item.headerName, item.type);
        response.GetBody().Write(item.body.data(), item.body.size());
        ZvTest::LogCapture log;
        const Json::Value value = response.GetJson();
        if (item.parsed)
            EXPECT_EQ(value["a"].asInt(), 1) << item.type;
        else
            EXPECT_TRUE(value.isNull()) << (item.type ? item.type : "none");
        EXPECT_EQ(log.Contains("W: "), item.warns) << (item.type ? item.type : "none");
    }
}

TEST(UrlResponse, HeadersKeepTheLastValueAndCompareExactly)
{
    UrlResponse response;
    response.AddHeader("Content-Type", "text/plain");
    response.AddHeader("Content-Type", "application/json");
    ASSERT_NE(response.GetHeader("Content-Type"), nullptr);
    EXPECT_STREQ(response.GetHeader("Content-Type"), "application/json");
    EXPECT_EQ(response.GetHeader("content-type"), nullptr);
    EXPECT_EQ(response.GetResponseCode(), 0);
    EXPECT_EQ(response.GetStatusCode(), 0);
    EXPECT_FALSE(response.IsDone());
    EXPECT_FALSE(response.HasFailed());
    std::string body = "stale";
    response.GetDataAsString(body);
    EXPECT_EQ(body, "");
}
