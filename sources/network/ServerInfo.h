#pragma once

#include <cstdint>
#include <string>

// A session server the client knows of, found on the local network or listed by
// the room service.
struct ServerInfo
{
    // IPv4, first octet in the most significant byte.
    uint32_t address = 0;
    // The server's datagram port; 0 while it is not known (a room found by its
    // access code), and the client asks on the ports of its endpoints.
    uint16_t port = 0;
    // Empty when anybody may join.
    std::string accessCode;
    std::string name;
    // The cloud region of a listed server; empty for one found on the network.
    std::string region;
    // The fingerprint of the server's state processors.
    std::string procHash;
    int32_t userCount = 0;
    double pingTime = 0;
};
