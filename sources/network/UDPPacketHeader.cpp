#include "network/UDPPacketHeader.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"

namespace TQSerialisation
{
void WriteUDPPacketHeader(TQ::FileHandle file, const UDPPacketHeader& header)
{
    // Copies first: the packed fields cannot be bound to the writers' references.
    const UDPPacketHeader h = header;
    WriteUInt(file, uint32_t{h.sequence});
    WriteUInt(file, uint32_t{h.ack});
    WriteUInt(file, uint32_t{h.ackBitfield});
    WriteByte(file, uint8_t{h.type});
    WriteByte(file, uint8_t{h.retries});
    WriteUInt64(file, uint64_t{h.time});
    WriteUInt(file, uint32_t{h.clientSlots});
    WriteUInt16(file, uint16_t{h.groupID});
    WriteUInt16(file, uint16_t{h.groupSize});
}

void ReadUDPPacketHeader(TQ::FileHandle file, UDPPacketHeader& header)
{
    uint32_t sequence = 0, ack = 0, ackBitfield = 0, clientSlots = 0;
    uint8_t type = 0, retries = 0;
    uint64_t time = 0;
    uint16_t groupID = 0, groupSize = 0;
    ReadUInt(file, sequence);
    ReadUInt(file, ack);
    ReadUInt(file, ackBitfield);
    ReadByte(file, type);
    ReadByte(file, retries);
    ReadUInt64(file, time);
    ReadUInt(file, clientSlots);
    ReadUInt16(file, groupID);
    ReadUInt16(file, groupSize);
    header.sequence = sequence;
    header.ack = ack;
    header.ackBitfield = ackBitfield;
    header.type = type;
    header.retries = retries;
    header.time = time;
    header.clientSlots = clientSlots;
    header.groupID = groupID;
    header.groupSize = groupSize;
}
} // namespace TQSerialisation
