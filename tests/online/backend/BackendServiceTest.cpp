#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "online/backend/BackendService.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
class BackendServiceTest : public testing::Test
{
protected:
    void SetUp() override { WebUtils::Service::GetInstance().Init(1); }
    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    WebUtils::UrlRequest Get(const std::string& path) const
    {
        WebUtils::UrlRequest request;
        request.SetMethod(WebUtils::UrlRequest::MethodGet);
        request.SetUrl(m_service.Url(path));
        return request;
    }

    ZvTest::LoopbackHttpServer m_service;
};
} // namespace

TEST_F(BackendServiceTest, OkMeansExactly200AndCompletedMeansBelow400)
{
    struct Case
    {
        int status;
        bool ok;
        bool completed;
    };
    const std::vector<Case> cases = {
        {200, true, true}, {201, false, true}, {204, false, true}, {399, false, true}, {404, false, false},
        {500, false, false}};
    for (const Case& c : cases)
    {
        m_service.HandleOthers([&c](const HttpExchange&) {
            HttpReply reply;
            reply.status = c.status;
            return reply;
        });
        bool ok = !c.ok;
        bool completed = !c.completed;
        EXPECT_TRUE(Backend::Exchange(Get("/status"), [&](const WebUtils::UrlResponse& response) {
            ok = Backend::IsStatusOk(response);
            completed = Backend::IsCompleted(response);
        })) << c.status;
        EXPECT_EQ(ok, c.ok) << c.status;
        EXPECT_EQ(completed, c.completed) << c.status;
    }
}

TEST_F(BackendServiceTest, AReaderThatThrowsStillEndsTheWait)
{
    m_service.HandleOthers([](const HttpExchange&) { return HttpReply(); });
    EXPECT_TRUE(Backend::Exchange(Get("/"), [](const WebUtils::UrlResponse&) { throw std::runtime_error("bad"); }));
    // The worker survived: the next request is answered.
    int status = 0;
    EXPECT_TRUE(Backend::Exchange(Get("/"), [&](const WebUtils::UrlResponse& response) {
        status = response.GetStatusCode();
    }));
    EXPECT_EQ(status, 200);
}

TEST_F(BackendServiceTest, ServerAppPartsStayOneSegmentEach)
{
    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, "https://rooms.example");
    EXPECT_EQ(Backend::ServerAppUrl({}), "https://rooms.example/serverApp/");
    EXPECT_EQ(Backend::ServerAppUrl({"getAccessCodes"}), "https://rooms.example/serverApp/getAccessCodes/");
    EXPECT_EQ(Backend::ServerAppUrl({"find", "ab12cd", "a/b", "%", ".", "..", "..."}),
              "https://rooms.example/serverApp/find/ab12cd/a%2Fb/%25/%2E/%2E%2E/.../");
}
