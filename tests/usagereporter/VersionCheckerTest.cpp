#include "usagereporter/VersionChecker.h"

#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "platform/messagebox/MessageBoxCheck.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <thread>

namespace VersionCheckerTests
{
using TQ::Platform::MessageBoxResult;
using ZvTest::HttpExchange;
using ZvTest::HttpReply;

HttpReply Plain(const std::string& body)
{
    HttpReply reply;
    reply.body = body;
    return reply;
}

HttpReply Json(const std::string& body)
{
    HttpReply reply;
    reply.body = body;
    reply.contentType = "application/json";
    return reply;
}

class VersionCheckerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_config.emplace("XDG_CONFIG_HOME", (m_dir / "config").string());
        ConfigManager::SetStringVariable("serverAppAddress", m_backend.Url(""));
        WebUtils::Service::GetInstance().Init(2);
    }
    void TearDown() override
    {
        WebUtils::Service::GetInstance().Shutdown();
        m_config.reset();
    }

    // The status once it leaves 0, or 0 after the wait.
    static int32_t Settled(const VersionChecker& checker, int32_t until = 1)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (checker.IsUpdateAvailable() < until && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return checker.IsUpdateAvailable();
    }
    void WaitIdle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!WebUtils::Service::GetInstance().Finished() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_config;
    ZvTest::LoopbackHttpServer m_backend;
};

TEST_F(VersionCheckerTest, TheAnswerDecidesTheStatus)
{
    const struct
    {
        const char* what;
        const char* build;
        HttpReply answer;
        int32_t status;
    } cases[] = {
        {"same version", "1500", Json(R"({"version": "1500"})"), VersionChecker::UpToDate},
        {"number member", "1500", Json(R"({"version": 1499})"), VersionChecker::UpToDate},
        {"leading digits", "1500", Json(R"({"version": "1500abc"})"), VersionChecker::UpToDate},
        {"no version member", "1500", Json(R"({"latest": "2000"})"), VersionChecker::NoVersionInAnswer},
        {"not declared as JSON", "1500", Plain(R"({"version": "2000"})"), VersionChecker::NoVersionInAnswer},
        {"not JSON at all", "1500", Json("<html>"), VersionChecker::NoVersionInAnswer},
        {"local build", "local", Json(R"({"version": "99999"})"), VersionChecker::UpToDate},
    };
    for (const auto& c : cases)
    {
        m_backend.Handle("/serverApp/latestVersion/", [&c](const HttpExchange&) { return c.answer; });
        VersionChecker checker(c.build, "install-1");
        EXPECT_EQ(Settled(checker), c.status) << c.what;
        WaitIdle();
    }
    m_backend.Handle("/serverApp/latestVersion/", [](const HttpExchange&) { return Json(R"({"version": "1"})"); });
    const std::vector<HttpExchange> received = m_backend.Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().method, "GET");
    EXPECT_EQ(received.front().target, "/serverApp/latestVersion/?license=install-1&version=1500");
    EXPECT_EQ(received.back().target, "/serverApp/latestVersion/?license=install-1&version=2147483647");

    VersionChecker local("local", "x");
    EXPECT_TRUE(local.IsLocalBuild());
    EXPECT_EQ(local.GetBuildNumber(), INT_MAX);
    EXPECT_EQ(VersionChecker("12ab", "x").GetBuildNumber(), 12);
    EXPECT_EQ(VersionChecker("abc", "x").GetBuildNumber(), 0);
    WaitIdle();
}

TEST_F(VersionCheckerTest, ANewerVersionAsksForItsInstallerAfterAPause)
{
    std::chrono::steady_clock::time_point answered;
    std::chrono::steady_clock::time_point asked;
    m_backend.Handle("/serverApp/latestVersion/", [&](const HttpExchange&) {
        answered = std::chrono::steady_clock::now();
        return Json(R"({"version": "1501"})");
    });
    m_backend.Handle("/serverApp/getInstallerName/", [&](const HttpExchange&) {
        asked = std::chrono::steady_clock::now();
        return Json(R"({"fileName": "ZovistaSetup-1501.exe"})");
    });
    VersionChecker checker("1500", "install-1");
    ASSERT_EQ(Settled(checker, VersionChecker::UpdateAvailable), VersionChecker::UpdateAvailable);
    EXPECT_EQ(checker.GetUpdateInstallerName(), "ZovistaSetup-1501.exe");
    EXPECT_GE(asked - answered, std::chrono::milliseconds(90));

    // A failing second request leaves the status at 0 for good.
    m_backend.Handle("/serverApp/getInstallerName/", [](const HttpExchange&) {
        HttpReply reply;
        reply.status = 500;
        return reply;
    });
    VersionChecker failing("1500", "install-1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WaitIdle();
    EXPECT_EQ(failing.IsUpdateAvailable(), VersionChecker::NoAnswerYet);
    EXPECT_EQ(m_backend.Received().size(), 4u);
}

// The checker may go while its second request waits to be sent.
TEST_F(VersionCheckerTest, DestroyingTheCheckerWithRequestsPendingIsClean)
{
    m_backend.Handle("/serverApp/latestVersion/", [](const HttpExchange&) { return Json(R"({"version": "9"})"); });
    {
        VersionChecker checker("1", "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WaitIdle();
    for (const HttpExchange& exchange : m_backend.Received())
        EXPECT_EQ(exchange.target.find("getInstallerName"), std::string::npos) << "nothing is queued for a gone checker";
}

TEST_F(VersionCheckerTest, TheUpdateQuestionRemembersNotToAskAgain)
{
    VersionChecker checker("local", "x");
    // Nobody to ask: 1 at once.
    EXPECT_EQ(checker.AskShouldUpdate(), 1);
    {
        ZvTest::ScriptedMessageBoxes boxes({MessageBoxResult::Yes, MessageBoxResult::No});
        EXPECT_EQ(checker.AskShouldUpdate(), TQ::Platform::kMessageBoxCheckYes);
        EXPECT_EQ(checker.AskShouldUpdate(), TQ::Platform::kMessageBoxCheckNo);
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, "A new version of Zovista is available. Would you like to install it now?");
        EXPECT_EQ(shown[0].caption, "Update Available");
        EXPECT_EQ(shown[0].buttons, TQ::Platform::MessageBoxButtons::YesNo);
        EXPECT_EQ(shown[0].icon, TQ::Platform::MessageBoxIcon::Information);
        ASSERT_TRUE(shown[0].dontShowAgain);
    }
    // The user ticks "don't show again": later questions answer 1 without a box.
    TQ::Platform::SetMessageBoxCallback([](const TQ::Platform::MessageBoxRequest& request) {
        *request.dontShowAgain = true;
        return MessageBoxResult::No;
    });
    EXPECT_EQ(checker.AskShouldUpdate(), TQ::Platform::kMessageBoxCheckNo);
    int shownAfter = 0;
    TQ::Platform::SetMessageBoxCallback([&](const TQ::Platform::MessageBoxRequest&) {
        ++shownAfter;
        return MessageBoxResult::Yes;
    });
    EXPECT_EQ(VersionChecker("2000", "x").AskShouldUpdate(), 1);
    EXPECT_EQ(shownAfter, 0);
    TQ::Platform::SetMessageBoxCallback({});
    WaitIdle();
}
} // namespace VersionCheckerTests
