#pragma once

#include "network/Fragments.h"

#include <map>
#include <optional>
#include <utility>

namespace Network
{
// Splits one state record into StateRecords datagrams of at most 1400 bytes. Every
// datagram starts its payload with prefix (the state id; for voice relayed by the
// server, the id and the sender slot) and carries the next bytes of body; every one
// has the header's sequence, groupID 0, 1, ... and the count as groupSize. A record
// that fits goes out as one datagram with groupSize 1.
std::vector<Datagram> SplitRecord(const UDPPacketHeader& header, std::span<const char> prefix,
                                  std::span<const char> body);

// Joins the fragments of large state records. At most one incomplete group is held
// for each state id (and, for relayed voice, sender slot): a fragment with another
// sequence starts that key's group afresh. What one peer can make it hold is
// bounded: past kMaxHeldBytes its oldest groups go first.
class RecordJoiner
{
public:
    // Room for the largest record and a little more.
    static constexpr size_t kMaxHeldBytes = kMaxJoinedSize + 65536;

    enum class Form
    {
        // Fragments from a client: each repeats only the state id.
        FromClient,
        // Fragments relayed by the server: voice repeats the id and the sender slot.
        Relayed,
    };

    explicit RecordJoiner(Form form) : m_form(form) {}

    // Takes one StateRecords datagram with groupSize above 1 and returns the whole
    // record (state id, the slot for relayed voice, then the pieces in groupID
    // order) once its group is complete. now (any clock the caller keeps) stamps
    // the group for DropOlderThan. Throws the serialisation read error for a
    // fragment that cannot belong to a group; the groups held stay as they were.
    std::optional<std::vector<char>> Add(const char* data, size_t size, int64_t now = 0);

    // Drops the groups to which nothing was added since before cutoff; returns the
    // bytes freed.
    size_t DropOlderThan(int64_t cutoff);
    // Drops the group that started longest ago; returns the bytes freed (0 when
    // nothing was held).
    size_t DropOldest();
    // The bytes of the pieces held, and the incomplete groups.
    size_t GetHeldBytes() const { return m_heldBytes; }
    size_t GetHeldGroups() const { return m_groups.size(); }

private:
    using Key = std::pair<int32_t, uint32_t>;
    struct Group
    {
        uint32_t sequence = 0;
        uint16_t size = 0;
        // The pieces arrived so far, by groupID.
        std::map<uint16_t, std::vector<char>> pieces;
        size_t bytes = 0;
        int64_t lastAdded = 0;
        // When the group started, in the joiner's own count.
        uint64_t started = 0;
    };

    size_t Erase(std::map<Key, Group>::iterator group);

    Form m_form;
    std::map<Key, Group> m_groups;
    size_t m_heldBytes = 0;
    uint64_t m_started = 0;
};
} // namespace Network
