#include "network/RecordFragments.h"

#include "network/PacketBody.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>
#include <stdexcept>

namespace Network
{
std::vector<Datagram> SplitRecord(const UDPPacketHeader& header, std::span<const char> prefix,
                                  std::span<const char> body)
{
    const size_t room = kMaxPacketSize - kPacketHeaderSize - prefix.size();
    const size_t count = std::max<size_t>(1, (body.size() + room - 1) / room);
    if (count > UINT16_MAX)
        throw std::length_error("A state record is too large for a fragment group");

    std::vector<Datagram> datagrams;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i)
    {
        UDPPacketHeader fragment = header;
        fragment.type = StateRecords;
        fragment.groupID = static_cast<uint16_t>(i);
        fragment.groupSize = static_cast<uint16_t>(count);
        Datagram datagram(kMaxPacketSize);
        TQ::FileHandle file = ConstructPacketBody(datagram, fragment);
        const size_t piece = std::min(room, body.size() - at);
        file.Write(prefix.data(), prefix.size());
        file.Write(body.data() + at, piece);
        at += piece;
        datagram.resize(file.Tell());
        datagrams.push_back(std::move(datagram));
    }
    return datagrams;
}

std::optional<std::vector<char>> RecordJoiner::Add(const char* data, size_t size)
{
    const UDPPacketHeader header = ReadPacketHeader(data, size);
    TQ::FileHandle payload = OpenPacketPayload(data, size);
    int32_t stateId = 0;
    TQSerialisation::ReadInt(payload, stateId);
    uint32_t slot = 0;
    const bool withSlot = m_form == Form::Relayed && stateId == kVoiceStateId;
    if (withSlot)
        TQSerialisation::ReadUInt(payload, slot);
    const size_t prefix = payload.Tell();
    const size_t room = kMaxPacketSize - prefix;
    CheckFragment(size, header, prefix, MaxGroupSize(room, room));
    // Only the items this build knows and the user slots that exist can be held, so
    // a peer cannot open groups without end.
    if (!StateProcessorRegister::FindProcessor(static_cast<uint32_t>(stateId)) || slot >= StateSync::kUserSlots)
        TQSerialisation::FailRead(TQSerialisation::Primitive::Int);

    Group& group = m_groups[{stateId, slot}];
    if (group.size == 0 || group.sequence != header.sequence)
    {
        group = Group();
        group.sequence = header.sequence;
        group.size = header.groupSize;
    }
    if (header.groupSize != group.size)
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);

    // A repeated fragment changes nothing.
    group.pieces.try_emplace(header.groupID, data + prefix, data + size);
    if (group.pieces.size() < group.size)
        return std::nullopt;

    std::vector<char> record(data + kPacketHeaderSize, data + prefix);
    for (const auto& [groupID, part] : group.pieces)
        record.insert(record.end(), part.begin(), part.end());
    m_groups.erase({stateId, slot});
    return record;
}
} // namespace Network
