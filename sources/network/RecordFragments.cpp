#include "network/RecordFragments.h"

#include "network/PacketBody.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>
#include <iterator>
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

std::optional<std::vector<char>> RecordJoiner::Add(const char* data, size_t size, int64_t now)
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

    const Key key{stateId, slot};
    auto found = m_groups.find(key);
    if (found != m_groups.end() && found->second.sequence != header.sequence)
    {
        Erase(found);
        found = m_groups.end();
    }
    if (found == m_groups.end())
    {
        Group fresh;
        fresh.sequence = header.sequence;
        fresh.size = header.groupSize;
        fresh.started = ++m_started;
        found = m_groups.emplace(key, std::move(fresh)).first;
    }
    Group& group = found->second;
    if (header.groupSize != group.size)
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
    group.lastAdded = now;

    // A repeated fragment changes nothing.
    const size_t piece = size - prefix;
    if (!group.pieces.try_emplace(header.groupID, data + prefix, data + size).second)
        return std::nullopt;
    group.bytes += piece;
    m_heldBytes += piece;
    // The other groups make room for this one, oldest first.
    while (m_heldBytes > kMaxHeldBytes && m_groups.size() > 1)
    {
        auto oldest = m_groups.end();
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
            if (it != found && (oldest == m_groups.end() || it->second.started < oldest->second.started))
                oldest = it;
        Erase(oldest);
    }
    if (group.pieces.size() < group.size)
        return std::nullopt;

    std::vector<char> record(data + kPacketHeaderSize, data + prefix);
    record.reserve(record.size() + group.bytes);
    for (const auto& [groupID, part] : group.pieces)
        record.insert(record.end(), part.begin(), part.end());
    Erase(found);
    return record;
}

size_t RecordJoiner::Erase(std::map<Key, Group>::iterator group)
{
    const size_t bytes = group->second.bytes;
    m_heldBytes -= bytes;
    m_groups.erase(group);
    return bytes;
}

size_t RecordJoiner::DropOlderThan(int64_t cutoff)
{
    size_t freed = 0;
    for (auto it = m_groups.begin(); it != m_groups.end();)
    {
        auto next = std::next(it);
        if (it->second.lastAdded < cutoff)
            freed += Erase(it);
        it = next;
    }
    return freed;
}

size_t RecordJoiner::DropOldest()
{
    auto oldest = m_groups.end();
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
        if (oldest == m_groups.end() || it->second.started < oldest->second.started)
            oldest = it;
    return oldest == m_groups.end() ? 0 : Erase(oldest);
}
} // namespace Network
