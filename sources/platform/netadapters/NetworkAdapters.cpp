#include "platform/netadapters/NetworkAdapters.h"

#include "tqframework/logging/Logging.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Platform
{
std::vector<NetworkAdapter> SystemNetworkAdapters::List() const
{
    std::vector<NetworkAdapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        LogMessage(LogError, "Could not read the network adapter list: %s", std::strerror(errno));
        ZVLOG_LOCATION();
        return adapters;
    }
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        // Every interface has one link-layer entry; the others are its IP addresses.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        NetworkAdapter adapter;
        adapter.name = entry->ifa_name ? entry->ifa_name : "";
        adapter.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
        adapter.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        adapters.push_back(std::move(adapter));
    }
    freeifaddrs(list);
    return adapters;
}

std::optional<HardwareAddress> FirstHardwareAddress(const INetworkAdapters& adapters)
{
    for (const NetworkAdapter& adapter : adapters.List())
    {
        if (adapter.loopback || adapter.hardwareAddress.size() != 6)
            continue;
        HardwareAddress address{};
        std::copy(adapter.hardwareAddress.begin(), adapter.hardwareAddress.end(), address.begin());
        return address;
    }
    return std::nullopt;
}

std::vector<uint32_t> NetworkAddresses()
{
    std::vector<uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        LogMessage(LogError, "Could not read the network addresses: %s", std::strerror(errno));
        return addresses;
    }
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK) != 0 ||
            (entry->ifa_flags & IFF_UP) == 0)
            continue;
        addresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
    }
    freeifaddrs(list);
    return addresses;
}
} // namespace Platform
