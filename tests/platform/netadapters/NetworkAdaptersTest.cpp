#include "platform/netadapters/NetworkAdapters.h"

#include <gtest/gtest.h>

namespace
{
class ListedAdapters : public Platform::INetworkAdapters
{
public:
    explicit ListedAdapters(std::vector<Platform::NetworkAdapter> adapters) : m_adapters(std::move(adapters)) {}
    std::vector<Platform::NetworkAdapter> List() const override { return m_adapters; }

private:
    std::vector<Platform::NetworkAdapter> m_adapters;
};
} // namespace

TEST(NetworkAdapters, TheSystemListHasTheLoopbackAndItIsNeverTheFirstAddress)
{
    const std::vector<Platform::NetworkAdapter> adapters = Platform::SystemNetworkAdapters().List();
    bool loopback = false;
    for (const Platform::NetworkAdapter& adapter : adapters)
        loopback = loopback || (adapter.name == "lo" && adapter.loopback);
    EXPECT_TRUE(loopback);

    const std::optional<Platform::HardwareAddress> first =
        Platform::FirstHardwareAddress(Platform::SystemNetworkAdapters());
    for (const Platform::NetworkAdapter& adapter : adapters)
    {
        if (adapter.loopback || adapter.hardwareAddress.size() != 6)
            continue;
        ASSERT_TRUE(first.has_value());
        EXPECT_TRUE(std::equal(first->begin(), first->end(), adapter.hardwareAddress.begin()));
        break;
    }
}

TEST(NetworkAdapters, TheFirstAddressSkipsLoopbacksAndOtherLengths)
{
    const std::vector<uint8_t> ethernet = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    const ListedAdapters adapters({{"lo", true, {0, 0, 0, 0, 0, 0}},
                                   {"ib0", false, std::vector<uint8_t>(20, 0x80)},
                                   {"tun0", false, {}},
                                   {"eth0", false, ethernet},
                                   {"eth1", false, {1, 2, 3, 4, 5, 6}}});
    const std::optional<Platform::HardwareAddress> first = Platform::FirstHardwareAddress(adapters);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(std::equal(first->begin(), first->end(), ethernet.begin()));

    EXPECT_FALSE(Platform::FirstHardwareAddress(ListedAdapters({{"lo", true, {0, 0, 0, 0, 0, 0}}})).has_value());
    EXPECT_FALSE(Platform::FirstHardwareAddress(ListedAdapters({})).has_value());
}
