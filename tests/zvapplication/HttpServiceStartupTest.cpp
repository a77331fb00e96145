#include "zvapplication/zvApplication.h"

#include "online/Service.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
WebUtils::UrlRequest Get(const std::string& url)
{
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetUrl(url);
    return request;
}
} // namespace

TEST(HttpServiceStartup, InitStartsTwoWorkersAndFreeStopsTransfersInFlight)
{
    ZvTest::StartupTestEnvironment environment;
    ZvTest::LoopbackHttpServer server;
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    server.Handle("/stall", [&](const ZvTest::HttpExchange&) {
        {
            std::lock_guard lock(mutex);
            ++arrived;
        }
        changed.notify_all();
        return ZvTest::HttpReply::Stalled(100);
    });

    zvApplication app;
    app.SetHasGlfw(false);
    {
        ZvTest::LogCapture log;
        ASSERT_EQ(app.Init(), 0);
    }

    // Two workers: two stalled transfers run side by side, a third one waits.
    std::vector<WebUtils::UrlResponsePtr> responses;
    for (int i = 0; i < 3; ++i)
        responses.push_back(WebUtils::Service::GetInstance().AddRequest(Get(server.Url("/stall"))));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == 2; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(responses[2]->GetState(), WebUtils::UrlRequest::StateReady);

    // The stall would last the 20 s inactivity limit; Free does not wait for it.
    const auto start = std::chrono::steady_clock::now();
    {
        ZvTest::LogCapture log;
        app.Free();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(responses[0]->HasFailed());
    EXPECT_TRUE(responses[1]->HasFailed());
    EXPECT_TRUE(responses[2]->IsWithdrawn());
    std::lock_guard lock(mutex);
    EXPECT_EQ(arrived, 2);
}
