#pragma once

#include "multiplayer/PrivateRoomInfo.h"
#include "network/ServerInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using ServerInfoList = std::vector<ServerInfo>;
using RoomInfoList = std::vector<PrivateRoomInfo>;

// The client of the room service, which keeps the cloud session servers and the
// users' private rooms. Every operation but DeleteTokenPath is one request that
// blocks the calling thread until an HTTP worker has run it; nothing is cached and
// nothing is retried. A failed request or an unreadable answer gives the operation's
// empty result: an empty list, false, or a server named "DNE" (FindPrivateRoom).
class ServerSecretaryRelay
{
public:
    // The random numbers access codes are drawn from.
    using RandomSource = std::function<uint32_t()>;

    // The member of a server record that names the room's datagram port; the room
    // service's own records have none.
    static constexpr const char* kServerUDPPortMember = "udp_port";
    // An answer's list may hold at most this many entries.
    static constexpr size_t kMaxListLength = 65536;
    // Written by the host in the program-data folder.
    static constexpr const char* kTokenFile = "token.json";
    // Setting: the account key that Core gives the relay it builds.
    static constexpr const char* kAccountKeySetting = "roomAccountKey";

    ServerSecretaryRelay() = default;

    // The running cloud servers of this build's processor hash, in the service's order.
    static ServerInfoList GetServerInfos();
    // The server of the room with this access code; its name is "DNE" when the service
    // knows no such room.
    static ServerInfo FindPrivateRoom(const std::string& accessCode);
    // The same; serviceReached says whether the service answered at all, so that a
    // room it does not know is told from a service that could not be asked.
    static ServerInfo FindPrivateRoom(const std::string& accessCode, bool& serviceReached);
    // A fresh six-character code that no room listed by the service uses.
    std::string GetAccessCode() const;
    // The rooms booked under the account key; their durations are 0.
    RoomInfoList GetPrivateRooms() const;
    // Books the room under the account key; true when the service accepted it.
    bool SchedulePrivateInstance(const PrivateRoomInfo& room) const;
    static bool DeleteScheduledRoom(const std::string& accessCode);
    // True only when the service answers 200 with exactly "True".
    static bool checkValidRoomHash(const std::string& roomHash);
    // Deletes the cached token file; nothing happens when there is none.
    static void DeleteTokenPath();

    void SetAccountKey(const std::string& accountKey) { m_accountKey = accountKey; }
    const std::string& GetAccountKey() const { return m_accountKey; }

    // Test seam: draws come from the source in place of the system's secure random
    // source until it is set back to null.
    static void SetRandomSource(RandomSource source);

    // Six characters of "0123456789abcdefghijklmnopqrstuvwxyz", drawn without asking
    // the service.
    static std::string GenerateAccessCode();

private:

    // The key under which the room service keeps this user's rooms.
    std::string m_accountKey = "-1";
};
