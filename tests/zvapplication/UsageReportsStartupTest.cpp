#include "zvapplication/zvApplication.h"

#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"
#include "taskmanager/taskmanager.h"
#include "usagereporter/UsageReporter.h"
#include "usagereporter/VersionChecker.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

// The tests run in the build folder, next to the packed data.tq.
// The application starts the update check and the usage session, and the next start
// delivers the earlier run's session to the backend.
TEST(UsageReportsStartup, TheSecondStartDeliversTheFirstRunsSession)
{
    ZvTest::StartupTestEnvironment environment;
    ZvTest::LoopbackHttpServer backend;
    std::mutex mutex;
    std::vector<std::string> reports;
    int versionChecks = 0;
    backend.Handle("/serverApp/reportUsage/", [&](const ZvTest::HttpExchange& exchange) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(exchange.body);
        return ZvTest::HttpReply();
    });
    backend.Handle("/serverApp/latestVersion/", [&](const ZvTest::HttpExchange&) {
        std::lock_guard<std::mutex> lock(mutex);
        ++versionChecks;
        ZvTest::HttpReply reply;
        reply.body = R"({"version": "0"})";
        reply.contentType = "application/json";
        return reply;
    });
    // The user's settings point the backend at the stand-in.
    const boost::filesystem::path settings = environment.Dir() / "data" / "Zovista" / "config.xml";
    boost::filesystem::create_directories(settings.parent_path());
    std::ofstream(settings.string()) << "<config>\n\t<string name=\"serverAppAddress\" value=\"" << backend.Url("")
                                     << "\" />\n</config>\n";

    const auto waitFor = [&](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (done() || std::chrono::steady_clock::now() > until)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    ZvTest::LogCapture log;
    {
        zvApplication first;
        first.SetupFileSystem();
        first.SetHasGlfw(false);
        ASSERT_EQ(first.Init(), 0);
        ASSERT_TRUE(first.GetVersionChecker());
        ASSERT_TRUE(first.GetUsageReporter());
        first.GetUsageReporter()->LogEvent("first run");
        waitFor([&] { return first.GetVersionChecker()->IsUpdateAvailable() != VersionChecker::NoAnswerYet; });
        TaskManager::GetInstance().WaitUntilIdle();
        EXPECT_EQ(first.GetVersionChecker()->IsUpdateAvailable(), VersionChecker::UpToDate);
        first.Free();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(reports.empty()) << "a first run has nothing to deliver";
    }
    {
        zvApplication second;
        second.SetupFileSystem();
        second.SetHasGlfw(false);
        ASSERT_EQ(second.Init(), 0);
        waitFor([&] { return !reports.empty(); });
        second.Free();
    }
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("\"sessions\""), std::string::npos);
    EXPECT_EQ(versionChecks, 2);
}
