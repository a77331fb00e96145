#pragma once

#include "network/NetworkEndpoints.h"
#include "network/ServerInfo.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PacketManager;

// The rooms of the local network as a menu lists them while it is open: every few
// seconds a discovery request goes to the network's broadcast address (while the
// machine has a network address) and to this machine, each on the server ports the
// client asks, and the rooms that answered
// are listed with the address and port they answered from. A room that has not
// answered for a while is dropped, so a room that stops leaves the list. It has a
// socket of its own: looking for rooms changes nothing of the session client, which
// may be idle or in a room meanwhile. Frame thread only.
class LocalRoomFinder
{
public:
    using Clock = std::chrono::steady_clock;
    // Opens the datagram transport the requests go out on; the system chooses its port.
    using TransportFactory = std::function<std::shared_ptr<PacketManager>()>;

    // Between two requests.
    static constexpr std::chrono::milliseconds kAskInterval{1500};
    // A room that has not answered for this long is no longer listed.
    static constexpr std::chrono::milliseconds kForgetAfter{5000};

    explicit LocalRoomFinder(const Network::NetworkEndpoints& endpoints, TransportFactory factory = {});
    ~LocalRoomFinder();
    LocalRoomFinder(const LocalRoomFinder&) = delete;
    LocalRoomFinder& operator=(const LocalRoomFinder&) = delete;

    // Takes in the answers that have come, forgets the rooms silent too long, and
    // asks again when the interval has passed (at once on the first call). True when
    // the list changed.
    bool Refresh(Clock::time_point now = Clock::now());
    // Closes the socket; the list is kept until the next Refresh updates it.
    void Stop();
    bool IsAsking() const { return m_transport != nullptr; }

    // The rooms, in the order they first answered.
    const std::vector<ServerInfo>& GetRooms() const { return m_rooms; }
    // Whether the listed room is the one the client joined, however it was joined: by
    // its link the room may be known at the loopback address while the list has it at
    // this machine's address on the network (or the other way round), and its port
    // only once it has answered.
    static bool IsJoinedRoom(const ServerInfo& listed, const ServerInfo& joined,
                             const std::vector<uint32_t>& ownAddresses);

private:
    void Ask();
    // True when the list changed.
    bool Take(ServerInfo room, Clock::time_point now);
    bool Forget(Clock::time_point now);

    Network::NetworkEndpoints m_endpoints;
    TransportFactory m_factory;
    std::shared_ptr<PacketManager> m_transport;
    Clock::time_point m_nextAsk{};
    std::vector<ServerInfo> m_rooms;
    std::vector<Clock::time_point> m_lastAnswer;
};
