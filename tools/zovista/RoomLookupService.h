#pragma once

#include "platform/sockets/TCPSocket.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The room command's own answer to the private-room lookup, so that a room's code
// is found on a network without the room service: an HTTP listener that answers the
// relay's findPrivateInstance request for the one room this process runs with the
// room service's server record, and every other request with 404. The record's
// address is the one the asking machine reached this one at.
class RoomLookupService
{
public:
    struct Room
    {
        std::string accessCode;
        std::string name;
        std::string processorHash;
        // The room's datagram port, which the answer names so that a join goes to
        // this room and no other on the same address.
        uint16_t udpPort = 0;
    };

    explicit RoomLookupService(Room room);
    ~RoomLookupService();
    RoomLookupService(const RoomLookupService&) = delete;
    RoomLookupService& operator=(const RoomLookupService&) = delete;

    // Listens on every interface; false with the reason when the port is taken.
    bool Start(uint16_t port, std::string& error);
    // Accepts, reads and answers what has arrived, without waiting. One slow asker,
    // or many connections that send nothing, never keep the others from an answer.
    void Poll();
    // The users the answers give as the room's count.
    void SetUserCount(int count) { m_userCount = count; }

    // The record the room service gives for a room: instance_id, public_ip, region,
    // usercount and proc_hash, and the room's udp_port.
    static std::string ServerRecord(const Room& room, uint32_t address, int userCount);
    // Whether the request target is the lookup of that code: a path that ends in
    // "/serverApp/findPrivateInstance/<code>", with or without a final "/".
    static bool IsLookupOf(const std::string& target, const std::string& accessCode);

private:
    struct Pending
    {
        std::string received;
        std::chrono::steady_clock::time_point opened;
        // The asker's IPv4 address.
        uint32_t address = 0;
    };
    void Close(SocketHandle connection);
    // Closes the connections that have waited longest while too many wait, in all or
    // from one address.
    void KeepWithinBounds();
    // The answer to one whole request; empty while the request is not complete.
    std::string AnswerTo(const std::string& request, uint32_t localAddress, bool& complete) const;

    Room m_room;
    int m_userCount = 0;
    std::unique_ptr<TCPSocket> m_listener;
    std::map<SocketHandle, Pending> m_pending;
};
