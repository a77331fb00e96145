#include "vrselector/VRSelector.h"

#include "cloudcompute/CloudXRConcierge.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "platform/processes/ProcessControl.h"
#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

namespace
{
struct QuietProcessControl : TQ::Platform::ProcessControl
{
    int StopProcessesByName(const std::string&) override { return 0; }
    bool EndFirstProcessByName(const std::string&) override { return false; }
};

// The application's own reporter, as Core installs it in the VR selector, posting to
// a concierge on the loopback.
class ConciergeReportTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_selector = m_core->GetVRSelector();
        ASSERT_NE(m_selector, nullptr);
        ASSERT_NE(m_core->GetCloudXRConcierge(), nullptr);
        ConfigManager::SetStringVariable(CloudXRConcierge::kAddressSetting, m_concierge.Url(""));
        m_selector->SetHeadsetFactory(m_factory);
        TQ::Platform::ProcessControl::Set(m_processes);
    }

    void TearDown() override
    {
        m_selector->SetAutoBindSteamVR(false);
        TQ::Platform::ProcessControl::Set(nullptr);
        WindowedApplicationTest::TearDown();
    }

    void Tick(float dt, int times = 1)
    {
        const TQ::ScreenBufferSizes sizes{kWindowSize, kWindowSize, kWindowSize, kWindowSize};
        for (int i = 0; i < times; ++i)
            m_selector->Update(sizes, glm::vec2(1.0f), dt);
    }

    // The targets posted so far, once there are count of them (at most 10 s).
    std::vector<std::string> Posted(size_t count) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_concierge.Received().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> targets;
        for (const ZvTest::HttpExchange& exchange : m_concierge.Received())
            if (exchange.method == "POST")
                targets.push_back(exchange.target);
        return targets;
    }

    ZvTest::LoopbackHttpServer m_concierge;
    VRSelector* m_selector = nullptr;
    std::shared_ptr<ZvTest::FakeHeadsetFactory> m_factory = std::make_shared<ZvTest::FakeHeadsetFactory>();
    std::shared_ptr<QuietProcessControl> m_processes = std::make_shared<QuietProcessControl>();
};
} // namespace

TEST_F(ConciergeReportTest, TheAutoBindReportsTheAddressFirstAndThenTheStatusWords)
{
    ZvTest::LogCapture quiet;
    m_selector->SetAutoBindSteamVR(true);
    Tick(5.0f, 6);
    EXPECT_TRUE(m_concierge.Received().empty());
    Tick(5.0f);
    // 35 s: the machine's first adapter (none on some machines leaves the segment empty).
    std::vector<std::string> posted = Posted(1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(std::regex_match(posted[0], std::regex("/serverApp/acceptMacAddress/"
                                                       "([0-9A-F]{2}(:[0-9A-F]{2}){5})?/")))
        << posted[0];
    EXPECT_TRUE(quiet.Contains("setting error message - task kill vrmonitor.exe"));

    Tick(5.0f, 7);
    posted = Posted(2);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1], "/serverApp/acceptServerStatus/Ready/");

    // Bound to a headset nobody wears: active, then stale once 1200 s have passed.
    m_factory->openVRReady = true;
    Tick(5.0f, 4);
    ASSERT_EQ(m_selector->GetCurrentState(), VRSelector::OpenVR);
    const size_t before = Posted(2).size();
    Tick(5.0f, 7);
    posted = Posted(before + 1);
    ASSERT_EQ(posted.size(), before + 1);
    EXPECT_EQ(posted.back(), "/serverApp/acceptServerStatus/Active/");
    // Reports every 35 s up to 1325 s; the two workers may deliver them in either order.
    Tick(5.0f, 240);
    posted = Posted(before + 35);
    ASSERT_EQ(posted.size(), before + 35);
    const auto count = [&posted](const char* word) {
        return std::count(posted.begin(), posted.end(), std::string("/serverApp/acceptServerStatus/") + word + "/");
    };
    EXPECT_EQ(count("Ready"), 1);
    EXPECT_GE(count("Stale"), 1);
    EXPECT_EQ(count("Active") + count("Stale"), 35);
    m_factory->openVRReady = false;
}
