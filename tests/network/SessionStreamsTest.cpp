#include "PackedField.h"
#include "network/Discovery.h"
#include "network/PacketBody.h"
#include "network/StateRecordStream.h"
#include "network/TCPMessages.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace
{
constexpr uint32_t kFakeItem = 9101;

// Reads an i32 payload and adds it to the list the test inspects.
class ListProcessor : public IStateProcessorUser
{
public:
    explicit ListProcessor(std::vector<int32_t>& seen) : m_seen(seen) {}
    void UpdateState(StateSync::WorldState*, TQ::FileHandle file) override
    {
        int32_t value = 0;
        TQSerialisation::ReadInt(file, value);
        m_seen.push_back(value);
    }

private:
    std::vector<int32_t>& m_seen;
};

std::vector<char> Record(uint32_t id, int32_t value)
{
    std::vector<char> record(8);
    std::memcpy(record.data(), &id, 4);
    std::memcpy(record.data() + 4, &value, 4);
    return record;
}

std::vector<char> Joined(std::initializer_list<std::vector<char>> parts)
{
    std::vector<char> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class SessionStreams : public ::testing::Test
{
protected:
    void SetUp() override { StateProcessorRegister::m_processors[kFakeItem] = std::make_unique<ListProcessor>(m_seen); }
    void TearDown() override { StateProcessorRegister::m_processors.erase(kFakeItem); }

    // Hands every collected record to the register, as a receiver does.
    Network::TCPMessageCollector::RecordHandler Apply()
    {
        return [this](const char* record, size_t size) {
            auto view = std::make_shared<TQ::MemoryFileNoCopy>(record, size);
            Network::ApplyStateRecords(&m_state, TQ::FileHandle(view, {}), false);
        };
    }

    std::vector<int32_t> m_seen;
    StateSync::WorldState m_state;
};
} // namespace

TEST_F(SessionStreams, CollectsTCPMessagesFromAnyPieces)
{
    const std::vector<char> first = Network::BuildTCPMessage(Record(kFakeItem, 1));
    const std::vector<char> second = Network::BuildTCPMessage(Record(kFakeItem, 2));
    const std::vector<char> third = Network::BuildTCPMessage(Record(kFakeItem, 3));
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first[0], 16);

    Network::TCPMessageCollector collector;
    const std::vector<char> piece = Joined({first, second, std::vector<char>(third.begin(), third.begin() + 3)});
    collector.Add(piece.data(), piece.size(), Apply());
    EXPECT_EQ(m_seen, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(collector.GetPending(), 3u);

    // The rest of the size field, then a keep-alive between the third and a fourth
    // message, the fourth arriving byte by byte.
    const std::vector<char> rest =
        Joined({std::vector<char>(third.begin() + 3, third.end()), std::vector<char>(8, 0)});
    collector.Add(rest.data(), 5, Apply());
    EXPECT_EQ(m_seen.size(), 2u);
    collector.Add(rest.data() + 5, rest.size() - 5, Apply());
    EXPECT_EQ(m_seen, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(collector.GetPending(), 0u);
    const std::vector<char> fourth = Network::BuildTCPMessage(Record(kFakeItem, 4));
    for (const char byte : fourth)
        collector.Add(&byte, 1, Apply());
    EXPECT_EQ(m_seen, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(m_state.m_hasChanged);
}

TEST_F(SessionStreams, RefusesTCPLengthsThatCannotBeFramed)
{
    for (const uint64_t dataSize : {uint64_t{1}, uint64_t{5}, uint64_t{7}, uint64_t{8388609}, ~uint64_t{0}})
    {
        SCOPED_TRACE(dataSize);
        std::vector<char> bad(8);
        std::memcpy(bad.data(), &dataSize, 8);
        const std::vector<char> piece = Joined({Network::BuildTCPMessage(Record(kFakeItem, 1)), bad});
        Network::TCPMessageCollector collector;
        m_seen.clear();
        EXPECT_THROW(collector.Add(piece.data(), piece.size(), Apply()), std::runtime_error);
        // The record before the bad length was applied.
        EXPECT_EQ(m_seen, (std::vector<int32_t>{1}));
    }
    // The largest message a peer accepts is also the largest one that is built.
    EXPECT_THROW(Network::BuildTCPMessage(std::vector<char>(8388601)), std::length_error);
    EXPECT_EQ(Network::BuildTCPMessage(std::vector<char>(8388600)).size(), 8388608u);
}

TEST_F(SessionStreams, BuildsTheSupplementalImageMessage)
{
    const std::vector<char> image = {1, 2, 3, 4, 5};
    const std::vector<char> message = Network::BuildSupplementalImageMessage("slide.png", image);
    ASSERT_EQ(message.size(), 9u + 5u + 24u);
    const std::vector<char> expected = Joined({{38, 0, 0, 0, 0, 0, 0, 0}, {static_cast<char>(0xBC), 2, 0, 0},
                                               {9, 0, 0, 0}, {'s', 'l', 'i', 'd', 'e', '.', 'p', 'n', 'g'},
                                               {5, 0, 0, 0, 0, 0, 0, 0}, image});
    EXPECT_EQ(message, expected);
}

TEST_F(SessionStreams, AppliesRecordStreamsUntilTheirEndOrAnUnknownId)
{
    auto apply = [this](const std::vector<char>& payload) {
        auto view = std::make_shared<TQ::MemoryFileNoCopy>(payload.data(), payload.size());
        return Network::ApplyStateRecords(&m_state, TQ::FileHandle(view, {}), false);
    };
    EXPECT_TRUE(apply(Joined({Record(kFakeItem, 1), Record(kFakeItem, 2)})));
    EXPECT_EQ(m_seen, (std::vector<int32_t>{1, 2}));

    ZvTest::LogCapture log;
    EXPECT_FALSE(apply(Joined({Record(kFakeItem, 3), Record(9999, 0), Record(kFakeItem, 4)})));
    EXPECT_EQ(m_seen, (std::vector<int32_t>{1, 2, 3}));

    const std::vector<char> sixth = Record(kFakeItem, 6);
    const std::vector<char> cut = Joined({Record(kFakeItem, 5), std::vector<char>(sixth.begin(), sixth.begin() + 6)});
    EXPECT_THROW(apply(cut), std::runtime_error);
    EXPECT_EQ(m_seen, (std::vector<int32_t>{1, 2, 3, 5}));
}

TEST(Discovery, RepliesCarryNameCodeAndProcessorHash)
{
    const Network::Datagram reply = Network::BuildDiscoveryReply("Lab server", "1234");
    const UDPPacketHeader header = Network::ReadPacketHeader(reply.data(), reply.size());
    EXPECT_EQ(ZvTest::Field(header.type), DiscoveryReply);
    EXPECT_NE(ZvTest::Field(header.time), 0u);
    EXPECT_EQ(ZvTest::Field(header.sequence) | ZvTest::Field(header.ack) | ZvTest::Field(header.ackBitfield) | ZvTest::Field(header.retries) | ZvTest::Field(header.clientSlots) |
                  header.groupID | header.groupSize,
              0u);

    const ServerInfo server = Network::ReadDiscoveryReply(reply.data(), reply.size(), 0x7F000001);
    EXPECT_EQ(server.address, 0x7F000001u);
    EXPECT_EQ(server.name, "Lab server");
    EXPECT_EQ(server.accessCode, "1234");
    EXPECT_EQ(server.procHash, StateProcessorRegister::GetProcessorHash());
    EXPECT_FALSE(server.procHash.empty());
    EXPECT_EQ(reply.size(), 34 + 4 + 10 + 4 + 4 + 4 + server.procHash.size());

    // A reply from an address already listed changes nothing.
    std::vector<ServerInfo> servers;
    EXPECT_TRUE(Network::AddDiscoveredServer(servers, server));
    ServerInfo again = Network::ReadDiscoveryReply(reply.data(), reply.size(), 0x7F000001);
    again.name = "Renamed";
    EXPECT_FALSE(Network::AddDiscoveredServer(servers, again));
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, "Lab server");

    // A name whose length runs past the datagram, and a datagram cut in its header.
    Network::Datagram bad = reply;
    const int32_t tooLong = 5000;
    std::memcpy(bad.data() + 34, &tooLong, 4);
    EXPECT_THROW(Network::ReadDiscoveryReply(bad.data(), bad.size(), 1), std::runtime_error);
    EXPECT_THROW(Network::ReadDiscoveryReply(reply.data(), 20, 1), std::runtime_error);
}
