#include "cloudcompute/CloudXRConcierge.h"
#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "platform/netadapters/NetworkAdapters.h"
#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace
{
class ScriptedAdapters : public Platform::INetworkAdapters
{
public:
    std::vector<Platform::NetworkAdapter> List() const override { return adapters; }
    std::vector<Platform::NetworkAdapter> adapters;
};

class CloudXRConciergeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(CloudXRConcierge::kAddressSetting, m_concierge.Url(""));
    }
    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    // The targets of the requests that arrived, once count have (at most 10 s).
    std::vector<std::string> Targets(size_t count) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_concierge.Received().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> targets;
        for (const ZvTest::HttpExchange& exchange : m_concierge.Received())
        {
            EXPECT_EQ(exchange.method, "POST");
            EXPECT_TRUE(exchange.body.empty());
            targets.push_back(exchange.target);
        }
        return targets;
    }

    ZvTest::LoopbackHttpServer m_concierge;
    std::shared_ptr<ScriptedAdapters> m_adapters = std::make_shared<ScriptedAdapters>();
};
} // namespace

TEST_F(CloudXRConciergeTest, TheAddressOfTheFirstAdapterIsPostedOnce)
{
    m_adapters->adapters = {{"lo", true, {0, 0, 0, 0, 0, 0}}, {"eth0", false, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}}};
    CloudXRConcierge concierge(m_adapters);
    concierge.SendMacAddress();
    EXPECT_EQ(Targets(1), std::vector<std::string>{"/serverApp/acceptMacAddress/0A:1B:2C:3D:4E:5F/"});

    // No adapter: the segment stays empty and the request still goes.
    m_adapters->adapters.clear();
    ZvTest::LogCapture log;
    concierge.SendMacAddress();
    EXPECT_EQ(Targets(2).back(), "/serverApp/acceptMacAddress//");
}

TEST_F(CloudXRConciergeTest, StatusCodesArePostedAsTheirWords)
{
    CloudXRConcierge concierge(m_adapters);
    for (const int32_t code : {0, 1, 2, 7, -1, 3})
        concierge.SendStatus(code);
    const std::vector<std::string> targets = Targets(6);
    // The two workers may deliver in either order.
    std::multiset<std::string> received(targets.begin(), targets.end());
    const std::multiset<std::string> expected = {
        "/serverApp/acceptServerStatus/Launching/", "/serverApp/acceptServerStatus/Ready/",
        "/serverApp/acceptServerStatus/Active/",    "/serverApp/acceptServerStatus/Stale/",
        "/serverApp/acceptServerStatus/Stale/",     "/serverApp/acceptServerStatus/Stale/"};
    EXPECT_EQ(received, expected);
}

TEST_F(CloudXRConciergeTest, TheErrorMessageIsLoggedAndTheResetKeyNever)
{
    CloudXRConcierge concierge(m_adapters);
    ZvTest::LogCapture log;
    concierge.SetErrorMessage("Hmd Not Found (108)");
    EXPECT_TRUE(log.Contains("setting error message - Hmd Not Found (108)"));

    log.Clear();
    concierge.SetResetKey("");
    EXPECT_EQ(log.Text(), "");
    concierge.SetResetKey("K7q-secret-9");
    EXPECT_EQ(log.Text(), "");
    concierge.SetResetKey("");
    const std::string once = log.Text();
    EXPECT_NE(once.find("reset key: "), std::string::npos);
    EXPECT_EQ(once.find("K7q"), std::string::npos);
    EXPECT_EQ(once.find("secret"), std::string::npos);
    concierge.SetResetKey("");
    EXPECT_EQ(log.Text(), once);
    EXPECT_TRUE(m_concierge.Received().empty());
}
