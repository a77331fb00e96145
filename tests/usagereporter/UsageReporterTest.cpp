#include "usagereporter/UsageReporter.h"

#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/XorScramble.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace UsageReporterTests
{
namespace fs = boost::filesystem;
using ZvTest::HttpExchange;
using ZvTest::HttpReply;

const char* const kKey = "Qa7Zk2Lm";

class UsageReporterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_state.emplace("XDG_STATE_HOME", (m_dir / "state").string());
        fs::create_directories(m_dir / "state" / "Zovista");
        ConfigManager::SetStringVariable(UsageReporter::kLogKeySetting, kKey);
        ConfigManager::SetStringVariable("serverAppAddress", m_backend.Url(""));
        m_backend.Handle("/serverApp/reportUsage/", [this](const HttpExchange&) {
            ++m_reports;
            HttpReply reply;
            reply.status = m_status.load();
            return reply;
        });
        WebUtils::Service::GetInstance().Init(1);
    }
    void TearDown() override
    {
        WebUtils::Service::GetInstance().Shutdown();
        TaskManager::GetInstance().WaitUntilIdle();
        m_state.reset();
    }

    fs::path LogFile() const { return m_dir / "state" / "Zovista" / "metrics.json"; }

    std::string RawLog() const
    {
        std::ifstream in(LogFile().string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string PlainLog(const char* key = kKey) const
    {
        std::string text = RawLog();
        XorScramble(text.data(), text.size(), key);
        return text;
    }
    Json::Value Document() const
    {
        Json::Value document;
        std::string errors;
        const std::string text = PlainLog();
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &document, &errors)) << errors;
        return document;
    }
    void WriteLog(const std::string& plain, const char* key)
    {
        std::string bytes = plain;
        XorScramble(bytes.data(), bytes.size(), key);
        std::ofstream(LogFile().string(), std::ios::binary) << bytes;
    }
    // Waits for the backend to have been asked and the answer to have been handled.
    void WaitForReports(int count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_reports.load() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(m_reports.load(), count);
        const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!WebUtils::Service::GetInstance().Finished() && std::chrono::steady_clock::now() < idle)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_state;
    ZvTest::LoopbackHttpServer m_backend;
    std::atomic<int> m_reports{0};
    std::atomic<int> m_status{200};
};

TEST_F(UsageReporterTest, BuildTextsGiveTheBuildNumber)
{
    const struct
    {
        const char* text;
        int build;
    } cases[] = {{"local", -1}, {"1234", 1234}, {"12ab", 12}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        UsageReporter reporter(c.text, "id");
        EXPECT_EQ(reporter.GetSession().buildNumber, c.build) << c.text;
        TaskManager::GetInstance().WaitUntilIdle();
    }
}

// The first run sends nothing and soon holds its session; counts and times add up;
// a rewrite comes only after more than 30 s of running time.
TEST_F(UsageReporterTest, AFirstRunKeepsItsSessionScrambledAndRewritesItEveryThirtySeconds)
{
    UsageReporter reporter("1500", "install-1");
    TaskManager::GetInstance().WaitUntilIdle();
    EXPECT_EQ(m_reports.load(), 0);
    const std::string raw = RawLog();
    ASSERT_FALSE(raw.empty());
    EXPECT_NE(raw[0], '{') << "the file is not JSON without the key";
    EXPECT_EQ(PlainLog().substr(0, 1), "{") << "no length prefix";
    EXPECT_EQ(PlainLog().back(), '\n');
    Json::Value document = Document();
    ASSERT_EQ(document["sessions"].size(), 1u);
    EXPECT_EQ(document["sessions"][0]["license"].asString(), "install-1");
    EXPECT_EQ(document["sessions"][0]["build"].asInt(), 1500);
    EXPECT_EQ(document["sessions"][0]["timestamp"].asString().size(), 20u);
    EXPECT_NE(PlainLog().find("\n   \"sessions\""), std::string::npos) << "styled, three-space indent";

    reporter.LogEvent("opened");
    reporter.LogEvent("opened");
    reporter.UpdateLogTime("PointerR_NoToolL", 0.5f);
    reporter.UpdateLogTime("PointerR_NoToolL", 1.5f);
    for (int i = 0; i < 3; ++i)
        reporter.Update(10.0f);
    TaskManager::GetInstance().WaitUntilIdle();
    EXPECT_EQ(Document()["sessions"][0]["runtime"].asFloat(), 0.0f) << "30 s is not above 30 s";
    reporter.Update(10.0f);
    TaskManager::GetInstance().WaitUntilIdle();
    document = Document();
    ASSERT_EQ(document["sessions"].size(), 1u);
    EXPECT_EQ(document["sessions"][0]["runtime"].asFloat(), 40.0f);
    EXPECT_EQ(document["sessions"][0]["events"]["opened"].asInt(), 2);
    EXPECT_EQ(document["sessions"][0]["logtimes"]["PointerR_NoToolL"].asFloat(), 2.0f);
    reporter.Update(30.0f);
    TaskManager::GetInstance().WaitUntilIdle();
    EXPECT_EQ(Document()["sessions"][0]["runtime"].asFloat(), 40.0f) << "the count restarted at the write";
}

// An earlier run's sessions go to the backend at the next start; only a 200 lets
// them go, after which the file holds the current session alone.
TEST_F(UsageReporterTest, TheNextStartDeliversTheLogAndForgetsItOnlyWhenAccepted)
{
    {
        UsageReporter first("1500", "install-1");
        first.LogEvent("first run");
        TaskManager::GetInstance().WaitUntilIdle();
    }
    m_status = 201;
    {
        UsageReporter second("1500", "install-1");
        WaitForReports(1);
        TaskManager::GetInstance().WaitUntilIdle();
        EXPECT_EQ(Document()["sessions"].size(), 2u) << "201 keeps the log";
        const std::vector<HttpExchange> received = m_backend.Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "POST");
        EXPECT_NE(received[0].body.find("\"license\" : \"install-1\""), std::string::npos) << "sent unscrambled";
    }
    m_status = 200;
    {
        UsageReporter third("1501", "install-1");
        WaitForReports(2);
        TaskManager::GetInstance().WaitUntilIdle();
        // The start's own snapshot may still land after the file was deleted; the
        // next rewrite holds the current session alone.
        third.Update(31.0f);
        TaskManager::GetInstance().WaitUntilIdle();
        const Json::Value document = Document();
        ASSERT_EQ(document["sessions"].size(), 1u);
        EXPECT_EQ(document["sessions"][0]["build"].asInt(), 1501);
    }
}

TEST_F(UsageReporterTest, ALogThatDoesNotReadIsDroppedWithTwoWarnings)
{
    const struct
    {
        const char* what;
        std::string plain;
        const char* key;
    } cases[] = {
        {"another key", "{\"sessions\": []}\n", "Other123"},
        {"cut short", "{\"sessions\": [", kKey},
        {"no list of sessions", "{\"sessions\": 5}\n", kKey},
    };
    // The backend refuses, so that the file stays to be read.
    m_status = 500;
    for (const auto& c : cases)
    {
        WriteLog(c.plain, c.key);
        ZvTest::LogCapture log;
        {
            UsageReporter reporter("1", "id");
            TaskManager::GetInstance().WaitUntilIdle();
            EXPECT_EQ(Document()["sessions"].size(), 1u) << c.what << ": only the current session";
        }
        EXPECT_TRUE(log.Contains("Failed to parse log file: ")) << c.what;
        EXPECT_TRUE(log.Contains("Any existing log data has been lost")) << c.what;
        WebUtils::Service::GetInstance().Shutdown();
        WebUtils::Service::GetInstance().Init(1);
    }
}

// The answer to the upload may come after the reporter is gone.
TEST_F(UsageReporterTest, DestroyingTheReporterWithAnUploadPendingIsClean)
{
    WriteLog("{\"sessions\": []}\n", kKey);
    std::atomic<bool> release{false};
    m_backend.Handle("/serverApp/reportUsage/", [&](const HttpExchange&) {
        ++m_reports;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return HttpReply();
    });
    {
        UsageReporter reporter("1", "id");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_reports.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    release = true;
    WebUtils::Service::GetInstance().Shutdown();
    TaskManager::GetInstance().WaitUntilIdle();
    EXPECT_EQ(m_reports.load(), 1);
}
} // namespace UsageReporterTests
