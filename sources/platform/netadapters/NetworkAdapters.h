#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform
{
// One network interface of the machine as the system lists it.
struct NetworkAdapter
{
    std::string name;
    bool loopback = false;
    // The link-layer address; 6 bytes for Ethernet and Wi-Fi, other lengths elsewhere.
    std::vector<uint8_t> hardwareAddress;
};

using HardwareAddress = std::array<uint8_t, 6>;

// The machine's network interfaces in the system's order.
class INetworkAdapters
{
public:
    virtual ~INetworkAdapters() = default;
    // Empty when the list cannot be read (logged).
    virtual std::vector<NetworkAdapter> List() const = 0;
};

// The system's list, read from the link-layer entries of getifaddrs.
class SystemNetworkAdapters : public INetworkAdapters
{
public:
    std::vector<NetworkAdapter> List() const override;
};

// The hardware address of the first adapter that is not a loopback and has a 6-byte
// address; none when there is no such adapter.
std::optional<HardwareAddress> FirstHardwareAddress(const INetworkAdapters& adapters);

// The IPv4 addresses of the machine's interfaces that are up and not loopbacks
// (first octet most significant), in the system's order; empty when the list cannot
// be read (logged).
std::vector<uint32_t> NetworkAddresses();
} // namespace Platform
