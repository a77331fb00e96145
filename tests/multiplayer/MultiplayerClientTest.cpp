#include "ClientRig.h"

#include "network/Discovery.h"
#include "network/JoinHandshake.h"
#include "startup/StateProcessorRegister.h"
#include "startup/IStateProcessor.h"
#include "statesync/GlobalState.h"
#include "support/GlobalStateBytes.h"
#include "support/LogCapture.h"
#include "tqframework/XorScramble.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>


#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace ClientTest;
using StateSync::GlobalState;

namespace
{
glm::mat4 MatrixAt(const StateSync::WorldState& state, size_t offset)
{
    glm::mat4 matrix;
    std::memcpy(glm::value_ptr(matrix), state.GetGlobalBytes() + offset, sizeof(float) * 16);
    return matrix;
}

std::vector<Network::Packet> SentOfType(const FakeTransport& transport, PacketType type)
{
    std::vector<Network::Packet> found;
    for (const Network::Packet& packet : transport.sent)
    {
        if (HeaderOf(packet).type == type)
            found.push_back(packet);
    }
    return found;
}

class MultiplayerClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The identity the client shares every frame while joined.
        ConfigManager::SetStringVariable("avatarName", "Ada");
        ConfigManager::SetStringVariable("avatarAffiliation", "Lab");
        ConfigManager::SetIntVariable("avatarColorARGB", 0x11223344);
        ConfigManager::SetStringVariable("avatarGlbURL", "");
        ConfigManager::SetIntVariable("avatarGlbVersion", 1);
        ConfigManager::SetIntVariable("localUDP", 0);
    }

    Rig rig;
    MultiplayerClient& client = rig.client;
};
} // namespace

TEST_F(MultiplayerClientTest, IdleUpdateOnlyAdvancesTheClock)
{
    const std::vector<char> before = StateBytes(rig.live);
    client.Update(0.25f);
    client.Update(0.5f);
    EXPECT_DOUBLE_EQ(client.GetTime(), 0.75);
    EXPECT_EQ(client.GetState(), MultiplayerClient::Idle);
    EXPECT_TRUE(rig.udp->sent.empty());
    EXPECT_FALSE(client.HasPendingPacket());
    EXPECT_EQ(StateBytes(rig.live), before);
}

TEST_F(MultiplayerClientTest, InitialisedBuildsRecordsThatTheNextUpdateDrops)
{
    client.Init();
    EXPECT_EQ(client.GetState(), MultiplayerClient::Initialised);
    EXPECT_EQ(client.GetUserId(), -1);
    client.UpdateProjectTransform(Numbered(1));
    client.UpdateShaderUniforms(std::string(3000, 'u'));
    EXPECT_FALSE(client.GetOutgoingQueue().empty());
    client.Update(0.1f);
    EXPECT_TRUE(client.GetOutgoingQueue().empty());
    EXPECT_TRUE(client.GetAwaitingAck().empty());
    EXPECT_TRUE(rig.udp->sent.empty());
    // Nothing was written locally either.
    const StateSync::WorldState fresh;
    EXPECT_EQ(MatrixAt(rig.live, offsetof(GlobalState, projectTransformation)),
              MatrixAt(fresh, offsetof(GlobalState, projectTransformation)));
}

TEST_F(MultiplayerClientTest, AccessCodeIsCheckedExactlyUnlessTheServerHasNone)
{
    struct Case
    {
        std::string serverCode;
        std::string given;
        bool joins;
    };
    const Case cases[] = {
        {"", "", true},          {"", "anything", true}, {"ABC123", "ABC123", true},
        {"ABC123", "abc123", false}, {"ABC123", "", false}, {"ABC123", "ABC1234", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.serverCode + " / " + c.given);
        Rig local;
        local.client.Init();
        ServerInfo server;
        server.address = kServerAddress;
        server.accessCode = c.serverCode;
        local.client.Connect(server, c.given);
        EXPECT_EQ(local.client.GetState(), c.joins ? MultiplayerClient::Connected : MultiplayerClient::Initialised);
        EXPECT_EQ(local.client.GetServer().address, c.joins ? kServerAddress : 0u);
        // Either way the client now waits muted, with its menus to redraw.
        EXPECT_TRUE(local.client.GetIsMuted());
        EXPECT_EQ(local.client.GetAreMenusDirty(), std::make_pair(true, true));
    }
}

TEST_F(MultiplayerClientTest, SilentServerEndsTheSessionAfterFiveSeconds)
{
    ServerInfo lost;
    rig.Join(1, "Bench");
    rig.now += 5;
    client.Update(0.1f);
    EXPECT_EQ(client.GetState(), MultiplayerClient::Connected);
    EXPECT_FALSE(client.TakeLostConnection(lost));

    ZvTest::LogCapture log;
    rig.now += 1;
    client.Update(0.1f);
    EXPECT_EQ(client.GetState(), MultiplayerClient::Idle);
    EXPECT_EQ(client.GetUserId(), -1);
    EXPECT_TRUE(log.Contains("C: Lost connection with Bench (127.0.0.1)")) << log.Text();
    EXPECT_EQ(rig.udp->closeCount, 1);
    // The window announces it once.
    ASSERT_TRUE(client.TakeLostConnection(lost));
    EXPECT_EQ(lost.name, "Bench");
    EXPECT_FALSE(client.TakeLostConnection(lost));
    // The transports are released: the next Init makes new ones.
    const auto usesBefore = rig.udp.use_count();
    EXPECT_EQ(usesBefore, 1);
    // Leaving by one's own choice is no loss to announce.
    rig.Join(1, "Bench");
    client.Disconnect();
    client.Update(0.1f);
    EXPECT_FALSE(client.TakeLostConnection(lost));
}

// Before the server has admitted it, a client sends join requests (50 bytes, a
// zero cookie) five times a second, answers a challenge from its server with the
// same cookie at once, and holds its records; a challenge keeps nothing alive. The
// first datagram of the admitted session releases what it held.
TEST_F(MultiplayerClientTest, AClientJoinsByAnsweringTheServersChallenge)
{
    client.Init();
    ServerInfo server;
    server.address = kServerAddress;
    // Found on the network: its port is known.
    server.port = 80;
    client.Connect(server, "");
    client.UpdateProjectTransform(Numbered(2));
    const auto takeSent = [&] {
        std::vector<Network::Packet> sent = rig.udp->sent;
        rig.udp->sent.clear();
        return sent;
    };
    client.Update(0.1f);
    std::vector<Network::Packet> sent = takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HeaderOf(sent[0]).type, JoinRequest);
    EXPECT_EQ(sent[0].GetLength(), Network::kJoinDatagramSize);
    EXPECT_EQ(sent[0].GetAddress(), kServerAddress);
    EXPECT_EQ(Network::ReadJoinCookie(sent[0].GetData(), sent[0].GetLength()), Network::JoinCookie{});
    EXPECT_FALSE(client.IsJoined());
    // Nothing within a fifth of a second, then the request again.
    client.Update(0.1f);
    EXPECT_TRUE(takeSent().empty());
    client.Update(0.1f);
    sent = takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HeaderOf(sent[0]).type, JoinRequest);

    Network::JoinCookie cookie;
    for (size_t i = 0; i < cookie.size(); ++i)
        cookie[i] = static_cast<uint8_t>(i + 1);
    const Network::Datagram challenge = Network::BuildJoinChallenge(cookie);
    // From another address it is no challenge of this server's.
    rig.udp->Arrive(challenge, kServerAddress + 1);
    client.Update(0.0f);
    EXPECT_TRUE(takeSent().empty());
    rig.udp->Arrive(challenge);
    client.Update(0.0f);
    sent = takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HeaderOf(sent[0]).type, JoinRequest);
    EXPECT_EQ(Network::ReadJoinCookie(sent[0].GetData(), sent[0].GetLength()), cookie);

    // Challenges alone do not keep the session: six seconds of them end it.
    Rig waiting;
    waiting.client.Init();
    waiting.client.Connect(server, "");
    for (int second = 0; second < 6; ++second)
    {
        waiting.now += 1;
        waiting.udp->Arrive(challenge);
        waiting.client.Update(0.1f);
    }
    EXPECT_EQ(waiting.client.GetState(), MultiplayerClient::Idle);

    // Admitted: the server's keep-alive answer; the held records go out with the frame's.
    UDPPacketHeader answer;
    answer.type = KeepAlive;
    answer.clientSlots = 2;
    rig.udp->Arrive(Network::BuildHeaderOnlyPacket(answer));
    client.Update(0.1f);
    EXPECT_TRUE(client.IsJoined());
    sent = takeSent();
    ASSERT_FALSE(sent.empty());
    for (const Network::Packet& packet : sent)
        EXPECT_EQ(HeaderOf(packet).type, StateRecords);
    const std::vector<char> stream = RecordStream(sent);
    EXPECT_EQ(IntAt(stream, 0), IStateProcessor::ProjectTransformation);
}

// A join that ends before the room admits the client is no lost connection (the
// window would say the room has closed): it says why it ended, from what the room's
// challenge said of its slots, or that no challenge came.
TEST_F(MultiplayerClientTest, AJoinThatEndsOutsideTheRoomSaysWhy)
{
    struct Case
    {
        const char* name;
        bool challenged;
        uint32_t takenSlots;
        MultiplayerClient::JoinFailure failure;
        const char* line;
    };
    const Case cases[] = {
        {"no answer", false, 0, MultiplayerClient::JoinFailure::NoAnswer, "C: The room Full (127.0.0.1) did not answer"},
        {"every slot taken", true, Network::kJoinableSlots, MultiplayerClient::JoinFailure::Full,
         "C: The room Full (127.0.0.1) is full"},
        {"slots free, not admitted", true, 0b110, MultiplayerClient::JoinFailure::NotAdmitted,
         "C: The room Full (127.0.0.1) did not admit the client"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        ZvTest::LogCapture log;
        rig.client.Init();
        ServerInfo server;
        server.address = kServerAddress;
        server.port = 80;
        server.name = "Full";
        rig.client.Connect(server, "");
        Network::JoinCookie cookie{};
        cookie[0] = 3;
        for (int second = 0; second < 6; ++second)
        {
            rig.now += 1;
            if (c.challenged)
                rig.udp->Arrive(Network::BuildJoinChallenge(cookie, c.takenSlots));
            rig.client.Update(0.1f);
            EXPECT_EQ(rig.client.GetJoinFailure(), second < 5 ? MultiplayerClient::JoinFailure::None : c.failure);
        }
        EXPECT_EQ(rig.client.GetState(), MultiplayerClient::Idle);
        ServerInfo lost;
        EXPECT_FALSE(rig.client.TakeLostConnection(lost));
        MultiplayerClient::JoinFailure why = MultiplayerClient::JoinFailure::None;
        ASSERT_TRUE(rig.client.TakeJoinFailure(why, lost));
        EXPECT_EQ(why, c.failure);
        EXPECT_EQ(lost.name, "Full");
        EXPECT_FALSE(rig.client.TakeJoinFailure(why, lost));
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_FALSE(log.Contains("Lost connection"));
        // A new join starts with no failure.
        rig.client.Init();
        rig.client.Connect(server, "");
        EXPECT_EQ(rig.client.GetJoinFailure(), MultiplayerClient::JoinFailure::None);
    }
}

// A room known by its access code alone may run on the standard port or on the
// fallback one: the client asks on both, the port its challenge comes from is the
// room's, and from then on the other port is not the server's.
TEST_F(MultiplayerClientTest, ARoomFoundByItsCodeIsJoinedOnThePortThatAnswers)
{
    client.Init();
    ServerInfo server;
    server.address = kServerAddress;
    client.Connect(server, "");
    client.Update(0.1f);
    std::vector<uint16_t> asked;
    for (const Network::Packet& packet : rig.udp->sent)
    {
        EXPECT_EQ(HeaderOf(packet).type, JoinRequest);
        EXPECT_EQ(packet.GetAddress(), kServerAddress);
        asked.push_back(packet.GetPort());
    }
    const Network::NetworkEndpoints endpoints;
    EXPECT_EQ(asked, (std::vector<uint16_t>{endpoints.serverUDPPort, endpoints.fallbackServerUDPPort}));
    rig.udp->sent.clear();

    Network::JoinCookie cookie{};
    cookie[0] = 7;
    rig.udp->Arrive(Network::BuildJoinChallenge(cookie), kServerAddress, endpoints.fallbackServerUDPPort);
    client.Update(0.0f);
    ASSERT_EQ(rig.udp->sent.size(), 1u);
    EXPECT_EQ(rig.udp->sent[0].GetPort(), endpoints.fallbackServerUDPPort);
    EXPECT_EQ(Network::ReadJoinCookie(rig.udp->sent[0].GetData(), rig.udp->sent[0].GetLength()), cookie);

    UDPPacketHeader answer;
    answer.type = KeepAlive;
    answer.clientSlots = 0b100;
    rig.udp->Arrive(Network::BuildHeaderOnlyPacket(answer), kServerAddress, endpoints.serverUDPPort);
    client.Update(0.1f);
    EXPECT_FALSE(client.IsJoined()) << "a keep-alive from the other port admitted the client";
    EXPECT_EQ(client.GetClientSlots(), 0u);
    rig.udp->Arrive(Network::BuildHeaderOnlyPacket(answer), kServerAddress, endpoints.fallbackServerUDPPort);
    client.Update(0.1f);
    EXPECT_TRUE(client.IsJoined());
    EXPECT_EQ(client.GetClientSlots(), 0b100u);
}

TEST_F(MultiplayerClientTest, KeepAliveOnlyInAFrameWithNothingToSend)
{
    rig.Join();
    // Nothing open, nothing queued: a keep-alive.
    client.Update(0.1f);
    // The identity records opened a datagram, so this frame sent it instead.
    ASSERT_EQ(SentOfType(*rig.udp, KeepAlive).size(), 0u);
    ASSERT_EQ(SentOfType(*rig.udp, StateRecords).size(), 1u);

    // Without identity records (a paused session writes locally) the open datagram
    // still goes out every frame, 34 bytes when empty.
    client.Pause();
    rig.udp->sent.clear();
    client.Update(0.1f);
    ASSERT_EQ(rig.udp->sent.size(), 1u);
    EXPECT_EQ(HeaderOf(rig.udp->sent[0]).type, StateRecords);
    EXPECT_EQ(rig.udp->sent[0].GetLength(), Network::kPacketHeaderSize);

    // Once no datagram is open, the frame sends a keep-alive of 34 bytes to port 80.
    MultiplayerClientTestPeer::TakeDatagrams(client);
    rig.udp->sent.clear();
    client.Update(0.1f);
    ASSERT_EQ(rig.udp->sent.size(), 1u);
    EXPECT_EQ(HeaderOf(rig.udp->sent[0]).type, KeepAlive);
    EXPECT_EQ(rig.udp->sent[0].GetLength(), Network::kPacketHeaderSize);
    EXPECT_EQ(rig.udp->sent[0].GetAddress(), kServerAddress);
    EXPECT_EQ(rig.udp->sent[0].GetPort(), 80);
}

TEST_F(MultiplayerClientTest, ConnectedShareTheIdentityEveryFrame)
{
    rig.Join(4);
    client.Update(0.1f);
    const std::vector<Network::Packet> sent = SentOfType(*rig.udp, StateRecords);
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<char> stream = RecordStream(sent);
    // Name, affiliation, colour, muted flag, avatar address and version, each with slot 4.
    const int32_t expectedIds[] = {510, 511, 218, 228, 525, 253};
    size_t at = 0;
    StateSync::WorldState applied;
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    file.Write(stream.data(), stream.size());
    file.Seek(0);
    for (int32_t id : expectedIds)
    {
        at = file.Tell();
        EXPECT_EQ(IntAt(stream, at), id);
        EXPECT_EQ(IntAt(stream, at + 4), 4);
        ASSERT_TRUE(StateProcessorRegister::TryProcessState(&applied, file, false));
    }
    EXPECT_EQ(file.GetRemaining(), 0u);
    EXPECT_EQ(ZvTest::At<uint32_t>(applied, offsetof(GlobalState, userColors) + 4 * 4), 0x11223344u);
    EXPECT_EQ(ZvTest::At<uint32_t>(applied, offsetof(GlobalState, mutedUsers)), 1u << 4);
}

TEST_F(MultiplayerClientTest, NarrationGuardsAndSpecialRows)
{
    // A playing narration holds the project's placement back in every state ...
    const MultiplayerClient::State states[] = {MultiplayerClient::Idle, MultiplayerClient::Initialised,
                                               MultiplayerClient::Connected, MultiplayerClient::Recording,
                                               MultiplayerClient::Paused};
    for (MultiplayerClient::State state : states)
    {
        SCOPED_TRACE(static_cast<int>(state));
        Rig local;
        if (state != MultiplayerClient::Idle)
            local.Join(2);
        if (state == MultiplayerClient::Recording)
            local.client.Record(TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {}));
        if (state == MultiplayerClient::Paused)
            local.client.Pause();
        if (state == MultiplayerClient::Initialised)
            local.client.Disconnect(), local.client.Deinit(), local.client.Init();
        ASSERT_EQ(local.client.GetState(), state);
        local.client.SetIsNarrationPlaying(true);
        local.Take();
        local.client.UpdateProjectTransform(Numbered(1));
        EXPECT_TRUE(RecordStream(local.Take()).empty());
        const StateSync::WorldState fresh;
        EXPECT_EQ(MatrixAt(local.live, offsetof(GlobalState, projectTransformation)),
                  MatrixAt(fresh, offsetof(GlobalState, projectTransformation)));
    }

    // ... while the head pose still goes out joined, and is written locally when paused.
    rig.Join(2);
    client.SetIsNarrationPlaying(true);
    client.UpdateHeadTransform(Numbered(3));
    std::vector<char> stream = RecordStream(rig.Take());
    ASSERT_EQ(stream.size(), 72u);
    EXPECT_EQ(IntAt(stream, 0), 204);
    EXPECT_EQ(IntAt(stream, 4), 2);
    client.Pause();
    client.UpdateHeadTransform(Numbered(3));
    EXPECT_EQ(MatrixAt(rig.live, offsetof(GlobalState, headTransforms)), Numbered(3));
}

TEST_F(MultiplayerClientTest, SendersWithRulesOfTheirOwn)
{
    rig.Join(-1);
    rig.Take();
    // No slot yet: the muted flag has no bit to set.
    client.UpdateIsMuted();
    EXPECT_TRUE(RecordStream(rig.Take()).empty());

    MultiplayerClientTestPeer::SetUserId(client, 2);
    // Three planes go out as ten, and the caller's list becomes ten long.
    std::vector<glm::vec4> planes = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    client.UpdateCutplanes(planes);
    std::vector<char> stream = RecordStream(rig.Take());
    ASSERT_EQ(stream.size(), 168u);
    EXPECT_EQ(IntAt(stream, 0), 203);
    EXPECT_EQ(IntAt(stream, 4), 10);
    EXPECT_EQ(planes.size(), 10u);
    EXPECT_EQ(planes[9], glm::vec4(0.0f));

    // The whole mask with the own bit cleared.
    client.UpdateAreMenusOpen(6, false);
    stream = RecordStream(rig.Take());
    ASSERT_EQ(stream.size(), 8u);
    EXPECT_EQ(IntAt(stream, 4), 2);

    // The narrator's slot on request, the own slot otherwise.
    client.UpdateUserAvatarInfo("https://models/a.glb", 7, true);
    stream = RecordStream(rig.Take());
    EXPECT_EQ(IntAt(stream, 0), 525);
    EXPECT_EQ(IntAt(stream, 4), 0);
    const size_t second = 12 + std::string("https://models/a.glb").size();
    EXPECT_EQ(IntAt(stream, second), 253);
    EXPECT_EQ(IntAt(stream, second + 4), 0);
    ASSERT_EQ(stream.size(), second + 9);
    EXPECT_EQ(stream[second + 8], 7);
}

TEST_F(MultiplayerClientTest, LocalWritesOfTheSpecialRows)
{
    // Ten planes at most, the caller's list untouched.
    std::vector<glm::vec4> planes(12, glm::vec4(1.0f));
    client.UpdateCutplanes(planes);
    EXPECT_EQ(planes.size(), 12u);
    EXPECT_EQ(ZvTest::At<float>(rig.live, offsetof(GlobalState, cutplanes) + 9 * 16), 1.0f);

    // Radial selections at the own slot, slot 0 while there is none.
    client.UpdateLeftRadialSelection(5);
    EXPECT_EQ(ZvTest::At<uint8_t>(rig.live, offsetof(GlobalState, leftRadialMenuSelection)), 5);
    rig.Join(3);
    client.Pause();
    client.UpdateLeftRadialSelection(6);
    EXPECT_EQ(ZvTest::At<uint8_t>(rig.live, offsetof(GlobalState, leftRadialMenuSelection) + 3), 6);

    // Tool names: lists of 32 with only entry 0 set, whatever they held.
    std::vector<std::string> names(32, "old");
    rig.live.m_dynamicState.SetEntry(4, names);
    client.UpdateToolNames("Ruler", "Laser");
    rig.live.m_dynamicState.GetEntry(4, names);
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names[0], "Ruler");
    EXPECT_EQ(names[1], "");

    // The spin values are only ever written locally, and not while joined.
    client.UpdateRotationCount(3);
    client.UpdateRotationPoint({1, 2, 3});
    EXPECT_EQ(ZvTest::At<int32_t>(rig.live, offsetof(GlobalState, spinRotationCount)), 3);
    EXPECT_EQ(ZvTest::At<float>(rig.live, offsetof(GlobalState, spinRotationPoint) + 8), 3.0f);
    client.Unpause();
    rig.Take();
    client.UpdateRotationCount(9);
    EXPECT_EQ(ZvTest::At<int32_t>(rig.live, offsetof(GlobalState, spinRotationCount)), 3);
    EXPECT_TRUE(RecordStream(rig.Take()).empty());
}

TEST_F(MultiplayerClientTest, SmallRecordsFillDatagramsInOrder)
{
    rig.Join(1);
    rig.Take();
    // Two names of 700 bytes: 708 bytes of record each, too much for one datagram.
    client.UpdateOpenedProject(std::string(700, 'a'));
    client.UpdateAttachedProject(std::string(700, 'b'));
    const std::vector<Network::Packet> datagrams = rig.Take();
    ASSERT_EQ(datagrams.size(), 2u);
    EXPECT_EQ(IntAt(RecordStream({datagrams[0]}), 0), 500);
    EXPECT_EQ(IntAt(RecordStream({datagrams[1]}), 0), 501);
    EXPECT_LT(HeaderOf(datagrams[0]).sequence, HeaderOf(datagrams[1]).sequence);
    EXPECT_EQ(HeaderOf(datagrams[0]).groupSize, 1);
}

TEST_F(MultiplayerClientTest, LargeRecordClosesTheOpenDatagramAndIsFragmented)
{
    rig.Join(1);
    rig.Take();
    client.UpdateTimepointID(5);
    client.UpdateShaderUniforms(std::string(2996, 'x'));
    client.UpdateTimepointID(6);
    const std::vector<Network::Packet> datagrams = rig.Take();
    // The open datagram, three fragments, then a new datagram.
    ASSERT_EQ(datagrams.size(), 5u);
    EXPECT_EQ(datagrams[0].GetLength(), 34u + 8u);
    const size_t lengths[] = {1400, 1400, 314};
    for (int i = 0; i < 3; ++i)
    {
        const UDPPacketHeader header = HeaderOf(datagrams[1 + i]);
        EXPECT_EQ(datagrams[1 + i].GetLength(), lengths[i]);
        EXPECT_EQ(header.groupID, i);
        EXPECT_EQ(header.groupSize, 3);
        EXPECT_EQ(header.sequence, HeaderOf(datagrams[1]).sequence);
        const std::vector<char> bytes(datagrams[1 + i].GetData(), datagrams[1 + i].GetData() + 38);
        EXPECT_EQ(IntAt(bytes, 34), 502) << "every fragment repeats the state id";
    }
    EXPECT_EQ(HeaderOf(datagrams[4]).sequence, HeaderOf(datagrams[1]).sequence + 1);
    EXPECT_EQ(IntAt(RecordStream({datagrams[4]}), 0), 244);
}

TEST_F(MultiplayerClientTest, OverlongSmallRecordTakesTheLargePath)
{
    rig.Join(1);
    rig.Take();
    // 1355 bytes of name: 1367 bytes of record, more than a fresh datagram holds.
    client.UpdateUserName(std::string(1355, 'n'));
    const std::vector<Network::Packet> datagrams = rig.Take();
    ASSERT_GE(datagrams.size(), 2u);
    EXPECT_EQ(HeaderOf(datagrams[0]).groupSize, 2);
    const std::vector<char> stream = RecordStream({datagrams[0], datagrams[1]});
    StateSync::WorldState applied;
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    file.Write(stream.data(), stream.size());
    file.Seek(0);
    ASSERT_TRUE(StateProcessorRegister::TryProcessState(&applied, file, false));
    std::vector<std::string> names;
    applied.m_dynamicState.GetEntry(11, names);
    ASSERT_GT(names.size(), 1u);
    EXPECT_EQ(names[1], std::string(1355, 'n'));
}

TEST_F(MultiplayerClientTest, RecordingWritesTimedEntriesWhole)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    client.Init();
    client.Record(file);
    EXPECT_EQ(client.GetUserId(), 0);
    // Nothing open yet: the frame records nothing.
    client.Update(1.5f);
    EXPECT_EQ(file.Tell(), 0u);

    client.UpdateOpenedProject("\n");
    client.UpdateOpenedProject("Brain.zvg");
    client.UpdateShaderUniforms(std::string(2992, 'r'));
    client.Update(0.5f);
    EXPECT_EQ(client.GetRecordedProjects(), std::set<std::string>{"Brain.zvg"});

    struct Entry
    {
        double time;
        std::vector<char> bytes;
    };
    std::vector<Entry> entries;
    const size_t size = file.Tell();
    file.Seek(0);
    while (file.Tell() < size)
    {
        Entry entry;
        int32_t n = 0;
        TQSerialisation::ReadDouble(file, entry.time);
        TQSerialisation::ReadInt(file, n);
        entry.bytes.resize(static_cast<size_t>(n));
        ASSERT_TRUE(n == 0 || file.Read(entry.bytes.data(), entry.bytes.size()));
        entries.push_back(entry);
    }
    // The large record at once, whole; then the datagram of the two small ones at Update.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_DOUBLE_EQ(entries[0].time, 1.5);
    ASSERT_EQ(entries[0].bytes.size(), 3000u);
    EXPECT_EQ(IntAt(entries[0].bytes, 0), 502);
    EXPECT_EQ(IntAt(entries[1].bytes, 0), 500);
    EXPECT_EQ(IntAt(entries[1].bytes, 4), 1);
    EXPECT_EQ(entries[1].bytes[8], '\n');
    EXPECT_DOUBLE_EQ(entries[1].time, 2.0);
    // Nothing reaches a server.
    EXPECT_TRUE(rig.udp->sent.empty());
}

TEST_F(MultiplayerClientTest, VoiceIsScrambledOnTheWireAndPlainInRecordings)
{
    std::vector<short> samples(MultiplayerClient::kVoiceSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>((i % 2 ? 1 : -1) * static_cast<int>(i % 100));
    int64_t sum = 0;
    for (short s : samples)
        sum += std::abs(s);
    const int32_t mean = static_cast<int32_t>(sum / 1354);

    struct Case
    {
        bool muted;
        bool recording;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(std::to_string(c.muted) + std::to_string(c.recording));
        Rig local;
        local.Join(5);
        TQ::FileHandle recording(std::make_shared<TQ::MemoryFileAppenable>(), {});
        if (c.recording)
            local.client.Record(recording);
        local.client.SetIsMuted(c.muted);
        local.Take();
        local.client.UpdateAudioBuffer(samples.data(), 2708, 4.25);

        std::vector<char> stream;
        if (c.recording)
        {
            local.client.Update(0.0f);
            stream.assign(recording.GetPointerConst(), recording.GetPointerConst() + recording.Tell());
            // Two entries: the voice record, then the datagram with the loudness.
            std::vector<char> voice(stream.begin() + 12, stream.begin() + 12 + 2728);
            std::vector<char> rest(stream.begin() + 12 + 2728 + 12, stream.end());
            stream = voice;
            stream.insert(stream.end(), rest.begin(), rest.end());
        }
        else
        {
            const std::vector<Network::Packet> datagrams = local.Take();
            // Two fragments of 1400 bytes for the voice, then the loudness.
            ASSERT_EQ(datagrams.size(), 3u);
            EXPECT_EQ(datagrams[0].GetLength(), 1400u);
            EXPECT_EQ(HeaderOf(datagrams[0]).groupSize, 2);
            stream = RecordStream(datagrams);
        }
        ASSERT_EQ(stream.size(), 2728u + 12u);
        EXPECT_EQ(IntAt(stream, 0), 400);
        EXPECT_EQ(IntAt(stream, 4), c.recording ? 0 : 5);
        double time = 0;
        std::memcpy(&time, stream.data() + 8, sizeof(time));
        EXPECT_DOUBLE_EQ(time, 4.25);
        EXPECT_EQ(IntAt(stream, 16), 2708);
        std::vector<char> payload(stream.begin() + 20, stream.begin() + 20 + 2708);
        if (!c.recording)
            XorScramble(payload.data(), payload.size(), kVoiceKey);
        if (c.muted)
            EXPECT_EQ(payload, std::vector<char>(2708, 0));
        else
            EXPECT_EQ(std::memcmp(payload.data(), samples.data(), 2708), 0);
        EXPECT_EQ(IntAt(stream, 2728), 254);
        EXPECT_EQ(IntAt(stream, 2736), mean) << "the loudness is the captured one";
    }

    // Alone: slot 0 of the live audio record and of the means.
    client.UpdateAudioBuffer(samples.data(), 2708, 1.0);
    EXPECT_EQ(std::memcmp(rig.live.m_userAudio.GetPointerConst(), samples.data(), 2708), 0);
    EXPECT_EQ(ZvTest::At<int32_t>(rig.live, offsetof(GlobalState, userAudioMeans)), mean);
}

TEST_F(MultiplayerClientTest, UnacknowledgedChangesAreAppliedAgain)
{
    rig.Join(1);
    client.Update(0.1f);
    rig.Take();
    // Datagrams that begin with a re-applied id, a kept one and a fragment.
    client.UpdateColorPalette(7);
    client.UpdateShaderVariant(3);
    client.UpdateShaderUniforms(std::string(2000, 'z'));
    client.UpdateTimepointID(9);
    client.UpdateProjectTransform(Numbered(1));
    std::vector<Network::Packet> datagrams = rig.Take();
    for (Network::Packet& packet : datagrams)
        client.PushUpdatePacket(packet);

    // The server's state knows none of it.
    rig.live.Initialise();
    const StateSync::WorldState fresh;
    client.Update(0.1f);
    EXPECT_EQ(ZvTest::At<int32_t>(rig.live, offsetof(GlobalState, colorPalette)), 7);
    EXPECT_EQ(ZvTest::At<int32_t>(rig.live, offsetof(GlobalState, shaderVariant)),
              ZvTest::At<int32_t>(fresh, offsetof(GlobalState, shaderVariant)))
        << "only the first record of a datagram";
    EXPECT_EQ(ZvTest::At<uint32_t>(rig.live, offsetof(GlobalState, timepointID)), 0u) << "a kept id";
    EXPECT_EQ(MatrixAt(rig.live, offsetof(GlobalState, projectTransformation)),
              MatrixAt(fresh, offsetof(GlobalState, projectTransformation)))
        << "behind a kept id in the same datagram";
    std::string uniforms;
    rig.live.m_dynamicState.GetEntry(2, uniforms);
    EXPECT_TRUE(uniforms.empty()) << "fragments are skipped";
    EXPECT_TRUE(rig.live.m_hasChanged);

    // Paused: nothing is applied again and the list is forgotten.
    rig.live.Initialise();
    client.Pause();
    client.Update(0.1f);
    EXPECT_TRUE(client.GetAwaitingAck().empty());
    EXPECT_EQ(ZvTest::At<int32_t>(rig.live, offsetof(GlobalState, colorPalette)),
              ZvTest::At<int32_t>(fresh, offsetof(GlobalState, colorPalette)));
}

TEST_F(MultiplayerClientTest, AwaitingAckIsBoundedAfterEveryFrame)
{
    rig.Join(1);
    for (int frame = 0; frame < 40; ++frame)
        client.Update(0.01f);
    EXPECT_EQ(client.GetAwaitingAck().size(), MultiplayerClient::kHistoryLength);
}

TEST_F(MultiplayerClientTest, DiscoveryBroadcastsAHeaderOnlyRequest)
{
    Network::NetworkEndpoints endpoints;
    endpoints.serverUDPPort = 4000;
    endpoints.discoveryAddress = 0x7FFFFFFF;
    client.SetEndpoints(endpoints);
    client.Init();
    client.DiscoverLocalServers();
    // The standard port and the one a room takes that may not bind it.
    ASSERT_EQ(rig.udp->sent.size(), 2u);
    for (const Network::Packet& request : rig.udp->sent)
    {
        EXPECT_EQ(request.GetLength(), Network::kPacketHeaderSize);
        EXPECT_EQ(HeaderOf(request).type, DiscoveryRequest);
        EXPECT_TRUE(request.IsBroadcast());
        EXPECT_EQ(request.GetAddress(), 0x7FFFFFFFu);
    }
    EXPECT_EQ(rig.udp->sent[0].GetPort(), 4000);
    EXPECT_EQ(rig.udp->sent[1].GetPort(), endpoints.fallbackServerUDPPort);
    EXPECT_TRUE(client.GetLocalServerList().empty());
}

TEST_F(MultiplayerClientTest, SupplementalImageGoesOverTCPInChunks)
{
    rig.Join(1);
    std::vector<char> png(70000, 'p');
    TQ::FileHandle image(std::make_shared<TQ::MemoryFileAppenable>(), {});
    image.Write(png.data(), png.size());
    client.UpdateSupplementalImage("slide.png", image);
    ASSERT_EQ(rig.tcp->sent.size(), 3u);
    std::vector<char> message;
    for (const Network::Packet& piece : rig.tcp->sent)
    {
        EXPECT_LE(piece.GetLength(), 32768u);
        message.insert(message.end(), piece.GetData(), piece.GetData() + piece.GetLength());
    }
    uint64_t dataSize = 0;
    std::memcpy(&dataSize, message.data(), sizeof(dataSize));
    EXPECT_EQ(dataSize, message.size());
    EXPECT_EQ(dataSize, png.size() + 9 + 24);
    EXPECT_EQ(IntAt(message, 8), 700);

    // Alone the world state takes name and handle.
    Rig alone;
    alone.client.UpdateSupplementalImage("slide.png", image);
    EXPECT_EQ(alone.live.m_supplementalImageName, "slide.png");
    EXPECT_EQ(alone.live.m_supplementalImage.GetSize(), png.size());
}

TEST_F(MultiplayerClientTest, AWriteThatFailsIsLoggedAndNeverEscapes)
{
    // A recording file that takes no bytes: every entry fails to be written.
    client.Init();
    client.Record(TQ::FileHandle());
    ZvTest::LogCapture log;
    EXPECT_NO_THROW(client.UpdateShaderUniforms(std::string(3000, 'q')));
    EXPECT_NO_THROW(client.UpdateTimepointID(3));
    EXPECT_NO_THROW(client.Update(0.1f));
    EXPECT_TRUE(log.Contains("could not")) << log.Text();
    // The client goes on building datagrams.
    client.UpdateTimepointID(4);
    EXPECT_TRUE(client.HasPendingPacket());
}
