#pragma once

#include "network/Fragments.h"
#include "network/ServerInfo.h"

#include <string>
#include <vector>

namespace Network
{
// A datagram of tag and header alone (34 bytes): keep-alives and discovery requests.
Datagram BuildHeaderOnlyPacket(const UDPPacketHeader& header);
// The request a client broadcasts to find the servers of its network.
Datagram BuildDiscoveryRequest();
// A server's answer: its name, its access code (empty when open to everybody) and
// this build's processor hash, each as an i32 length and its bytes. Every header
// field but the type and the time is 0.
Datagram BuildDiscoveryReply(const std::string& name, const std::string& accessCode);
// The server described by a reply from address. Throws the serialisation read
// error when a length runs past the datagram.
ServerInfo ReadDiscoveryReply(const char* data, size_t size, uint32_t address);
// Lists a server the first time a reply comes from its address; later replies
// change nothing. True when it was added.
bool AddDiscoveredServer(std::vector<ServerInfo>& servers, const ServerInfo& server);
} // namespace Network
