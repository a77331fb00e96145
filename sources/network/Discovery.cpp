#include "network/Discovery.h"

#include "network/PacketBody.h"
#include "startup/StateProcessorRegister.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>

namespace Network
{
namespace
{
void WriteText(const TQ::FileHandle& file, const std::string& text)
{
    TQSerialisation::WriteInt(file, static_cast<int32_t>(text.size()));
    TQSerialisation::WriteEncoded(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                  TQSerialisation::Primitive::Byte);
}
} // namespace

Datagram BuildHeaderOnlyPacket(const UDPPacketHeader& header)
{
    Datagram datagram(kPacketHeaderSize);
    ConstructPacketBody(datagram, header);
    return datagram;
}

Datagram BuildDiscoveryRequest()
{
    UDPPacketHeader header;
    header.type = DiscoveryRequest;
    return BuildHeaderOnlyPacket(header);
}

Datagram BuildDiscoveryReply(const std::string& name, const std::string& accessCode)
{
    UDPPacketHeader header;
    header.type = DiscoveryReply;
    header.groupSize = 0;
    Datagram datagram(kMaxPacketSize);
    TQ::FileHandle file = ConstructPacketBody(datagram, header);
    WriteText(file, name);
    WriteText(file, accessCode);
    WriteText(file, StateProcessorRegister::GetProcessorHash());
    datagram.resize(file.Tell());
    return datagram;
}

ServerInfo ReadDiscoveryReply(const char* data, size_t size, uint32_t address)
{
    ServerInfo server;
    server.address = address;
    ReadPacketHeader(data, size);
    TQ::FileHandle file = OpenPacketPayload(data, size);
    TQSerialisation::ReadString(file, server.name);
    TQSerialisation::ReadString(file, server.accessCode);
    TQSerialisation::ReadString(file, server.procHash);
    return server;
}

bool AddDiscoveredServer(std::vector<ServerInfo>& servers, const ServerInfo& server)
{
    const bool known = std::any_of(servers.begin(), servers.end(),
                                   [&](const ServerInfo& listed) { return listed.address == server.address; });
    if (!known)
        servers.push_back(server);
    return !known;
}
} // namespace Network
