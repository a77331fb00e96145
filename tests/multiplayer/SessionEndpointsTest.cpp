#include "multiplayer/SessionEndpoints.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
struct PortCase
{
    const char* what;
    int udp, tcp, first, last;
    uint16_t wantUDP, wantTCP, wantFirst, wantLast;
    bool warns;
};

class SessionEndpointsSettings : public testing::TestWithParam<PortCase>
{
protected:
    void TearDown() override
    {
        const Network::NetworkEndpoints defaults;
        ConfigManager::SetIntVariable(SessionEndpoints::kServerUDPSetting, defaults.serverUDPPort);
        ConfigManager::SetIntVariable(SessionEndpoints::kServerTCPSetting, defaults.serverTCPBasePort);
        ConfigManager::SetIntVariable(SessionEndpoints::kLocalTCPFirstSetting, defaults.clientTCPFirstPort);
        ConfigManager::SetIntVariable(SessionEndpoints::kLocalTCPLastSetting, defaults.clientTCPLastPort);
    }
};

TEST_P(SessionEndpointsSettings, PortsComeFromTheSettingsAndUnusableOnesFallBack)
{
    const PortCase& c = GetParam();
    ConfigManager::SetIntVariable(SessionEndpoints::kServerUDPSetting, c.udp);
    ConfigManager::SetIntVariable(SessionEndpoints::kServerTCPSetting, c.tcp);
    ConfigManager::SetIntVariable(SessionEndpoints::kLocalTCPFirstSetting, c.first);
    ConfigManager::SetIntVariable(SessionEndpoints::kLocalTCPLastSetting, c.last);
    ZvTest::LogCapture log;
    const Network::NetworkEndpoints endpoints = SessionEndpoints::FromSettings();
    EXPECT_EQ(endpoints.serverUDPPort, c.wantUDP);
    EXPECT_EQ(endpoints.serverTCPBasePort, c.wantTCP);
    EXPECT_EQ(endpoints.clientTCPFirstPort, c.wantFirst);
    EXPECT_EQ(endpoints.clientTCPLastPort, c.wantLast);
    EXPECT_EQ(log.Contains("W: "), c.warns) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEndpointsSettings,
    testing::Values(PortCase{"the shipped defaults", 80, 27028, 27017, 27027, 80, 27028, 27017, 27027, false},
                    PortCase{"a second room on one machine", 41000, 42000, 0, 0, 41000, 42000, 0, 0, false},
                    PortCase{"out of range, clamped", -5, 27028, 27017, 70000, 0, 27028, 27017, 65535, false},
                    PortCase{"32 slots would pass 65535", 80, 65510, 27017, 27027, 80, 27028, 27017, 27027, true},
                    PortCase{"local range ends before it begins", 80, 27028, 30000, 29999, 80, 27028, 27017, 27027,
                             true}),
    [](const testing::TestParamInfo<PortCase>& info) { return std::to_string(info.index); });
} // namespace
