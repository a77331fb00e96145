#include "ClientRig.h"

#include "network/Discovery.h"
#include "network/LoopbackPeers.h"
#include "network/RecordFragments.h"
#include "network/TCPMessages.h"
#include "network/WorldStateMessage.h"
#include "network/bdelta/BDelta.h"
#include "startup/IStateProcessor.h"
#include "statesync/GlobalState.h"
#include "support/GlobalStateBytes.h"
#include "support/LogCapture.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

using namespace ClientTest;
using StateSync::GlobalState;

namespace
{
constexpr uint32_t kOtherAddress = 0x0A000009;

std::vector<char> RecordBytes(const StateSync::WorldState& state)
{
    return std::vector<char>(state.GetGlobalBytes(), state.GetGlobalBytes() + state.m_globalState.GetSize());
}

std::vector<char> BlockBytes(const StateSync::WorldState& state)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteWorldState(file, state.m_dynamicState);
    return std::vector<char>(file.GetPointerConst(), file.GetPointerConst() + file.Tell());
}

// What a world-state message carries: the fixed record and the dynamic block.
std::vector<char> Shared(const StateSync::WorldState& state)
{
    std::vector<char> bytes = RecordBytes(state);
    const std::vector<char> block = BlockBytes(state);
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

std::vector<char> Delta(const std::vector<char>& from, const std::vector<char>& to)
{
    unsigned char* delta = nullptr;
    size_t length = 0;
    EXPECT_EQ(bdelta_create(reinterpret_cast<const unsigned char*>(from.data()), from.size(),
                            reinterpret_cast<const unsigned char*>(to.data()), to.size(), &delta, &length),
              0);
    std::vector<char> bytes(reinterpret_cast<char*>(delta), reinterpret_cast<char*>(delta) + length);
    std::free(delta);
    return bytes;
}

// A server state whose time point and one dynamic slot tell it apart.
StateSync::WorldState ServerState(uint32_t timepoint, size_t filler = 16)
{
    StateSync::WorldState state;
    std::memcpy(state.GetGlobalBytes() + offsetof(GlobalState, timepointID), &timepoint, sizeof(timepoint));
    // Bytes no delta can shorten, different for every state.
    std::string bytes(filler, '\0');
    uint32_t seed = timepoint * 2654435761u + 1;
    for (char& byte : bytes)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    state.m_dynamicState.SetEntryBytes(25, bytes.data(), bytes.size());
    return state;
}

void SetStrokes(StateSync::WorldState& state, std::initializer_list<int32_t> radii)
{
    std::vector<StateSync::WhiteboardStroke> strokes;
    for (const int32_t radius : radii)
    {
        StateSync::WhiteboardStroke stroke;
        stroke.radius = static_cast<float>(radius);
        strokes.push_back(stroke);
    }
    state.m_dynamicState.SetEntry(13, strokes);
}

std::vector<float> StrokeRadii(const StateSync::WorldState& state)
{
    std::vector<StateSync::WhiteboardStroke> strokes;
    state.m_dynamicState.GetEntry(13, strokes);
    std::vector<float> radii;
    for (const auto& stroke : strokes)
        radii.push_back(stroke.radius);
    return radii;
}

// Plays the server: numbers its datagrams and builds its messages with the codec.
struct FakeServer
{
    UDPPacketHeader Next()
    {
        UDPPacketHeader header;
        header.sequence = sequence++;
        header.clientSlots = clientSlots;
        return header;
    }

    std::vector<Network::Datagram> Message(uint32_t snapshot, uint32_t base, std::vector<char> record,
                                           std::vector<char> block)
    {
        Network::WorldStateMessage message;
        message.clientSlot = slot;
        message.snapshotId = snapshot;
        message.baseId = base;
        message.record = std::move(record);
        message.block = std::move(block);
        const std::vector<char> payload = Network::WriteWorldStateMessage(message);
        return Network::SplitWorldStateMessage([this] { return Next(); }, payload);
    }

    std::vector<Network::Datagram> Whole(uint32_t snapshot, const StateSync::WorldState& state)
    {
        return Message(snapshot, 0, RecordBytes(state), BlockBytes(state));
    }

    std::vector<Network::Datagram> DeltaOf(uint32_t snapshot, uint32_t base, const StateSync::WorldState& from,
                                           const StateSync::WorldState& to)
    {
        return Message(snapshot, base, Delta(RecordBytes(from), RecordBytes(to)),
                       Delta(BlockBytes(from), BlockBytes(to)));
    }

    Network::Datagram Records(std::span<const char> records)
    {
        UDPPacketHeader header = Next();
        header.type = StateRecords;
        Network::Datagram datagram(Network::kMaxPacketSize);
        TQ::FileHandle body = ConstructPacketBody(datagram, header);
        body.Write(records.data(), records.size());
        datagram.resize(body.Tell());
        return datagram;
    }

    Network::Datagram KeepAlive()
    {
        UDPPacketHeader header = Next();
        header.type = ::KeepAlive;
        return Network::BuildHeaderOnlyPacket(header);
    }

    uint32_t sequence = 100;
    uint32_t clientSlots = 0b11;
    uint32_t slot = 1;
};

std::vector<char> TimepointRecord(uint32_t timepoint)
{
    std::vector<char> record(8);
    const int32_t id = IStateProcessor::TimepointID;
    std::memcpy(record.data(), &id, 4);
    std::memcpy(record.data() + 4, &timepoint, 4);
    return record;
}

// A relayed voice record split as the server sends it: id and sender slot repeated.
std::vector<Network::Datagram> RelayedVoice(uint32_t sequence, int32_t slot, int16_t sample)
{
    std::vector<char> prefix(8);
    const int32_t id = IStateProcessor::UserAudioBuffer;
    std::memcpy(prefix.data(), &id, 4);
    std::memcpy(prefix.data() + 4, &slot, 4);
    TQ::FileHandle body(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteDouble(body, 2.5);
    const std::vector<int16_t> samples(StateSync::UserAudioSlot::kSampleCount, sample);
    // The samples as a counted byte string.
    const auto sampleBytes = static_cast<int32_t>(samples.size() * sizeof(int16_t));
    TQSerialisation::WriteInt(body, sampleBytes);
    body.Write(reinterpret_cast<const char*>(samples.data()), static_cast<size_t>(sampleBytes));
    UDPPacketHeader header;
    header.sequence = sequence;
    return Network::SplitRecord(header, prefix, std::span(body.GetPointerConst(), body.Tell()));
}

int16_t FirstSample(StateSync::WorldState& state, size_t slot)
{
    int16_t sample = 0;
    std::memcpy(&sample, state.GetUserAudioBytes() + slot * sizeof(StateSync::UserAudioSlot), sizeof(sample));
    return sample;
}

class ReceivePathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetStringVariable("avatarName", "Ada");
        ConfigManager::SetIntVariable("localUDP", 0);
        ConfigManager::SetIntVariable("avatarEmotion", 3);
    }

    // Joined but paused: the client's own identity records are not laid over the
    // server's state, so the live state can be compared byte for byte.
    void JoinQuietly()
    {
        rig.Join(1);
        client.Pause();
    }

    void Arrive(const std::vector<Network::Datagram>& datagrams, uint32_t from = kServerAddress)
    {
        for (const auto& datagram : datagrams)
            rig.udp->Arrive(datagram, from);
    }

    void Frame(const std::vector<Network::Datagram>& datagrams)
    {
        Arrive(datagrams);
        client.Update(0.1f);
    }

    std::pair<uint32_t, uint32_t> Acks() const { return MultiplayerClientTestPeer::GetAcks(client); }

    Rig rig;
    MultiplayerClient& client = rig.client;
    FakeServer server;
};
} // namespace

TEST_F(ReceivePathTest, WorldStatesAreInstalledFromTheirBase)
{
    JoinQuietly();
    const StateSync::WorldState s1 = ServerState(1);
    const StateSync::WorldState s2 = ServerState(2, 40);
    const StateSync::WorldState s3 = ServerState(3, 8);
    const StateSync::WorldState s4 = ServerState(4);

    std::vector<char> garbage = Delta(RecordBytes(s1), RecordBytes(s2));
    garbage.back() = static_cast<char>(garbage.back() ^ 0x5A);
    garbage.push_back(static_cast<char>(0x7F));

    struct Case
    {
        const char* name;
        std::vector<Network::Datagram> datagrams;
        // The state the live one shows afterwards, null when it is unchanged.
        const StateSync::WorldState* installed;
        uint32_t snapshotAfter;
        bool acknowledged;
    };
    // Each row runs on the state the rows above left.
    std::vector<Case> cases;
    cases.push_back({"a whole state", server.Whole(5, s1), &s1, 5, true});
    cases.push_back({"a delta against the base", server.DeltaOf(6, 5, s1, s2), &s2, 6, true});
    cases.push_back({"a delta against a kept state", server.DeltaOf(7, 5, s1, s3), &s3, 7, true});
    cases.push_back({"a delta whose base is gone", server.DeltaOf(8, 99, s1, s4), nullptr, 7, false});
    cases.push_back({"a delta that does not fit its base",
                     server.Message(8, 7, garbage, Delta(BlockBytes(s3), BlockBytes(s4))), nullptr, 7, false});
    cases.push_back({"the snapshot in place again", server.DeltaOf(7, 6, s2, s4), nullptr, 7, true});
    cases.push_back({"a whole state after all that", server.Whole(9, s4), &s4, 9, true});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<char> before = Shared(rig.live);
        const auto acksBefore = Acks();
        rig.live.m_hasChanged = false;
        Frame(c.datagrams);
        const uint32_t last = HeaderOf(Network::Packet(c.datagrams.back().data(), c.datagrams.back().size())).sequence;
        EXPECT_EQ(Shared(rig.live), c.installed ? Shared(*c.installed) : before);
        EXPECT_EQ(rig.live.m_hasChanged, c.installed != nullptr);
        EXPECT_EQ(MultiplayerClientTestPeer::GetSnapshotId(client), c.snapshotAfter);
        if (c.acknowledged)
            EXPECT_EQ(Acks().first, last);
        else
            EXPECT_EQ(Acks(), acksBefore);
    }
    // Every state installed went to the history: the default one, 5, 6 and 7.
    EXPECT_EQ(MultiplayerClientTestPeer::GetHistoryLength(client), 4u);
    EXPECT_EQ(Shared(MultiplayerClientTestPeer::GetBaseState(client)), Shared(s4));
}

TEST_F(ReceivePathTest, InstallLeavesTheLiveAudioAndImage)
{
    JoinQuietly();
    std::memset(rig.live.GetUserAudioBytes(), 0x11, 64);
    rig.live.m_supplementalImageName = "slide.png";
    Frame(server.Whole(1, ServerState(1)));
    EXPECT_EQ(static_cast<unsigned char>(rig.live.GetUserAudioBytes()[10]), 0x11);
    EXPECT_EQ(rig.live.m_supplementalImageName, "slide.png");
    // The live state is a copy: changing it leaves the client's base alone.
    rig.live.GetGlobalBytes()[0] = 42;
    EXPECT_NE(MultiplayerClientTestPeer::GetBaseState(client).GetGlobalBytes()[0], 42);
}

TEST_F(ReceivePathTest, FragmentsAreAcknowledgedOnlyWhenTheyCompleteTheMessage)
{
    JoinQuietly();
    const StateSync::WorldState s1 = ServerState(1);
    Frame(server.Whole(1, s1));
    ASSERT_EQ(MultiplayerClientTestPeer::GetSnapshotId(client), 1u);

    // Random-looking bytes that a delta cannot shorten: three fragments.
    const StateSync::WorldState s2 = ServerState(2, 3000);
    const std::vector<Network::Datagram> fragments = server.DeltaOf(2, 1, s1, s2);
    ASSERT_EQ(fragments.size(), 3u);
    const uint32_t first = server.sequence - 3;
    const auto acksBefore = Acks();

    Frame({fragments[2]});
    EXPECT_EQ(Acks(), acksBefore);
    Frame({fragments[0]});
    EXPECT_EQ(Acks(), acksBefore);
    Frame({fragments[1]});
    EXPECT_EQ(Acks().first, first + 1);
    // Fragment 0 (one below the ack) stays unacknowledged.
    EXPECT_EQ(Acks().second & 1u, 0u);
    EXPECT_EQ(Shared(rig.live), Shared(s2));

    // A group left incomplete goes once a later snapshot is installed.
    const StateSync::WorldState s3 = ServerState(3, 3000);
    Frame({server.DeltaOf(3, 2, s2, s3)[0]});
    EXPECT_EQ(MultiplayerClientTestPeer::GetHeldWorldStateGroups(client), 1u);
    Frame(server.Whole(4, ServerState(4)));
    EXPECT_EQ(MultiplayerClientTestPeer::GetHeldWorldStateGroups(client), 0u);
    EXPECT_EQ(MultiplayerClientTestPeer::GetSnapshotId(client), 4u);
}

TEST_F(ReceivePathTest, TwoDeltasInOneFrameKeepTheFirstStrokes)
{
    JoinQuietly();
    StateSync::WorldState s1 = ServerState(1);
    Frame(server.Whole(1, s1));

    StateSync::WorldState s2 = ServerState(2);
    SetStrokes(s2, {1, 2});
    StateSync::WorldState s3 = ServerState(3);
    SetStrokes(s3, {3});
    Arrive(server.DeltaOf(2, 1, s1, s2));
    Arrive(server.DeltaOf(3, 2, s2, s3));
    client.Update(0.1f);
    EXPECT_EQ(StrokeRadii(rig.live), (std::vector<float>{3, 1, 2}));
    // The client's own copy of the server state is the server's.
    EXPECT_EQ(StrokeRadii(MultiplayerClientTestPeer::GetBaseState(client)), (std::vector<float>{3}));

    // One delta alone in its frame brings its own strokes only.
    StateSync::WorldState s4 = ServerState(4);
    SetStrokes(s4, {4});
    Frame(server.DeltaOf(4, 3, s3, s4));
    EXPECT_EQ(StrokeRadii(rig.live), (std::vector<float>{4}));
}

TEST_F(ReceivePathTest, RelayedVoiceFragmentsAreGroupedBySenderAndSequence)
{
    JoinQuietly();
    // One sequence, two senders: the fragments arrive interleaved.
    const auto fromThree = RelayedVoice(50, 3, 333);
    const auto fromFive = RelayedVoice(50, 5, 555);
    ASSERT_EQ(fromThree.size(), 3u);
    for (size_t i = 0; i < fromThree.size(); ++i)
        Arrive({fromThree[i], fromFive[i]});
    client.Update(0.1f);
    EXPECT_EQ(FirstSample(rig.live, 3), 333);
    EXPECT_EQ(FirstSample(rig.live, 5), 555);

    // A new sequence for the same sender discards the group it left unfinished.
    const auto older = RelayedVoice(60, 3, 600);
    const auto newer = RelayedVoice(61, 3, 611);
    Frame({older[0], newer[0], older[1], older[2]});
    EXPECT_EQ(FirstSample(rig.live, 3), 333);
    Frame(newer);
    EXPECT_EQ(FirstSample(rig.live, 3), 611);
}

TEST_F(ReceivePathTest, RecordsFromTheServerAreAppliedAndOthersDropped)
{
    JoinQuietly();
    Frame({server.Records(TimepointRecord(42))});
    EXPECT_EQ(ZvTest::At<uint32_t>(rig.live, offsetof(GlobalState, timepointID)), 42u);
    Arrive({server.Records(TimepointRecord(43))}, kOtherAddress);
    client.Update(0.1f);
    EXPECT_EQ(ZvTest::At<uint32_t>(rig.live, offsetof(GlobalState, timepointID)), 42u);
}

TEST_F(ReceivePathTest, ANewSlotOpensTheTCPConnectionAndSendsTheEmotion)
{
    Network::NetworkEndpoints endpoints;
    endpoints.serverTCPBasePort = 41000;
    client.SetEndpoints(endpoints);
    rig.Join(-1);
    server.slot = 2;
    Frame(server.Whole(1, ServerState(1)));
    ASSERT_EQ(rig.connects.size(), 1u);
    EXPECT_EQ(rig.connects[0], std::make_pair(kServerAddress, static_cast<uint16_t>(41002)));
    EXPECT_FALSE(client.GetShowTCPWarning());
    EXPECT_EQ(client.GetUserId(), 2);
    // The emotion record went out: id, the slot, the configured emotion.
    std::vector<char> emotion(9);
    const int32_t id = IStateProcessor::UserEmotions;
    const int32_t slot = 2;
    std::memcpy(emotion.data(), &id, 4);
    std::memcpy(emotion.data() + 4, &slot, 4);
    emotion[8] = 3;
    std::vector<char> sent;
    for (const auto& packet : rig.udp->sent)
        sent.insert(sent.end(), packet.GetData(), packet.GetData() + packet.GetLength());
    EXPECT_NE(std::search(sent.begin(), sent.end(), emotion.begin(), emotion.end()), sent.end());

    // The same slot again connects nothing; a refused connection shows the warning.
    Frame(server.DeltaOf(2, 1, ServerState(1), ServerState(2)));
    EXPECT_EQ(rig.connects.size(), 1u);
    rig.acceptTCP = false;
    server.slot = 4;
    Frame(server.DeltaOf(3, 2, ServerState(2), ServerState(3)));
    EXPECT_EQ(rig.connects.size(), 2u);
    EXPECT_TRUE(client.GetShowTCPWarning());
    EXPECT_EQ(MultiplayerClientTestPeer::GetSnapshotId(client), 3u);
}

TEST_F(ReceivePathTest, TCPMessagesAreCollectedAcrossChunks)
{
    JoinQuietly();
    const std::vector<char> first = Network::BuildTCPMessage(TimepointRecord(7));
    const std::vector<char> second = Network::BuildTCPMessage(TimepointRecord(8));
    std::vector<char> stream = first;
    stream.insert(stream.end(), second.begin(), second.end());

    auto chunk = [&](size_t from, size_t to) {
        rig.tcp->Arrive(std::vector<char>(stream.begin() + static_cast<std::ptrdiff_t>(from),
                                          stream.begin() + static_cast<std::ptrdiff_t>(to)));
        client.Update(0.1f);
    };
    chunk(0, first.size() - 10);
    EXPECT_EQ(ZvTest::At<uint32_t>(rig.live, offsetof(GlobalState, timepointID)), 0u);
    // The end of the first message and the start of the second.
    chunk(first.size() - 10, first.size() + 5);
    EXPECT_EQ(ZvTest::At<uint32_t>(rig.live, offsetof(GlobalState, timepointID)), 7u);
    chunk(first.size() + 5, stream.size());
    EXPECT_EQ(ZvTest::At<uint32_t>(rig.live, offsetof(GlobalState, timepointID)), 8u);

    const std::string image = "PNG bytes of the slide";
    rig.tcp->Arrive(Network::BuildSupplementalImageMessage("slide.png", std::span(image.data(), image.size())));
    client.Update(0.1f);
    EXPECT_EQ(rig.live.m_supplementalImageName, "slide.png");
    ASSERT_TRUE(rig.live.m_supplementalImage.Valid());
    EXPECT_EQ(std::string(rig.live.m_supplementalImage.GetPointerConst(), rig.live.m_supplementalImage.GetSize()),
              image);

    // A length that cannot frame a message closes the connection; UDP goes on.
    std::vector<char> broken(8, 0);
    broken[0] = 5;
    rig.tcp->Arrive(broken);
    client.Update(0.1f);
    EXPECT_EQ(rig.tcp->closeCount, 1);
    EXPECT_TRUE(client.GetShowTCPWarning());
    Frame({server.Records(TimepointRecord(9))});
    EXPECT_EQ(ZvTest::At<uint32_t>(rig.live, offsetof(GlobalState, timepointID)), 9u);
}

// Anyone may send a discovery reply. In a room with its stream open, none changes the
// session: not the slot, not the stream, not who is in the room. Replies are listed
// only while the user's own discovery runs, only from a port it asked on, once per
// server; a forged one from a new address at any other time is not even listed.
TEST_F(ReceivePathTest, DiscoveryRepliesNeverTouchTheSession)
{
    rig.Join(1);
    server.clientSlots = 0b110;
    uint32_t snapshot = 1;
    // The first world-state message opens the stream of the slot the client had.
    MultiplayerClientTestPeer::SetUserId(client, -1);
    Frame(server.Whole(snapshot, ServerState(1)));
    ASSERT_EQ(rig.connects.size(), 1u);
    EXPECT_EQ(client.GetClientSlots(), 0b110u);
    const Network::Datagram reply = Network::BuildDiscoveryReply("Lab B", "");
    ZvTest::LogCapture log;

    // Unasked, from eleven addresses in turn: nothing listed, nothing reopened.
    for (uint32_t address = 0x7F000114; address < 0x7F00011F; ++address)
    {
        rig.udp->Arrive(reply, address);
        client.Update(0.1f);
        Frame(server.Whole(++snapshot, ServerState(1)));
    }
    EXPECT_TRUE(client.GetLocalServerList().empty());
    EXPECT_FALSE(log.Contains("Discovered"));

    client.DiscoverLocalServers();
    rig.udp->Arrive(reply, 0x0A000005, 4444);
    client.Update(0.1f);
    EXPECT_TRUE(client.GetLocalServerList().empty()) << "a reply from a port not asked on was listed";
    rig.udp->Arrive(reply, 0x0A000005);
    rig.udp->Arrive(Network::BuildDiscoveryReply("Lab C", "code"), 0x0A000005);
    client.Update(0.1f);
    EXPECT_TRUE(log.Contains("C: Discovered ServerInfo: Lab B (10.0.0.5)"));
    ASSERT_EQ(client.GetLocalServerList().size(), 1u);
    EXPECT_EQ(client.GetLocalServerList()[0].name, "Lab B");
    EXPECT_EQ(client.GetLocalServerList()[0].port, 80u);
    // A name that would steer the terminal is logged escaped.
    rig.udp->Arrive(Network::BuildDiscoveryReply("Evil\x1B[2J", ""), 0x0A000007);
    client.Update(0.1f);
    EXPECT_TRUE(log.Contains("C: Discovered ServerInfo: Evil\\x1B[2J (10.0.0.7)")) << log.Text();
    // Once the discovery has had its time, replies are nobody's answer again.
    for (int frame = 0; frame < 40; ++frame)
        client.Update(0.1f);
    rig.udp->Arrive(reply, 0x0A000006);
    client.Update(0.1f);
    EXPECT_EQ(client.GetLocalServerList().size(), 2u);

    Frame(server.Whole(++snapshot, ServerState(1)));
    EXPECT_EQ(client.GetUserId(), 1);
    EXPECT_EQ(rig.connects.size(), 1u) << "a discovery reply reopened the stream";
    EXPECT_EQ(client.GetClientSlots(), 0b110u);
    EXPECT_EQ(client.GetServer().address, kServerAddress);
}

// Junk that cannot be read is counted and said once every few seconds, and the line
// says whether it came from the room's server or from someone else.
TEST_F(ReceivePathTest, UnreadableDatagramsAreSaidOnceWithWhereTheyCameFrom)
{
    rig.Join(1);
    ZvTest::LogCapture log;
    const Network::Datagram junk{'z', 'v', '0', '1', 1, 2, 3};
    for (int i = 0; i < 50; ++i)
        rig.udp->Arrive(junk, 0x7F000114, 4000);
    client.Update(0.1f);
    EXPECT_TRUE(log.Contains("C: A datagram from 127.0.1.20:4000 (not the room's server) could not be read"))
        << log.Text();
    EXPECT_FALSE(log.Contains("from the server"));
    log.Clear();
    rig.udp->Arrive(junk, kServerAddress, 80);
    client.Update(0.1f);
    EXPECT_FALSE(log.Contains("datagram")) << log.Text();
    rig.now += Network::DroppedDatagrams::kReportSeconds;
    client.Update(0.1f);
    EXPECT_TRUE(log.Contains("C: 50 datagrams could not be read and were dropped in the last 5 s; the last from "
                             "127.0.0.1:80 (the room's server)"))
        << log.Text();
}

TEST_F(ReceivePathTest, AcknowledgementsReleaseSentDatagrams)
{
    rig.Join(1);
    for (uint32_t timepoint = 1; timepoint <= 4; ++timepoint)
    {
        client.UpdateTimepointID(timepoint);
        client.Update(0.1f);
    }
    ASSERT_GE(client.GetAwaitingAck().size(), 4u);
    const uint32_t newest = HeaderOf(client.GetAwaitingAck().back()).sequence;
    const size_t waiting = client.GetAwaitingAck().size();

    // Acknowledge the newest and, through the bitfield, the one before it.
    UDPPacketHeader header = server.Next();
    header.type = ::KeepAlive;
    header.ack = newest;
    header.ackBitfield = 1;
    Frame({Network::BuildHeaderOnlyPacket(header)});
    size_t left = 0;
    for (const auto& packet : client.GetAwaitingAck())
    {
        const uint32_t sequence = HeaderOf(packet).sequence;
        EXPECT_NE(sequence, newest);
        EXPECT_NE(sequence, newest - 1);
        left += sequence < newest - 1 ? 1 : 0;
    }
    EXPECT_EQ(left, waiting - 2);
}

TEST_F(ReceivePathTest, HostileDatagramsChangeNothing)
{
    JoinQuietly();
    const StateSync::WorldState s1 = ServerState(1);
    Frame(server.Whole(1, s1));

    auto raw = [](UDPPacketHeader header, std::vector<char> payload) {
        Network::Datagram datagram(Network::kMaxPacketSize);
        TQ::FileHandle body = ConstructPacketBody(datagram, header);
        body.Write(payload.data(), payload.size());
        datagram.resize(body.Tell());
        return datagram;
    };
    auto words = [](std::initializer_list<uint32_t> values) {
        std::vector<char> bytes(values.size() * 4);
        size_t at = 0;
        for (uint32_t value : values)
        {
            std::memcpy(bytes.data() + at, &value, 4);
            at += 4;
        }
        return bytes;
    };
    auto header = [&](PacketType type, uint16_t groupID = 0, uint16_t groupSize = 1) {
        UDPPacketHeader h = server.Next();
        h.type = type;
        h.groupID = groupID;
        h.groupSize = groupSize;
        return h;
    };
    StateSync::WorldState badBlock = ServerState(2);
    std::vector<char> block = BlockBytes(badBlock);
    // The first slot offset beyond the block's bytes.
    const uint64_t wild = 1u << 30;
    std::memcpy(block.data() + 8, &wild, sizeof(wild));
    StateSync::WorldState newer = ServerState(2);
    std::vector<char> newerBlock = BlockBytes(newer);
    const uint64_t slots = 31;
    std::memcpy(newerBlock.data(), &slots, sizeof(slots));
    std::vector<char> unknownThenValid = words({987654});
    const std::vector<char> timepoint = TimepointRecord(77);
    unknownThenValid.insert(unknownThenValid.end(), timepoint.begin(), timepoint.end());

    struct Case
    {
        const char* name;
        Network::Datagram datagram;
    };
    const Network::Datagram whole = server.Whole(3, ServerState(3))[0];
    std::vector<Case> cases = {
        {"no tag", Network::Datagram{'x', 'y', 'z', 'w', 1, 2, 3}},
        {"a header cut short", Network::Datagram(whole.begin(), whole.begin() + 20)},
        {"a slot no session has", raw(header(WorldStateUpdate), words({40, 9, 0, 0, 0}))},
        {"a fragment shorter than its prefix", raw(header(WorldStateUpdate, 0, 2), words({1}))},
        {"a groupID not below groupSize", raw(header(WorldStateUpdate, 3, 3), words({1, 9, 0}))},
        {"a group beyond 8 MiB", raw(header(WorldStateUpdate, 0, 65535), words({1, 9, 0}))},
        {"a part longer than the message", raw(header(WorldStateUpdate), words({1, 9, 0, 0xFFFFFFF0u}))},
        {"a fixed record of the wrong size", server.Message(9, 0, std::vector<char>(10, 1), BlockBytes(s1))[0]},
        {"a block with a wild offset", server.Message(9, 0, RecordBytes(s1), block)[0]},
        {"a block from a newer build", server.Message(9, 0, RecordBytes(s1), newerBlock)[0]},
        {"a delta that rebuilds a short record", server.Message(9, 1, std::vector<char>{10, 1, 2}, {10})[0]},
        {"an unknown record ends the datagram", raw(header(StateRecords), unknownThenValid)},
        {"a record cut short", raw(header(StateRecords), words({IStateProcessor::TimepointID}))},
        {"a relayed fragment of an unknown item", raw(header(StateRecords, 0, 2), words({987654, 1, 2}))},
        {"a relayed voice fragment of slot 99", raw(header(StateRecords, 0, 2), words({400, 99, 2}))},
        {"a discovery reply running past its end", raw(header(DiscoveryReply), words({500}))},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<char> before = StateBytes(rig.live);
        const auto acksBefore = Acks();
        rig.udp->Arrive(c.datagram);
        EXPECT_NO_THROW(client.Update(0.1f));
        EXPECT_EQ(StateBytes(rig.live), before);
        EXPECT_EQ(MultiplayerClientTestPeer::GetSnapshotId(client), 1u);
        EXPECT_EQ(client.GetUserId(), 1);
        if (c.datagram.size() >= Network::kPacketHeaderSize &&
            HeaderOf(Network::Packet(c.datagram.data(), c.datagram.size())).type == WorldStateUpdate)
        {
            EXPECT_EQ(Acks(), acksBefore);
        }
    }
    EXPECT_TRUE(client.GetLocalServerList().empty());

    struct Chunk
    {
        const char* name;
        uint64_t dataSize;
    };
    for (const Chunk& c : {Chunk{"a length inside its own field", 7}, Chunk{"a length above 8 MiB", (8u << 20) + 1}})
    {
        SCOPED_TRACE(c.name);
        const std::vector<char> before = StateBytes(rig.live);
        std::vector<char> bytes(16, 0);
        std::memcpy(bytes.data(), &c.dataSize, sizeof(c.dataSize));
        rig.tcp->Arrive(bytes);
        EXPECT_NO_THROW(client.Update(0.1f));
        EXPECT_EQ(StateBytes(rig.live), before);
    }

    // The session heals: the next whole state is installed.
    const StateSync::WorldState s5 = ServerState(5);
    Frame(server.Whole(5, s5));
    EXPECT_EQ(Shared(rig.live), Shared(s5));
}

TEST_F(ReceivePathTest, RealTransportsOnLoopback)
{
    using namespace LoopbackPeers;
    // The server: a datagram socket and the TCP listener of slot 0.
    UdpPeer serverSocket;
    TcpListener tcpListener;
    Network::NetworkEndpoints endpoints;
    endpoints.serverUDPPort = serverSocket.Port();
    endpoints.serverTCPBasePort = tcpListener.Port();
    endpoints.clientTCPFirstPort = 0;
    endpoints.clientTCPLastPort = 0;
    endpoints.discoveryAddress = kLoopback;

    StateSync::WorldState live;
    MultiplayerClient client(&live);
    client.SetEndpoints(endpoints);
    client.Init();
    client.DiscoverLocalServers();

    std::string request;
    uint16_t clientPort = 0;
    ASSERT_TRUE(serverSocket.Receive(request, clientPort));
    const Network::Datagram reply = Network::BuildDiscoveryReply("Loopback", "");
    serverSocket.SendTo(std::string(reply.begin(), reply.end()), clientPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.Update(0.1f);
    const std::vector<ServerInfo> servers = client.GetLocalServerList();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, "Loopback");
    EXPECT_EQ(servers[0].address, kLoopback);

    client.Connect(servers[0], "");
    client.Pause();
    FakeServer fake;
    fake.slot = 0;
    const StateSync::WorldState s1 = ServerState(1, 2000);
    for (const auto& datagram : fake.Whole(1, s1))
        serverSocket.SendTo(std::string(datagram.begin(), datagram.end()), clientPort);
    ASSERT_TRUE(WaitFor([&] {
        client.Update(0.01f);
        return MultiplayerClientTestPeer::GetSnapshotId(client) == 1;
    }));
    EXPECT_EQ(Shared(live), Shared(s1));
    EXPECT_FALSE(client.GetShowTCPWarning());

    Handle connection = tcpListener.Accept();
    ASSERT_GE(connection.Get(), 0);
    const std::string image(5000, 'i');
    const std::vector<char> message =
        Network::BuildSupplementalImageMessage("slide.png", std::span(image.data(), image.size()));
    SendBytes(connection.Get(), std::string(message.begin(), message.end()));
    ASSERT_TRUE(WaitFor([&] {
        client.Update(0.01f);
        return live.m_supplementalImageName == "slide.png";
    }));
    EXPECT_EQ(live.m_supplementalImage.GetSize(), image.size());
    client.Disconnect();
    client.Deinit();
}
