#pragma once

#include "network/Fragments.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace Network
{
// What the server sends each client every tick: the client's slot, the snapshot
// this message describes and the world state, whole (baseId 0) or as deltas
// against the snapshot baseId.
struct WorldStateMessage
{
    uint32_t clientSlot = 0;
    uint32_t snapshotId = 0;
    uint32_t baseId = 0;
    // The fixed record's raw bytes, or its delta.
    std::vector<char> record;
    // The serialised dynamic block, or its delta.
    std::vector<char> block;
};

// The payload: slot, snapshot id, base id, then each part as a u32 length and its bytes.
std::vector<char> WriteWorldStateMessage(const WorldStateMessage& message);
// Reads a message from a whole datagram (one that stood alone or a joined one).
// Part lengths beyond the datagram throw the serialisation read error before
// anything is allocated.
WorldStateMessage ReadWorldStateMessage(const char* data, size_t size);

// Splits a payload into WorldStateUpdate datagrams. nextHeader gives each its own
// sequence; every fragment after the first repeats the slot and snapshot id before
// the next bytes of the payload. A datagram that would end inside the 4-byte field
// at payload offset wholeField closes before it instead.
std::vector<Datagram> SplitWorldStateMessage(const std::function<UDPPacketHeader()>& nextHeader,
                                             std::span<const char> payload, size_t wholeField = SIZE_MAX);
// The payload offset of part 2's length field.
size_t BlockLengthOffset(const WorldStateMessage& message);

// Joins world-state fragments by snapshot id and groupID. A group is held until a
// message of a later snapshot has been applied, or until newer snapshots' groups
// need the room: at most kMaxHeldGroups groups and kMaxHeldBytes bytes are held.
class WorldStateJoiner
{
public:
    // As many snapshots as a client keeps states of.
    static constexpr size_t kMaxHeldGroups = 33;
    // Room for the message being joined and one more of the largest size.
    static constexpr size_t kMaxHeldBytes = 2 * kMaxJoinedSize;

    // Takes one WorldStateUpdate datagram and returns the whole message as one
    // datagram (the first fragment whole, then every further one from its byte 42
    // on) once its group is complete; a datagram that stands alone comes back as
    // it is. Throws the serialisation read error for a fragment that cannot belong
    // to a group of at most 8 MiB.
    std::optional<Datagram> Add(const char* data, size_t size);
    // A message of this snapshot was applied: groups of it and earlier ones go.
    void Applied(uint32_t snapshotId);
    size_t GetHeldGroups() const { return m_groups.size(); }
    size_t GetHeldBytes() const { return m_heldBytes; }

private:
    struct Group
    {
        uint16_t size = 0;
        std::map<uint16_t, Datagram> fragments;
    };

    void Erase(std::map<uint32_t, Group>::iterator group);
    // Drops the oldest snapshots' groups, never the one of snapshotId, until one
    // more fragment of size bytes fits. False when it cannot.
    bool MakeRoom(uint32_t snapshotId, size_t size, bool newGroup);

    std::map<uint32_t, Group> m_groups;
    size_t m_heldBytes = 0;
};
} // namespace Network
