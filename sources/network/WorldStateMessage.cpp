#include "network/WorldStateMessage.h"

#include "network/PacketBody.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace Network
{
namespace
{
// The slot and snapshot id that open the payload and every further fragment.
constexpr size_t kRepeated = 8;
constexpr size_t kFragmentPrefix = kPacketHeaderSize + kRepeated;
constexpr size_t kFirstRoom = kMaxPacketSize - kPacketHeaderSize;
constexpr size_t kFurtherRoom = kMaxPacketSize - kFragmentPrefix;

void WritePart(const TQ::FileHandle& file, const std::vector<char>& part)
{
    if (part.size() > UINT32_MAX)
        throw std::length_error("A world-state part is too large for its length field");
    TQSerialisation::WriteUInt(file, static_cast<uint32_t>(part.size()));
    TQSerialisation::WriteEncoded(
        file, std::span(reinterpret_cast<const uint8_t*>(part.data()), part.size()), TQSerialisation::Primitive::Byte);
}

void ReadPart(const TQ::FileHandle& file, std::vector<char>& part)
{
    uint32_t length = 0;
    TQSerialisation::ReadUInt(file, length);
    if (length > file.GetRemaining())
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
    part.resize(length);
    if (!file.Read(part.data(), length))
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
}
} // namespace

std::vector<char> WriteWorldStateMessage(const WorldStateMessage& message)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQ::FileHandle file(buffer, {});
    TQSerialisation::WriteUInt(file, message.clientSlot);
    TQSerialisation::WriteUInt(file, message.snapshotId);
    TQSerialisation::WriteUInt(file, message.baseId);
    WritePart(file, message.record);
    WritePart(file, message.block);
    return std::vector<char>(buffer->GetPointerConst(), buffer->GetPointerConst() + buffer->GetSize());
}

size_t BlockLengthOffset(const WorldStateMessage& message)
{
    return 4 * sizeof(uint32_t) + message.record.size();
}

WorldStateMessage ReadWorldStateMessage(const char* data, size_t size)
{
    WorldStateMessage message;
    TQ::FileHandle file = OpenPacketPayload(data, size);
    TQSerialisation::ReadUInt(file, message.clientSlot);
    TQSerialisation::ReadUInt(file, message.snapshotId);
    TQSerialisation::ReadUInt(file, message.baseId);
    ReadPart(file, message.record);
    ReadPart(file, message.block);
    return message;
}

std::vector<Datagram> SplitWorldStateMessage(const std::function<UDPPacketHeader()>& nextHeader,
                                             std::span<const char> payload, size_t wholeField)
{
    if (payload.size() < kRepeated)
        throw std::invalid_argument("A world-state message starts with the slot and snapshot id");
    // The bytes of payload each datagram carries after its header (and, past the
    // first, the repeated slot and snapshot id). A datagram closes early rather
    // than split the 4-byte field at wholeField.
    std::vector<size_t> pieces;
    for (size_t at = 0; at < payload.size() || pieces.empty();)
    {
        size_t piece = std::min(pieces.empty() ? kFirstRoom : kFurtherRoom, payload.size() - at);
        if (wholeField > at && at + piece > wholeField && at + piece < wholeField + sizeof(uint32_t))
            piece = wholeField - at;
        pieces.push_back(piece);
        at += piece;
    }
    if (pieces.size() > UINT16_MAX)
        throw std::length_error("A world-state message is too large for a fragment group");

    std::vector<Datagram> datagrams;
    size_t at = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        UDPPacketHeader header = nextHeader();
        header.type = WorldStateUpdate;
        header.groupID = static_cast<uint16_t>(i);
        header.groupSize = static_cast<uint16_t>(pieces.size());
        Datagram datagram(kMaxPacketSize);
        TQ::FileHandle file = ConstructPacketBody(datagram, header);
        if (i > 0)
            file.Write(payload.data(), kRepeated);
        file.Write(payload.data() + at, pieces[i]);
        at += pieces[i];
        datagram.resize(file.Tell());
        datagrams.push_back(std::move(datagram));
    }
    return datagrams;
}

std::optional<Datagram> WorldStateJoiner::Add(const char* data, size_t size)
{
    const UDPPacketHeader header = ReadPacketHeader(data, size);
    if (header.groupSize <= 1 && header.groupID == 0)
        return Datagram(data, data + size);
    CheckFragment(size, header, kFragmentPrefix, MaxGroupSize(kFirstRoom, kFurtherRoom));

    uint32_t snapshotId = 0;
    TQ::FileHandle payload = OpenPacketPayload(data, size);
    payload.Seek(kPacketHeaderSize + 4);
    TQSerialisation::ReadUInt(payload, snapshotId);

    auto found = m_groups.find(snapshotId);
    if (found != m_groups.end() && header.groupSize != found->second.size)
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
    // A repeated fragment changes nothing.
    if (found != m_groups.end() && found->second.fragments.contains(header.groupID))
        return std::nullopt;
    if (!MakeRoom(snapshotId, size, found == m_groups.end()))
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);

    Group& group = m_groups[snapshotId];
    if (group.size == 0)
        group.size = header.groupSize;
    group.fragments.try_emplace(header.groupID, data, data + size);
    m_heldBytes += size;
    if (group.fragments.size() < group.size)
        return std::nullopt;

    // Every fragment after the first loses its tag, header, slot and snapshot id.
    auto complete = m_groups.find(snapshotId);
    size_t joinedSize = 0;
    for (const auto& [groupID, fragment] : group.fragments)
        joinedSize += fragment.size() - (groupID ? kFragmentPrefix : 0);
    if (joinedSize > kMaxJoinedSize)
    {
        Erase(complete);
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
    }
    Datagram joined;
    joined.reserve(joinedSize);
    for (const auto& [groupID, fragment] : group.fragments)
        joined.insert(joined.end(), fragment.begin() + (groupID ? kFragmentPrefix : 0), fragment.end());
    Erase(complete);
    return joined;
}

void WorldStateJoiner::Erase(std::map<uint32_t, Group>::iterator group)
{
    for (const auto& [groupID, fragment] : group->second.fragments)
        m_heldBytes -= fragment.size();
    m_groups.erase(group);
}

bool WorldStateJoiner::MakeRoom(uint32_t snapshotId, size_t size, bool newGroup)
{
    auto fits = [&] {
        return m_heldBytes + size <= kMaxHeldBytes && (!newGroup || m_groups.size() < kMaxHeldGroups);
    };
    while (!fits())
    {
        auto oldest = m_groups.begin();
        if (oldest != m_groups.end() && oldest->first == snapshotId)
            ++oldest;
        // A fragment older than every group held gives way to them.
        if (oldest == m_groups.end() || oldest->first > snapshotId)
            return false;
        Erase(oldest);
    }
    return true;
}

void WorldStateJoiner::Applied(uint32_t snapshotId)
{
    for (auto it = m_groups.begin(); it != m_groups.end() && it->first <= snapshotId;)
        Erase(it++);
}
} // namespace Network
