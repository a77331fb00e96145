#include "network/Fragments.h"

#include "network/PacketBody.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

namespace Network
{
size_t MaxGroupSize(size_t firstRoom, size_t room)
{
    return 1 + (kMaxJoinedSize - kPacketHeaderSize - firstRoom + room - 1) / room;
}

void CheckFragment(size_t size, const UDPPacketHeader& header, size_t prefix, size_t maxGroupSize)
{
    if (size < prefix || size > kMaxPacketSize || header.groupID >= header.groupSize ||
        header.groupSize > maxGroupSize)
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
}
} // namespace Network
