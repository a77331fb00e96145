#include "PackedField.h"
#include "network/Discovery.h"
#include "network/PacketBody.h"
#include "network/PeerSequences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
uint64_t Now()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

template <typename T>
T At(const Network::Datagram& datagram, size_t offset)
{
    T value{};
    std::memcpy(&value, datagram.data() + offset, sizeof(T));
    return value;
}
} // namespace

TEST(PacketBody, StartsEveryDatagramWithTheTagAndTheTimedHeader)
{
    UDPPacketHeader header;
    header.sequence = 0x01020304;
    header.ack = 0x0A0B0C0D;
    header.ackBitfield = 0x80000001;
    header.type = WorldStateUpdate;
    header.retries = 3;
    header.clientSlots = 0x00000006;
    header.groupID = 2;
    header.groupSize = 5;

    std::vector<char> buffer(Network::kMaxPacketSize);
    const uint64_t before = Now();
    TQ::FileHandle file = ConstructPacketBody(buffer, header);
    const uint64_t after = Now();

    EXPECT_EQ(file.Tell(), 34u);
    EXPECT_EQ(std::string(buffer.data(), 4), "zv01");
    EXPECT_GE(At<uint64_t>(buffer, 18), before);
    EXPECT_LE(At<uint64_t>(buffer, 18), after);
    const unsigned char expected[] = {4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A, 1, 0, 0, 0x80, 'g', 3};
    EXPECT_EQ(std::memcmp(buffer.data() + 4, expected, sizeof(expected)), 0);
    EXPECT_EQ(At<uint32_t>(buffer, 26), 6u);
    EXPECT_EQ(At<uint16_t>(buffer, 30), 2u);
    EXPECT_EQ(At<uint16_t>(buffer, 32), 5u);

    const UDPPacketHeader read = Network::ReadPacketHeader(buffer.data(), buffer.size());
    EXPECT_EQ(ZvTest::Field(read.sequence), ZvTest::Field(header.sequence));
    EXPECT_EQ(ZvTest::Field(read.ack), ZvTest::Field(header.ack));
    EXPECT_EQ(ZvTest::Field(read.ackBitfield), ZvTest::Field(header.ackBitfield));
    EXPECT_EQ(ZvTest::Field(read.type), ZvTest::Field(header.type));
    EXPECT_EQ(ZvTest::Field(read.retries), ZvTest::Field(header.retries));
    EXPECT_EQ(ZvTest::Field(read.time), At<uint64_t>(buffer, 18));
    EXPECT_EQ(ZvTest::Field(read.clientSlots), ZvTest::Field(header.clientSlots));
    EXPECT_EQ(ZvTest::Field(read.groupID), ZvTest::Field(header.groupID));
    EXPECT_EQ(ZvTest::Field(read.groupSize), ZvTest::Field(header.groupSize));

    // The payload goes where the handle stands, and the buffer never grows.
    EXPECT_TRUE(file.WriteInt(7));
    EXPECT_EQ(At<int32_t>(buffer, 34), 7);
    std::vector<char> shortBuffer(20);
    EXPECT_THROW(ConstructPacketBody(shortBuffer, header), std::runtime_error);
    EXPECT_EQ(shortBuffer.size(), 20u);
}

TEST(PacketBody, KeepAlivesAndDiscoveryRequestsAreTagAndHeaderAlone)
{
    Network::PeerSequences sequences;
    for (const Network::Datagram& datagram :
         {Network::BuildHeaderOnlyPacket(sequences.NewHeader(KeepAlive)), Network::BuildDiscoveryRequest()})
    {
        ASSERT_EQ(datagram.size(), 34u);
        EXPECT_TRUE(Network::HasPacketTag(datagram.data(), datagram.size()));
        EXPECT_NE(At<uint64_t>(datagram, 18), 0u);
        EXPECT_EQ(At<uint16_t>(datagram, 30), 0u);
        EXPECT_EQ(At<uint16_t>(datagram, 32), 1u);
    }
    EXPECT_EQ(Network::BuildDiscoveryRequest()[16], 'e');
}

TEST(PacketBody, ReadingACutHeaderNamesTheFieldThatFailed)
{
    std::vector<char> full(Network::kMaxPacketSize);
    ConstructPacketBody(full, UDPPacketHeader{});
    struct Case
    {
        size_t size;
        const char* error;
    };
    for (const Case& c : {Case{6, "IO Error. Failed on ReadUInt in TQSerialisation.h line "},
                          Case{16, "IO Error. Failed on ReadByte in TQSerialisation.h line "},
                          Case{21, "IO Error. Failed on ReadUInt64 in TQSerialisation.h line "},
                          Case{33, "IO Error. Failed on ReadUInt16 in TQSerialisation.h line "}})
    {
        SCOPED_TRACE(c.size);
        try
        {
            Network::ReadPacketHeader(full.data(), c.size);
            ADD_FAILURE() << "a cut header was read";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
}

TEST(PacketBody, OnlyTaggedDatagramsAreTheSessions)
{
    EXPECT_TRUE(Network::HasPacketTag("zv01", 4));
    EXPECT_FALSE(Network::HasPacketTag("zv0", 3));
    EXPECT_FALSE(Network::HasPacketTag("zv02xxxx", 8));
    EXPECT_FALSE(Network::HasPacketTag(nullptr, 0));
}

TEST(PeerSequences, AcknowledgesWhatArrivedInTheLast32Sequences)
{
    struct Case
    {
        const char* name;
        uint32_t ack;
        std::deque<uint32_t> received;
        uint32_t bits;
    };
    const std::vector<Case> cases = {
        {"nothing before ack", 10, {10}, 0},
        {"the one before ack", 10, {9, 10}, 0x1},
        {"32 below ack", 40, {8, 40}, 0x80000000},
        {"more than 32 below ack", 40, {7, 40}, 0},
        {"above ack", 10, {11, 12, 10}, 0},
        {"across the wrap of the counter", 1, {0xFFFFFFFF, 0, 1}, 0x3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Network::MakeAckBitfield(c.ack, c.received), c.bits);
    }

    Network::PeerSequences sequences;
    for (const uint32_t s : {5u, 3u, 7u, 2u})
        sequences.Received(s);
    const UDPPacketHeader first = sequences.NewHeader(StateRecords);
    const UDPPacketHeader second = sequences.NewHeader(KeepAlive);
    EXPECT_EQ(ZvTest::Field(first.sequence), 0u);
    EXPECT_EQ(ZvTest::Field(second.sequence), 1u);
    EXPECT_EQ(ZvTest::Field(second.type), KeepAlive);
    EXPECT_EQ(ZvTest::Field(first.ack), 7u);
    EXPECT_EQ(ZvTest::Field(first.ackBitfield), 0b11010u); // 5, 3 and 2 arrived; 6 and 4 did not
    EXPECT_EQ(ZvTest::Field(first.groupSize), 1u);
    EXPECT_EQ(Network::AcknowledgedSequences(first), (std::vector<uint32_t>{7, 5, 3, 2}));
}
