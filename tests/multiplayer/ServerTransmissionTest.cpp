#include "multiplayer/ServerRig.h"

#include "statesync/WorldStateSerialisation.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace ServerTest;

namespace
{
constexpr uint16_t kPort = 5001;

// Random text, which no delta can shorten.
std::string Noise(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

size_t SerialisedBlockSize(const StateSync::WorldState& state)
{
    TQ::FileHandle block(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteDynamicStateBlock(block, state.m_dynamicState);
    return block.Tell();
}

// One client that acknowledges what the test tells it to.
struct Session : Rig
{
    Session()
    {
        Admit(kPort);
        From(kPort, Datagram(Header(KeepAlive, m_sequence++)));
        Tick();
    }

    // The client acknowledges the last datagram of the latest message sent to it.
    void AcknowledgeLatest(PacketType carrier = StateRecords)
    {
        const uint32_t sequence = Peer::Pending(*server, KeyOf(kClientAddress, kPort)).back().sequence;
        From(kPort, Datagram(Header(carrier, m_sequence++, sequence)));
    }

    std::vector<Network::WorldStateMessage> TickAndRead(std::vector<Network::Packet>* datagrams = nullptr)
    {
        SentTo(kPort);
        Tick();
        std::vector<Network::Packet> sent = SentTo(kPort);
        if (datagrams)
            *datagrams = sent;
        return Messages(sent);
    }

    MultiplayerServer::ClientRecord& Client() { return Peer::Client(*server, KeyOf(kClientAddress, kPort)); }

    uint32_t m_sequence = 0;
};
} // namespace

// Which base each client gets, by how far behind it is and how much the dynamic block changed.
TEST(ServerTransmissionTest, TheBaseIsTheAcknowledgedSnapshotWhileItIsNearAndTheBlockSimilar)
{
    const struct
    {
        const char* what;
        uint32_t behind; // 0: nothing acknowledged
        long growth;     // bytes the serialised block grows by
        bool delta;
    } cases[] = {
        {"nothing acknowledged", 0, 0, false},
        {"31 behind", 31, 0, true},
        {"32 behind", 32, 0, false},
        {"grown by 5000", 1, 5000, true},
        {"grown by 5001", 1, 5001, false},
    };
    for (const auto& c : cases)
    {
        Session session;
        for (int i = 0; i < 40; ++i)
            session.Tick();
        StateSync::WorldState& state = Peer::State(*session.server);
        if (c.growth > 0)
        {
            const size_t before = Peer::GetLastBlockSize(*session.server);
            const size_t empty = SerialisedBlockSize(state);
            std::string text = Noise(static_cast<size_t>(c.growth) + before - empty, 1);
            state.m_dynamicState.SetEntry(0, text);
            ASSERT_EQ(SerialisedBlockSize(state), before + static_cast<size_t>(c.growth)) << c.what;
        }
        const uint32_t counter = Peer::GetCounter(*session.server);
        session.Client().ackedSnapshot = c.behind == 0 ? 0 : static_cast<int32_t>(counter - c.behind);
        const std::vector<Network::WorldStateMessage> messages = session.TickAndRead();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        const Network::WorldStateMessage& message = messages[0];
        EXPECT_EQ(message.clientSlot, 1u);
        EXPECT_EQ(message.snapshotId, counter) << c.what;
        if (c.delta)
        {
            EXPECT_EQ(message.baseId, counter - c.behind) << c.what;
            EXPECT_LT(message.record.size(), 100u) << c.what;
        }
        else
        {
            EXPECT_EQ(message.baseId, 0u) << c.what;
            EXPECT_EQ(message.record.size(), sizeof(StateSync::GlobalState)) << c.what;
            EXPECT_EQ(message.block.size(), SerialisedBlockSize(state)) << c.what;
        }
    }
}

TEST(ServerTransmissionTest, AStateThatChangedOnlyInItsSnapshotIdFitsOneDatagram)
{
    Session session;
    session.Tick(); // snapshot 1
    session.AcknowledgeLatest();
    std::vector<Network::Packet> datagrams;
    const std::vector<Network::WorldStateMessage> messages = session.TickAndRead(&datagrams);
    ASSERT_EQ(session.Client().ackedSnapshot, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].snapshotId, 2u);
    EXPECT_EQ(messages[0].baseId, 1u);
    EXPECT_EQ(messages[0].record, (std::vector<char>{0x0B, 0x02, 0x03, 0x02, 0x09, 0x20, 0x10}));
    int worldStateDatagrams = 0;
    for (const Network::Packet& packet : datagrams)
    {
        if (ClientTest::HeaderOf(packet).type != WorldStateUpdate)
            continue;
        ++worldStateDatagrams;
        const uint16_t groupSize = ClientTest::HeaderOf(packet).groupSize;
        EXPECT_EQ(groupSize, 1);
    }
    EXPECT_EQ(worldStateDatagrams, 1);
}

TEST(ServerTransmissionTest, AMessageOfTwoDatagramsIsAcknowledgedByItsSecond)
{
    Session session;
    session.Tick();
    session.AcknowledgeLatest();
    session.Tick(); // the acknowledgement is taken in
    session.AcknowledgeLatest();
    Peer::State(*session.server).m_dynamicState.SetEntry(0, Noise(1800, 2));
    std::vector<Network::Packet> datagrams;
    const std::vector<Network::WorldStateMessage> messages = session.TickAndRead(&datagrams);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].baseId, 0u);
    std::vector<UDPPacketHeader> headers;
    for (const Network::Packet& packet : datagrams)
        if (ClientTest::HeaderOf(packet).type == WorldStateUpdate)
            headers.push_back(ClientTest::HeaderOf(packet));
    ASSERT_EQ(headers.size(), 2u);
    const uint16_t firstSize = headers[0].groupSize;
    const uint16_t secondSize = headers[1].groupSize;
    const uint32_t firstSequence = headers[0].sequence;
    const uint32_t secondSequence = headers[1].sequence;
    EXPECT_EQ(firstSize, 2);
    EXPECT_EQ(secondSize, 2);
    EXPECT_EQ(secondSequence, firstSequence + 1);
    EXPECT_EQ(Peer::Pending(*session.server, KeyOf(kClientAddress, kPort)).back().sequence, secondSequence);
}

TEST(ServerTransmissionTest, KeepAlivesReleasePendingMessagesWithoutAdvancingTheBase)
{
    Session session;
    session.Tick();
    session.AcknowledgeLatest(KeepAlive);
    const size_t pending = Peer::Pending(*session.server, KeyOf(kClientAddress, kPort)).size();
    session.Tick();
    EXPECT_EQ(session.Client().ackedSnapshot, 0);
    // Released: one entry fewer than the tick added.
    EXPECT_EQ(Peer::Pending(*session.server, KeyOf(kClientAddress, kPort)).size(), pending);

    session.AcknowledgeLatest(StateRecords);
    session.Tick();
    EXPECT_EQ(session.Client().ackedSnapshot, 2);
    EXPECT_EQ(Peer::Pending(*session.server, KeyOf(kClientAddress, kPort)).size(), pending);
}

// A new voice block goes to every client in the tick it arrived and the next one;
// voices that did not change (silence) are not relayed at all.
TEST(ServerTransmissionTest, ANewVoiceReachesEveryClientTwiceUnderTheNextSequence)
{
    Rig rig;
    rig.Admit(5001);
    rig.Admit(5002);
    rig.Tick();
    const auto voices = [&](uint16_t port) {
        uint32_t lastWorldState = 0;
        std::map<int32_t, std::vector<size_t>> voiceBySlot;
        std::set<uint32_t> sequences;
        for (const Network::Packet& packet : rig.SentTo(port))
        {
            const UDPPacketHeader header = ClientTest::HeaderOf(packet);
            if (header.type == WorldStateUpdate)
                lastWorldState = header.sequence;
            if (header.type != StateRecords)
                continue;
            int32_t id = 0;
            int32_t slot = 0;
            std::memcpy(&id, packet.GetData() + 34, sizeof(id));
            std::memcpy(&slot, packet.GetData() + 38, sizeof(slot));
            EXPECT_EQ(id, 400);
            voiceBySlot[slot].push_back(packet.GetLength());
            sequences.insert(header.sequence);
        }
        // The sequence the client's next message will carry.
        if (!sequences.empty())
        {
            EXPECT_EQ(sequences, std::set<uint32_t>{lastWorldState + 1});
        }
        return voiceBySlot;
    };
    EXPECT_TRUE(voices(5001).empty());
    EXPECT_TRUE(voices(5002).empty());

    ClientTest::Rig speaker;
    speaker.Join(2);
    const std::vector<short> samples(MultiplayerClient::kVoiceSamples, 300);
    speaker.client.UpdateAudioBuffer(samples.data(), samples.size() * sizeof(short), 1.5);
    for (const Network::Packet& packet : speaker.Take())
        rig.From(5002, std::vector<char>(packet.GetData(), packet.GetData() + packet.GetLength()));
    const std::vector<size_t> lengths = {1400, 1400, 46};
    for (int tick = 0; tick < 3; ++tick)
    {
        rig.Tick();
        const auto expected = tick < 2 ? std::map<int32_t, std::vector<size_t>>{{2, lengths}}
                                       : std::map<int32_t, std::vector<size_t>>{};
        EXPECT_EQ(voices(5001), expected) << "tick " << tick;
        EXPECT_EQ(voices(5002), expected) << "tick " << tick;
    }
}

TEST(ServerTransmissionTest, TheImageGoesToNewcomersAndToEverybodyWhenItChanges)
{
    Rig rig;
    rig.Admit(5001);
    StateSync::WorldState& state = Peer::State(*rig.server);
    state.m_supplementalImageName = "one.png";
    state.m_supplementalImage = MemoryFile(std::string(40000, 'i'));
    rig.Tick();
    const auto received = [&](uint32_t slot) {
        std::vector<char> bytes;
        for (const Network::Packet& chunk : rig.tcp[slot]->sent)
            bytes.insert(bytes.end(), chunk.GetData(), chunk.GetData() + chunk.GetLength());
        rig.tcp[slot]->sent.clear();
        return bytes;
    };
    const std::vector<char> first = Network::BuildSupplementalImageMessage("one.png", std::vector<char>(40000, 'i'));
    EXPECT_EQ(rig.tcp[1]->sent.size(), 2u); // chunks of at most 32768 bytes
    EXPECT_EQ(received(1), first);

    rig.Admit(5002);
    rig.Tick();
    EXPECT_TRUE(received(1).empty());
    EXPECT_EQ(received(2), first);

    rig.Tick();
    EXPECT_TRUE(received(1).empty());
    EXPECT_TRUE(received(2).empty());

    state.m_supplementalImageName = "two.png";
    rig.Tick();
    const std::vector<char> second = Network::BuildSupplementalImageMessage("two.png", std::vector<char>(40000, 'i'));
    EXPECT_EQ(received(1), second);
    EXPECT_EQ(received(2), second);

    // No image: nothing goes, and the name is remembered all the same.
    state.m_supplementalImageName = "three.png";
    state.m_supplementalImage = TQ::FileHandle();
    rig.Tick();
    state.m_supplementalImage = MemoryFile("late");
    rig.Tick();
    EXPECT_TRUE(received(1).empty());
    EXPECT_TRUE(received(2).empty());
}
