#include "online/Service.h"
#include "online/UrlConnection.h"
#include "online/UrlResponse.h"
#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using WebUtils::ConnectionSettings;
using WebUtils::Service;
using WebUtils::UrlRequest;
using WebUtils::UrlResponsePtr;
using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
constexpr auto kPatience = std::chrono::seconds(20);

// Collects events from the workers and the server and lets the test wait for them.
class Journal
{
public:
    void Add(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }

    bool WaitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_events.size() >= count; });
    }

    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// Holds the server's answers until the test lets them go, and notes each arrival.
class Latch
{
public:
    HttpReply Hold(const HttpExchange& exchange)
    {
        m_arrivals.Add(exchange.target);
        std::unique_lock lock(m_mutex);
        m_opened.wait_for(lock, kPatience, [this] { return m_open; });
        return HttpReply();
    }

    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

    bool WaitForArrivals(size_t count) { return m_arrivals.WaitFor(count); }
    std::vector<std::string> Arrived() { return m_arrivals.Events(); }

private:
    Journal m_arrivals;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
} // namespace

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { Service::GetInstance().Init(2, ConnectionSettings()); }
    void TearDown() override { Service::GetInstance().Shutdown(); }

    UrlRequest Get(const std::string& path)
    {
        UrlRequest request;
        request.SetMethod(UrlRequest::MethodGet);
        request.SetUrl(m_server.Url(path));
        return request;
    }

    ZvTest::LoopbackHttpServer m_server;
};

TEST_F(ServiceTest, TwoWorkersServeTheQueueInOrder)
{
    Latch latch;
    m_server.Handle("/held", [&latch](const HttpExchange& exchange) { return latch.Hold(exchange); });
    Journal journal;
    std::atomic<bool> releaseFirst{false};

    std::vector<UrlResponsePtr> responses;
    for (int i = 0; i < 4; ++i)
    {
        UrlRequest request = Get("/held");
        request.SetData("n=" + std::to_string(i));
        request.SetOnFinished([&journal, &releaseFirst, i](UrlResponsePtr response) {
            journal.Add("finished " + std::to_string(i) + (response->IsDone() ? " done" : " failed"));
            // The first finished callback holds its worker until the test lets it go.
            if (i < 2)
                WaitUntil([&releaseFirst] { return releaseFirst.load(); });
        });
        responses.push_back(Service::GetInstance().AddRequest(request));
    }

    // The two workers take the first two entries; which one reaches the server first is theirs to race.
    ASSERT_TRUE(latch.WaitForArrivals(2));
    std::vector<std::string> arrived = latch.Arrived();
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<std::string>{"/held?n=0", "/held?n=1"}));
    EXPECT_FALSE(Service::GetInstance().Finished());

    // Both workers sit in finished callbacks: nothing further may start.
    latch.Open();
    ASSERT_TRUE(journal.WaitFor(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(latch.Arrived().size(), 2u);
    EXPECT_FALSE(Service::GetInstance().Finished());

    releaseFirst.store(true);
    ASSERT_TRUE(journal.WaitFor(4));
    arrived = latch.Arrived();
    ASSERT_EQ(arrived.size(), 4u);
    std::sort(arrived.begin(), arrived.begin() + 2);
    std::sort(arrived.begin() + 2, arrived.end());
    EXPECT_EQ(arrived, (std::vector<std::string>{"/held?n=0", "/held?n=1", "/held?n=2", "/held?n=3"}));
    for (const UrlResponsePtr& response : responses)
        EXPECT_TRUE(response->IsDone());
    EXPECT_TRUE(WaitUntil([] { return Service::GetInstance().Finished(); }));
}

TEST_F(ServiceTest, FinishedIsFalseWhileATransferRunsWithAnEmptyQueue)
{
    Latch latch;
    m_server.Handle("/held", [&latch](const HttpExchange& exchange) { return latch.Hold(exchange); });
    UrlResponsePtr response = Service::GetInstance().AddRequest(Get("/held"));
    ASSERT_TRUE(latch.WaitForArrivals(1));
    EXPECT_FALSE(Service::GetInstance().Finished());
    latch.Open();
    EXPECT_TRUE(WaitUntil([&] { return response->IsDone() && Service::GetInstance().Finished(); }));
}

TEST_F(ServiceTest, CancelWithdrawsQueuedRequestsAndStopsRunningOnes)
{
    Latch latch;
    m_server.Handle("/held", [&latch](const HttpExchange& exchange) { return latch.Hold(exchange); });
    m_server.Handle("/stall", [](const HttpExchange&) { return HttpReply::Stalled(100); });
    Journal journal;
    const auto track = [&journal](UrlRequest& request, const std::string& name) {
        request.SetOnFinished([&journal, name](UrlResponsePtr response) {
            journal.Add(name + (response->HasFailed() ? " failed" : " answered"));
        });
        request.SetOnWithdrawn([&journal, name] { journal.Add(name + " withdrawn"); });
    };

    UrlRequest running = Get("/stall");
    UrlRequest busy = Get("/held");
    UrlRequest queued = Get("/held");
    track(running, "running");
    track(busy, "busy");
    track(queued, "queued");
    UrlResponsePtr runningResponse = Service::GetInstance().AddRequest(running);
    Service::GetInstance().AddRequest(busy);
    UrlResponsePtr queuedResponse = Service::GetInstance().AddRequest(queued);
    ASSERT_TRUE(latch.WaitForArrivals(1));
    ASSERT_TRUE(WaitUntil([&] { return runningResponse->GetState() == UrlRequest::StateRunning; }));

    Service::GetInstance().Cancel(queued);
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"queued withdrawn"}));
    EXPECT_TRUE(queuedResponse->IsWithdrawn());
    EXPECT_EQ(queuedResponse->GetState(), UrlRequest::StateReady);

    Service::GetInstance().Cancel(running);
    ASSERT_TRUE(journal.WaitFor(2));
    EXPECT_EQ(journal.Events()[1], "running failed");
    EXPECT_FALSE(runningResponse->IsWithdrawn());

    latch.Open();
    ASSERT_TRUE(journal.WaitFor(3));
    EXPECT_EQ(journal.Events()[2], "busy answered");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(journal.Events().size(), 3u);
}

TEST_F(ServiceTest, AThrowingFinishedCallbackLeavesTheWorkerServing)
{
    m_server.Handle("/ok", [](const HttpExchange&) { return HttpReply(); });
    Service::GetInstance().Shutdown();
    Service::GetInstance().Init(1, ConnectionSettings());

    Journal journal;
    UrlRequest throwing = Get("/ok");
    throwing.SetOnFinished([](UrlResponsePtr) { throw std::runtime_error("caller's fault"); });
    UrlRequest next = Get("/ok");
    next.SetOnFinished([&journal](UrlResponsePtr response) { journal.Add(response->IsDone() ? "done" : "failed"); });
    ZvTest::LogCapture log;
    Service::GetInstance().AddRequest(throwing);
    Service::GetInstance().AddRequest(next);
    ASSERT_TRUE(journal.WaitFor(1));
    EXPECT_EQ(journal.Events()[0], "done");
    EXPECT_TRUE(log.Contains("caller's fault"));
}

TEST_F(ServiceTest, ARequestThatIsNotReadyFailsAndStillGetsItsCallback)
{
    UrlRequest request = Get("/never");
    request.SetState(UrlRequest::StateDone);
    Journal journal;
    request.SetOnFinished([&journal](UrlResponsePtr response) {
        journal.Add(response->HasFailed() ? "failed" : "answered");
    });
    ZvTest::LogCapture log;
    Service::GetInstance().AddRequest(request);
    ASSERT_TRUE(journal.WaitFor(1));
    EXPECT_EQ(journal.Events()[0], "failed");
    EXPECT_TRUE(log.Contains("W: Request is not initialized properly"));
    EXPECT_TRUE(m_server.Received().empty());
}

TEST_F(ServiceTest, TheBearerTokenLeavesNoTraceOnStderrOrInTheLog)
{
    m_server.Handle("/missing-token", [](const HttpExchange&) {
        HttpReply reply;
        reply.status = 401;
        return reply;
    });
    const std::string token = "Bearer s3cr3t-token-value";
    Journal journal;
    ZvTest::LogCapture log;
    testing::internal::CaptureStderr();
    Service::GetInstance().SetToken(token);
    UrlRequest request = Service::GetInstance().NewRequest();
    request.SetMethod(UrlRequest::MethodGet);
    request.SetUrl(m_server.Url("/missing-token"));
    request.AddHeader("Authorization", token);
    request.SetOnFinished([&journal](UrlResponsePtr) { journal.Add("finished"); });
    Service::GetInstance().AddRequest(request);
    const bool finished = journal.WaitFor(1);
    const std::string errors = testing::internal::GetCapturedStderr();
    Service::GetInstance().SetToken("");
    ASSERT_TRUE(finished);

    const auto received = m_server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Header("token-authorization"), token);
    EXPECT_EQ(received[0].Header("Authorization"), token);
    EXPECT_TRUE(log.Contains("Server returned error: [401]"));
    EXPECT_EQ(errors.find("s3cr3t"), std::string::npos) << errors;
    EXPECT_FALSE(log.Contains("s3cr3t")) << log.Text();
}

TEST_F(ServiceTest, ShutdownWithdrawsTheQueueAndStopsAStalledTransfer)
{
    m_server.Handle("/stall", [](const HttpExchange&) { return HttpReply::Stalled(100); });
    Journal journal;
    std::vector<UrlResponsePtr> responses;
    for (int i = 0; i < 3; ++i)
    {
        UrlRequest request = Get("/stall");
        request.SetOnFinished([&journal](UrlResponsePtr) { journal.Add("finished"); });
        request.SetOnWithdrawn([&journal] { journal.Add("withdrawn"); });
        responses.push_back(Service::GetInstance().AddRequest(request));
    }
    ASSERT_TRUE(WaitUntil([&] { return m_server.Received().size() == 2; }));

    const auto start = std::chrono::steady_clock::now();
    Service::GetInstance().Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    std::vector<std::string> events = journal.Events();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"finished", "finished", "withdrawn"}));
    EXPECT_TRUE(responses[0]->HasFailed());
    EXPECT_TRUE(responses[1]->HasFailed());
    EXPECT_TRUE(responses[2]->IsWithdrawn());

    // After shutdown nothing would run a request: it is withdrawn at once.
    UrlRequest late = Get("/stall");
    late.SetOnWithdrawn([&journal] { journal.Add("late withdrawn"); });
    EXPECT_TRUE(Service::GetInstance().AddRequest(late)->IsWithdrawn());
    EXPECT_EQ(journal.Events().back(), "late withdrawn");
}

TEST_F(ServiceTest, CallbackOverloadsSetTheirCallbacksBeforeQueueing)
{
    m_server.Handle("/large", [](const HttpExchange&) {
        HttpReply reply;
        reply.streamLength = 4096;
        return reply;
    });
    m_server.Handle("/announced", [](const HttpExchange&) { return HttpReply::Stalled(4096); });
    Journal journal;
    std::atomic<double> size{0.0};
    UrlRequest probe = Get("/announced");
    probe.SetOnFinished([&journal](UrlResponsePtr response) { journal.Add(response->HasFailed() ? "probe failed" : "x"); });
    Service::GetInstance().AddRequest(probe, nullptr, [&size](double total) { size.store(total); });
    ASSERT_TRUE(journal.WaitFor(1));
    EXPECT_EQ(size.load(), 4096.0);

    Service::GetInstance().AddRequest(Get("/large"), [&journal](UrlResponsePtr response) {
        journal.Add(response->IsDone() ? "fetched" : "x");
    });
    ASSERT_TRUE(journal.WaitFor(2));
    EXPECT_EQ(journal.Events()[1], "fetched");
}

TEST(ServiceQueue, RequestsQueuedWithoutWorkersWaitForThem)
{
    ZvTest::LoopbackHttpServer server;
    server.Handle("/ok", [](const HttpExchange&) { return HttpReply(); });
    Service::GetInstance().Shutdown();
    Service::GetInstance().Init(0, ConnectionSettings());
    UrlRequest request;
    request.SetMethod(UrlRequest::MethodGet);
    request.SetUrl(server.Url("/ok"));
    UrlResponsePtr response = Service::GetInstance().AddRequest(request);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(response->GetState(), UrlRequest::StateReady);
    EXPECT_FALSE(Service::GetInstance().Finished());

    Service::GetInstance().Init(1, ConnectionSettings());
    EXPECT_TRUE(WaitUntil([&] { return response->IsDone(); }));
    {
        ZvTest::LogCapture log;
        Service::GetInstance().Init(2, ConnectionSettings());
        EXPECT_TRUE(log.Contains("W: The HTTP service already runs 1 workers"));
    }
    Service::GetInstance().Shutdown();
}

TEST(ServiceLifetime, ShutdownNeverWaitsForAWorkerThatMissedTheWakeUp)
{
    // A worker that finishes a request just as the service stops must still see the
    // stop: shutting down with requests ending all the time never hangs.
    const std::string closed = "http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort()) + "/";
    ZvTest::LogCapture log;
    auto cycles = std::async(std::launch::async, [&closed] {
        for (int cycle = 0; cycle < 200; ++cycle)
        {
            Service::GetInstance().Init(2, ConnectionSettings());
            for (int i = 0; i < 4; ++i)
            {
                UrlRequest request;
                request.SetMethod(UrlRequest::MethodGet);
                request.SetUrl(closed);
                Service::GetInstance().AddRequest(request);
            }
            Service::GetInstance().Shutdown();
        }
    });
    if (cycles.wait_for(std::chrono::seconds(120)) != std::future_status::ready)
    {
        ADD_FAILURE() << "Shutdown waits for a worker that sleeps on the empty queue";
        std::abort();
    }
}

// A host that never starts the application (a script using a reader on its own):
// its first request starts the application's workers, and the application's own
// start later keeps them without a word. Run in a process of its own, where nothing
// has started or stopped the service yet.
TEST(ServiceFirstUseDeathTest, AFirstRequestWithoutInitIsServedAndTheLaterInitKeepsItsWorkers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZvTest::LoopbackHttpServer server;
            server.Handle("/ok", [](const HttpExchange&) { return HttpReply(); });
            UrlRequest request;
            request.SetMethod(UrlRequest::MethodGet);
            request.SetUrl(server.Url("/ok"));
            const UrlResponsePtr response = Service::GetInstance().AddRequest(request);
            const bool served = WaitUntil([&] { return response->IsDone(); }) && response->GetResponseCode() == 200;
            bool quiet = false;
            {
                ZvTest::LogCapture log;
                Service::GetInstance().Init(Service::kApplicationWorkers, ConnectionSettings());
                quiet = log.Text().empty();
            }
            Service::GetInstance().Shutdown();
            std::fprintf(stderr, "served %d quiet %d\n", served, quiet);
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "served 1 quiet 1\n");
}
