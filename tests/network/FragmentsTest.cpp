#include "PackedField.h"
#include "network/PacketBody.h"
#include "network/RecordFragments.h"
#include "network/WorldStateMessage.h"
#include "startup/IStateProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <stdexcept>

namespace
{
using Network::Datagram;

std::vector<char> Bytes(size_t size, int seed = 0)
{
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 13 + static_cast<size_t>(seed));
    return bytes;
}

std::vector<char> Concat(std::initializer_list<std::vector<char>> parts)
{
    std::vector<char> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<char> Int(int32_t value)
{
    std::vector<char> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

UDPPacketHeader Header(uint32_t sequence)
{
    UDPPacketHeader header;
    header.sequence = sequence;
    header.type = StateRecords;
    return header;
}

// Feeds the datagrams in the given order; only the last may complete the record.
template <typename Joiner>
std::optional<std::vector<char>> JoinInOrder(Joiner& joiner, const std::vector<Datagram>& datagrams,
                                             const std::vector<size_t>& order)
{
    std::optional<std::vector<char>> joined;
    for (size_t i = 0; i < order.size(); ++i)
    {
        joined = joiner.Add(datagrams[order[i]].data(), datagrams[order[i]].size());
        if (i + 1 < order.size())
        {
            EXPECT_FALSE(joined) << "complete after " << i + 1 << " fragments";
        }
    }
    return joined;
}

constexpr int32_t kHead = IStateProcessor::HeadTransform;
constexpr int32_t kVoice = IStateProcessor::UserAudioBuffer;
} // namespace

TEST(RecordFragments, SplitsRecordsAtTheDatagramLimitAndJoinsThemInAnyOrder)
{
    // A client voice record: slot, time, byte count and 2708 bytes of samples.
    const std::vector<char> samples = Bytes(2708, 5);
    const std::vector<char> voiceBody = Concat({Int(3), Bytes(8, 1), Int(2708), samples});
    using RecordJoiner = Network::RecordJoiner;
    struct Case
    {
        const char* name;
        std::vector<char> prefix;
        std::vector<char> body;
        RecordJoiner::Form form;
        std::vector<size_t> sizes;
    };
    const std::vector<Case> cases = {
        {"exactly one datagram", Int(kHead), Bytes(1362), RecordJoiner::Form::FromClient, {1400}},
        {"one byte more", Int(kHead), Bytes(1363), RecordJoiner::Form::FromClient, {1400, 39}},
        {"three fragments", Int(kHead), Bytes(3000), RecordJoiner::Form::FromClient, {1400, 1400, 314}},
        {"client voice", Int(kVoice), voiceBody, RecordJoiner::Form::FromClient, {1400, 1400}},
        {"relayed voice", Concat({Int(kVoice), Int(3)}), std::vector<char>(voiceBody.begin() + 4, voiceBody.end()),
         RecordJoiner::Form::Relayed, {1400, 1400, 46}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Datagram> datagrams = Network::SplitRecord(Header(41), c.prefix, c.body);
        ASSERT_EQ(datagrams.size(), c.sizes.size());
        for (size_t i = 0; i < datagrams.size(); ++i)
        {
            EXPECT_EQ(datagrams[i].size(), c.sizes[i]);
            const UDPPacketHeader header = Network::ReadPacketHeader(datagrams[i].data(), datagrams[i].size());
            EXPECT_EQ(ZvTest::Field(header.sequence), 41u);
            EXPECT_EQ(ZvTest::Field(header.type), StateRecords);
            EXPECT_EQ(ZvTest::Field(header.groupID), i);
            EXPECT_EQ(ZvTest::Field(header.groupSize), datagrams.size());
            EXPECT_EQ(std::memcmp(datagrams[i].data() + 34, c.prefix.data(), c.prefix.size()), 0);
        }
        if (datagrams.size() < 3)
            continue;
        Network::RecordJoiner joiner(c.form);
        const std::optional<std::vector<char>> record = JoinInOrder(joiner, datagrams, {2, 0, 1});
        ASSERT_TRUE(record);
        EXPECT_EQ(*record, Concat({c.prefix, c.body}));
    }
}

TEST(RecordFragments, ClientVoiceJoinsWithoutASlotInEveryFragment)
{
    const std::vector<char> record = Concat({Int(kVoice), Int(3), Bytes(8), Int(2708), Bytes(2708, 9)});
    const std::vector<Datagram> datagrams =
        Network::SplitRecord(Header(2), std::span(record).first(4), std::span(record).subspan(4));
    Network::RecordJoiner joiner(Network::RecordJoiner::Form::FromClient);
    EXPECT_EQ(JoinInOrder(joiner, datagrams, {1, 0}), record);
}

TEST(RecordFragments, ANewSequenceDropsTheIncompleteGroupOfItsKey)
{
    const std::vector<char> body = Bytes(3000);
    const std::vector<Datagram> old = Network::SplitRecord(Header(1), Int(kHead), Bytes(3000, 7));
    const std::vector<Datagram> fresh = Network::SplitRecord(Header(2), Int(kHead), body);
    Network::RecordJoiner joiner(Network::RecordJoiner::Form::FromClient);
    EXPECT_FALSE(joiner.Add(old[0].data(), old[0].size()));
    EXPECT_FALSE(joiner.Add(old[1].data(), old[1].size()));
    EXPECT_FALSE(joiner.Add(fresh[0].data(), fresh[0].size()));
    EXPECT_FALSE(joiner.Add(fresh[1].data(), fresh[1].size()));
    // The old group's last fragment starts its key over instead of completing anything,
    // and the fresh group's last fragment starts it over again.
    EXPECT_FALSE(joiner.Add(old[2].data(), old[2].size()));
    EXPECT_FALSE(joiner.Add(fresh[2].data(), fresh[2].size()));
    EXPECT_EQ(JoinInOrder(joiner, fresh, {0, 1}), Concat({Int(kHead), body}));
}

TEST(RecordFragments, RefusesFragmentsThatCannotBelongToAGroup)
{
    const std::vector<Datagram> group = Network::SplitRecord(Header(4), Int(kHead), Bytes(3000));
    const std::vector<Datagram> voice =
        Network::SplitRecord(Header(5), Concat({Int(kVoice), Int(2)}), Bytes(3000));
    auto withHeader = [](Datagram datagram, uint16_t groupID, uint16_t groupSize) {
        std::memcpy(datagram.data() + 30, &groupID, 2);
        std::memcpy(datagram.data() + 32, &groupSize, 2);
        return datagram;
    };
    struct Case
    {
        const char* name;
        Network::RecordJoiner::Form form;
        Datagram datagram;
    };
    const std::vector<Case> cases = {
        {"cut inside the header", Network::RecordJoiner::Form::FromClient, Datagram(group[1].begin(), group[1].begin() + 30)},
        {"cut inside the state id", Network::RecordJoiner::Form::FromClient, Datagram(group[1].begin(), group[1].begin() + 37)},
        {"relayed voice cut inside the slot", Network::RecordJoiner::Form::Relayed, Datagram(voice[1].begin(), voice[1].begin() + 41)},
        {"groupID not below groupSize", Network::RecordJoiner::Form::FromClient, withHeader(group[1], 3, 3)},
        {"groupSize 0", Network::RecordJoiner::Form::FromClient, withHeader(group[1], 0, 0)},
        {"groupSize beyond 8 MiB", Network::RecordJoiner::Form::FromClient, withHeader(group[1], 1, 7000)},
        {"longer than a datagram", Network::RecordJoiner::Form::FromClient, Concat({group[0], Bytes(1)})},
        {"unknown state id", Network::RecordJoiner::Form::FromClient,
         Network::SplitRecord(Header(4), Int(99999), Bytes(3000))[1]},
        {"relayed voice of a slot that does not exist", Network::RecordJoiner::Form::Relayed,
         Network::SplitRecord(Header(5), Concat({Int(kVoice), Int(32)}), Bytes(3000))[1]},
        {"another groupSize in the same group", Network::RecordJoiner::Form::FromClient, withHeader(group[1], 1, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Network::RecordJoiner joiner(c.form);
        // A group held before the bad fragment survives it.
        ASSERT_FALSE(joiner.Add(group[0].data(), group[0].size()));
        EXPECT_THROW(joiner.Add(c.datagram.data(), c.datagram.size()), std::runtime_error);
        EXPECT_FALSE(joiner.Add(group[2].data(), group[2].size()));
        EXPECT_TRUE(joiner.Add(group[1].data(), group[1].size()));
    }
}

// One peer's incomplete groups hold at most the room of the largest record: the
// groups started longest ago make room for the newer ones, the one being filled
// stays, and groups are dropped by age or oldest first on request.
TEST(RecordFragments, HeldGroupsAreBoundedAndDroppedOldestFirst)
{
    Network::RecordJoiner joiner(Network::RecordJoiner::Form::FromClient);
    // Full datagrams of groups of 6000 that never complete, for several items.
    const auto fragment = [](int32_t id, uint16_t groupID) {
        UDPPacketHeader header = Header(static_cast<uint32_t>(id));
        header.groupSize = 6000;
        header.groupID = groupID;
        std::vector<char> datagram(Network::kMaxPacketSize);
        ConstructPacketBody(datagram, header);
        std::memcpy(datagram.data() + Network::kPacketHeaderSize, &id, sizeof(id));
        return datagram;
    };
    const int32_t ids[] = {IStateProcessor::HeadTransform, IStateProcessor::HandleTransforms, IStateProcessor::UserNames};
    const size_t piece = Network::kMaxPacketSize - Network::kPacketHeaderSize - sizeof(int32_t);
    int64_t now = 100;
    for (const int32_t id : ids)
    {
        for (uint16_t groupID = 0; groupID < 3000; ++groupID)
        {
            const std::vector<char> datagram = fragment(id, groupID);
            EXPECT_FALSE(joiner.Add(datagram.data(), datagram.size(), now));
            ASSERT_LE(joiner.GetHeldBytes(), Network::RecordJoiner::kMaxHeldBytes);
        }
        ++now;
    }
    // The first group made room for the third.
    EXPECT_EQ(joiner.GetHeldGroups(), 2u);
    EXPECT_EQ(joiner.GetHeldBytes(), 6000 * piece);

    // The second group was last added to at 101, the third at 102.
    EXPECT_EQ(joiner.DropOlderThan(101), 0u);
    EXPECT_EQ(joiner.DropOldest(), 3000 * piece);
    EXPECT_EQ(joiner.GetHeldGroups(), 1u);
    EXPECT_EQ(joiner.DropOlderThan(103), 3000 * piece);
    EXPECT_EQ(joiner.GetHeldGroups(), 0u);
    EXPECT_EQ(joiner.DropOldest(), 0u);
}

TEST(WorldStateMessages, RoundTripWholeAndFragmented)
{
    Network::WorldStateMessage message;
    message.clientSlot = 3;
    message.snapshotId = 77;
    message.baseId = 76;
    message.record = Bytes(8209, 1);
    message.block = Bytes(600, 2);
    const std::vector<char> payload = Network::WriteWorldStateMessage(message);
    ASSERT_EQ(payload.size(), 12 + 4 + 8209 + 4 + 600);

    uint32_t sequence = 100;
    const std::vector<Datagram> datagrams = Network::SplitWorldStateMessage(
        [&] {
            UDPPacketHeader header;
            header.sequence = sequence++;
            return header;
        },
        payload);
    // 1366 bytes in the first datagram, 1358 in each further one.
    ASSERT_EQ(datagrams.size(), 7u);
    for (size_t i = 0; i < datagrams.size(); ++i)
    {
        const UDPPacketHeader header = Network::ReadPacketHeader(datagrams[i].data(), datagrams[i].size());
        EXPECT_EQ(ZvTest::Field(header.sequence), 100 + i);
        EXPECT_EQ(ZvTest::Field(header.type), WorldStateUpdate);
        EXPECT_EQ(ZvTest::Field(header.groupID), i);
        EXPECT_EQ(ZvTest::Field(header.groupSize), 7u);
        EXPECT_EQ(std::memcmp(datagrams[i].data() + 34, payload.data(), 8), 0);
        EXPECT_EQ(datagrams[i].size(), i + 1 < datagrams.size() ? 1400u : 42 + (payload.size() - 1366) % 1358);
    }

    Network::WorldStateJoiner joiner;
    std::vector<size_t> order(datagrams.size());
    std::iota(order.rbegin(), order.rend(), 0);
    std::swap(order[0], order[5]);
    const std::optional<Datagram> joined = JoinInOrder(joiner, datagrams, order);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->size(), 34 + payload.size());
    const Network::WorldStateMessage read = Network::ReadWorldStateMessage(joined->data(), joined->size());
    EXPECT_EQ(read.clientSlot, 3u);
    EXPECT_EQ(read.snapshotId, 77u);
    EXPECT_EQ(read.baseId, 76u);
    EXPECT_EQ(read.record, message.record);
    EXPECT_EQ(read.block, message.block);
    EXPECT_EQ(joiner.GetHeldGroups(), 0u);

    // A small message stands alone and comes back as it is.
    message.record.clear();
    const std::vector<Datagram> single =
        Network::SplitWorldStateMessage([] { return UDPPacketHeader{}; }, Network::WriteWorldStateMessage(message));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(Network::ReadPacketHeader(single[0].data(), single[0].size()).groupSize, 1u);
    EXPECT_EQ(joiner.Add(single[0].data(), single[0].size()), single[0]);
}

// The length of the dynamic block never straddles two datagrams: a datagram that
// would end inside it closes before it.
TEST(WorldStateMessages, TheBlockLengthFieldStaysInOneDatagram)
{
    const struct
    {
        size_t recordSize;
        size_t firstLength;
    } cases[] = {
        {1346, 1400}, // the field ends the first datagram exactly
        {1347, 1397}, // it would have three bytes in the first
        {1349, 1399}, // one byte
        {1350, 1400}, // it starts the second datagram anyway
    };
    for (const auto& c : cases)
    {
        Network::WorldStateMessage message;
        message.baseId = 4;
        message.record = Bytes(c.recordSize, 5);
        message.block = Bytes(700, 6);
        const std::vector<char> payload = Network::WriteWorldStateMessage(message);
        const std::vector<Datagram> datagrams = Network::SplitWorldStateMessage(
            [] { return UDPPacketHeader{}; }, payload, Network::BlockLengthOffset(message));
        ASSERT_EQ(datagrams.size(), 2u) << c.recordSize;
        EXPECT_EQ(datagrams[0].size(), c.firstLength) << c.recordSize;
        Network::WorldStateJoiner joiner;
        joiner.Add(datagrams[0].data(), datagrams[0].size());
        const std::optional<Datagram> joined = joiner.Add(datagrams[1].data(), datagrams[1].size());
        ASSERT_TRUE(joined);
        const Network::WorldStateMessage read = Network::ReadWorldStateMessage(joined->data(), joined->size());
        EXPECT_EQ(read.record, message.record);
        EXPECT_EQ(read.block, message.block);
    }
}

TEST(WorldStateMessages, RefusesBadLengthsAndHoldsGroupsUntilALaterSnapshot)
{
    Network::WorldStateMessage message;
    message.snapshotId = 9;
    message.record = Bytes(3000);
    std::vector<char> payload = Network::WriteWorldStateMessage(message);
    const std::vector<Datagram> datagrams =
        Network::SplitWorldStateMessage([] { return UDPPacketHeader{}; }, payload);
    ASSERT_EQ(datagrams.size(), 3u);

    // Part lengths that run past the message, and a message cut inside a field.
    for (const size_t at : {size_t{12}, size_t{16 + 3000}})
    {
        std::vector<char> bad = Concat({std::vector<char>(34), payload});
        const uint32_t tooLong = 0x7FFFFFFF;
        std::memcpy(bad.data() + 34 + at, &tooLong, 4);
        EXPECT_THROW(Network::ReadWorldStateMessage(bad.data(), bad.size()), std::runtime_error);
    }
    const std::vector<char> cut = Concat({std::vector<char>(34), Bytes(10)});
    EXPECT_THROW(Network::ReadWorldStateMessage(cut.data(), cut.size()), std::runtime_error);

    Network::WorldStateJoiner joiner;
    Datagram huge = datagrams[1];
    const uint16_t hugeSize = 6179;
    std::memcpy(huge.data() + 32, &hugeSize, 2);
    EXPECT_THROW(joiner.Add(huge.data(), huge.size()), std::runtime_error);
    const Datagram shortFragment(datagrams[1].begin(), datagrams[1].begin() + 41);
    EXPECT_THROW(joiner.Add(shortFragment.data(), shortFragment.size()), std::runtime_error);
    EXPECT_EQ(joiner.GetHeldGroups(), 0u);

    // The most fragments a group may have, every one full, join to more than 8 MiB.
    Datagram full = datagrams[0];
    const uint16_t mostFragments = hugeSize - 1;
    std::memcpy(full.data() + 32, &mostFragments, 2);
    for (uint16_t id = 0; id + 1 < mostFragments; ++id)
    {
        std::memcpy(full.data() + 30, &id, 2);
        ASSERT_FALSE(joiner.Add(full.data(), full.size()));
    }
    const uint16_t last = mostFragments - 1;
    std::memcpy(full.data() + 30, &last, 2);
    EXPECT_THROW(joiner.Add(full.data(), full.size()), std::runtime_error);
    EXPECT_EQ(joiner.GetHeldGroups(), 0u);

    EXPECT_FALSE(joiner.Add(datagrams[0].data(), datagrams[0].size()));
    joiner.Applied(8);
    EXPECT_EQ(joiner.GetHeldGroups(), 1u);
    joiner.Applied(9);
    EXPECT_EQ(joiner.GetHeldGroups(), 0u);
}

TEST(WorldStateMessages, HeldGroupsAreBoundedAndTheNewestSnapshotsKept)
{
    Network::WorldStateMessage message;
    message.record = Bytes(3000);
    auto fragmentsOf = [&](uint32_t snapshotId) {
        message.snapshotId = snapshotId;
        return Network::SplitWorldStateMessage([] { return UDPPacketHeader{}; },
                                               Network::WriteWorldStateMessage(message));
    };

    // First fragments of many snapshots that never complete.
    Network::WorldStateJoiner joiner;
    for (uint32_t snapshot = 1; snapshot <= 100; ++snapshot)
    {
        const Datagram first = fragmentsOf(snapshot)[0];
        joiner.Add(first.data(), first.size());
    }
    EXPECT_EQ(joiner.GetHeldGroups(), Network::WorldStateJoiner::kMaxHeldGroups);
    EXPECT_LE(joiner.GetHeldBytes(), Network::WorldStateJoiner::kMaxHeldBytes);

    // The oldest went: a snapshot below every group held gives way, the newest completes.
    const std::vector<Datagram> old = fragmentsOf(2);
    EXPECT_THROW(joiner.Add(old[0].data(), old[0].size()), std::runtime_error);
    const std::vector<Datagram> newest = fragmentsOf(100);
    EXPECT_FALSE(joiner.Add(newest[1].data(), newest[1].size()));
    const auto joined = joiner.Add(newest[2].data(), newest[2].size());
    ASSERT_TRUE(joined);
    EXPECT_EQ(Network::ReadWorldStateMessage(joined->data(), joined->size()).record, message.record);
    EXPECT_EQ(joiner.GetHeldGroups(), Network::WorldStateJoiner::kMaxHeldGroups - 1);

    // Bytes are given back as groups go.
    joiner.Applied(100);
    EXPECT_EQ(joiner.GetHeldGroups(), 0u);
    EXPECT_EQ(joiner.GetHeldBytes(), 0u);
}
