#include "multiplayer/LocalRoomFinder.h"

#include "network/Discovery.h"
#include "network/Packet.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/UDPPacketHeader.h"
#include "network/UDPPacketManager.h"
#include "platform/netadapters/NetworkAdapters.h"
#include "platform/sockets/Socket.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

namespace
{
bool IsLoopback(uint32_t address)
{
    return (address >> 24) == 127;
}

// One room answering twice: once from this machine's loopback, once from its
// address on the network.
bool SameRoom(const ServerInfo& a, const ServerInfo& b)
{
    return a.port == b.port && a.name == b.name && a.accessCode == b.accessCode && a.procHash == b.procHash;
}

std::shared_ptr<PacketManager> OpenDatagramSocket()
{
    auto udp = std::make_shared<UDPPacketManager>(0);
    udp->Start();
    return udp;
}
} // namespace

bool LocalRoomFinder::IsJoinedRoom(const ServerInfo& listed, const ServerInfo& joined,
                                   const std::vector<uint32_t>& ownAddresses)
{
    if (listed.name != joined.name || (joined.port != 0 && listed.port != joined.port))
        return false;
    if (listed.address == joined.address)
        return true;
    const auto isOwn = [&](uint32_t address) {
        return IsLoopback(address) || std::find(ownAddresses.begin(), ownAddresses.end(), address) != ownAddresses.end();
    };
    return isOwn(listed.address) && isOwn(joined.address);
}

LocalRoomFinder::LocalRoomFinder(const Network::NetworkEndpoints& endpoints, TransportFactory factory)
    : m_endpoints(endpoints), m_factory(factory ? std::move(factory) : TransportFactory(OpenDatagramSocket))
{
}

LocalRoomFinder::~LocalRoomFinder()
{
    Stop();
}

void LocalRoomFinder::Stop()
{
    if (m_transport)
        m_transport->Close();
    m_transport.reset();
    m_nextAsk = {};
}

bool LocalRoomFinder::Refresh(Clock::time_point now)
{
    if (!m_transport)
        m_transport = m_factory();
    bool changed = false;
    if (m_transport)
    {
        for (int count = m_transport->GetPacketCount(); count > 0; --count)
        {
            const Network::Packet packet = m_transport->PopPacket();
            const char* data = packet.GetData();
            const size_t size = packet.GetLength();
            if (!Network::HasPacketTag(data, size))
                continue;
            try
            {
                if (Network::ReadPacketHeader(data, size).type != DiscoveryReply)
                    continue;
                ServerInfo room = Network::ReadDiscoveryReply(data, size, packet.GetAddress());
                room.port = packet.GetPort();
                changed = Take(std::move(room), now) || changed;
            }
            catch (const std::exception& error)
            {
                LogMessage(LogWarning, "A room's answer on the network cannot be read: %s", error.what());
            }
        }
    }
    changed = Forget(now) || changed;
    if (m_transport && now >= m_nextAsk)
    {
        Ask();
        m_nextAsk = now + kAskInterval;
    }
    return changed;
}

void LocalRoomFinder::Ask()
{
    const Network::Datagram request = Network::BuildDiscoveryRequest();
    std::vector<uint16_t> ports{m_endpoints.serverUDPPort};
    if (m_endpoints.fallbackServerUDPPort != 0 && m_endpoints.fallbackServerUDPPort != m_endpoints.serverUDPPort)
        ports.push_back(m_endpoints.fallbackServerUDPPort);
    // The loopback as well: a room on this machine is found on one that has no
    // network. Without one the broadcast cannot leave (each request would fail and
    // say so), and this machine is asked alone.
    std::vector<uint32_t> addresses;
    if (IsLoopback(m_endpoints.discoveryAddress) || !Platform::NetworkAddresses().empty())
        addresses.push_back(m_endpoints.discoveryAddress);
    if (!IsLoopback(m_endpoints.discoveryAddress))
        addresses.push_back(kLoopbackAddress);
    for (const uint32_t address : addresses)
        for (const uint16_t port : ports)
        {
            Network::Packet packet(request.data(), request.size());
            packet.SetEndpoint(port, address);
            packet.SetBroadcast(!IsLoopback(address));
            m_transport->SendPacket(packet);
        }
}

bool LocalRoomFinder::Take(ServerInfo room, Clock::time_point now)
{
    for (size_t i = 0; i < m_rooms.size(); ++i)
    {
        ServerInfo& listed = m_rooms[i];
        if (listed.address == room.address && listed.port == room.port)
        {
            m_lastAnswer[i] = now;
            // A room started again under another name on the same port.
            if (SameRoom(listed, room))
                return false;
            listed = std::move(room);
            return true;
        }
        if (SameRoom(listed, room) && (IsLoopback(listed.address) || IsLoopback(room.address)))
        {
            m_lastAnswer[i] = now;
            // The address others reach the room at says more than the loopback.
            if (!IsLoopback(listed.address) || IsLoopback(room.address))
                return false;
            listed = std::move(room);
            return true;
        }
    }
    m_rooms.push_back(std::move(room));
    m_lastAnswer.push_back(now);
    return true;
}

bool LocalRoomFinder::Forget(Clock::time_point now)
{
    bool changed = false;
    for (size_t i = m_rooms.size(); i-- > 0;)
    {
        if (now - m_lastAnswer[i] <= kForgetAfter)
            continue;
        m_rooms.erase(m_rooms.begin() + static_cast<std::ptrdiff_t>(i));
        m_lastAnswer.erase(m_lastAnswer.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    return changed;
}
