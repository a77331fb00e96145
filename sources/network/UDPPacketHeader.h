#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>

// What a session datagram carries, by the letter in its header.
enum PacketType : uint8_t
{
    KeepAlive = 'd',
    DiscoveryRequest = 'e',
    DiscoveryReply = 'f',
    WorldStateUpdate = 'g',
    StateRecords = 'h',
    // The join handshake (JoinHandshake.h): a client asks for a slot, the server
    // answers with a cookie that the client sends back from the same address.
    JoinRequest = 'i',
    JoinChallenge = 'j',
};

// The header of every session datagram, after its four-byte tag. The host sees the
// same packed record.
#pragma pack(push, 1)
struct UDPPacketHeader
{
    // The sender's number of this datagram; each peer counts its own from 0.
    uint32_t sequence = 0;
    // The highest sequence the sender has received from the other peer.
    uint32_t ack = 0;
    // Bit d: the other peer's datagram ack - d - 1 has arrived.
    uint32_t ackBitfield = 0;
    uint8_t type = 0;
    // How many more times the datagram may be sent again.
    uint8_t retries = 0;
    // Whole seconds since 1970 (UTC) when the body was built.
    uint64_t time = 0;
    // Set by the server: bit k for each occupied user slot.
    uint32_t clientSlots = 0;
    // This fragment's place in its group, and the group's fragment count.
    uint16_t groupID = 0;
    uint16_t groupSize = 1;
};

// The length of a session TCP message, its own 8 bytes included; 0 is a keep-alive.
struct TCPPacketHeader
{
    uint64_t dataSize = 0;
};
#pragma pack(pop)

static_assert(sizeof(UDPPacketHeader) == 30, "the datagram header is 30 bytes on the wire");

namespace TQSerialisation
{
// The nine fields in order, little-endian, 30 bytes. A short write or read throws
// the error of the field's primitive.
void WriteUDPPacketHeader(TQ::FileHandle file, const UDPPacketHeader& header);
void ReadUDPPacketHeader(TQ::FileHandle file, UDPPacketHeader& header);
} // namespace TQSerialisation
