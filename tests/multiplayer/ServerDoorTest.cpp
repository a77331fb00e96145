// Who gets into the room and what peers can make the server hold: the join
// handshake, and the bounds on fragments and TCP messages.

#include "multiplayer/LoopbackRoom.h"
#include "multiplayer/ServerRig.h"

#include "network/RecordFragments.h"
#include "startup/StateProcessorRegister.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace ServerTest;

namespace
{
std::vector<char> Bytes(const Network::Packet& packet)
{
    return std::vector<char>(packet.GetData(), packet.GetData() + packet.GetLength());
}

// A fragment of a group that never completes: a full datagram of item id with the
// given sequence and groupID in a group of 6000.
std::vector<char> Fragment(int32_t id, uint32_t sequence, uint16_t groupID)
{
    UDPPacketHeader header = Header(StateRecords, sequence);
    header.groupSize = 6000;
    header.groupID = groupID;
    std::vector<char> payload(Network::kMaxPacketSize - Network::kPacketHeaderSize, 'f');
    std::memcpy(payload.data(), &id, sizeof(id));
    return Datagram(header, payload);
}

// A little-endian u64 length field, as a TCP message starts.
std::vector<char> LengthField(uint64_t length)
{
    std::vector<char> bytes(sizeof(length));
    std::memcpy(bytes.data(), &length, sizeof(length));
    return bytes;
}

// Ids of items this build knows, whose fragments a server holds.
std::vector<int32_t> KnownIds(size_t count)
{
    std::vector<int32_t> ids;
    for (uint32_t id = 0; id < 2000 && ids.size() < count; ++id)
        if (StateProcessorRegister::FindProcessor(id))
            ids.push_back(static_cast<int32_t>(id));
    return ids;
}
} // namespace

// What an address that has not joined sends is dropped unanswered and leaves
// nothing behind; only a join request is answered, with a challenge no longer than
// itself.
TEST(ServerDoorTest, StrangersTakeNoSlotAndGetNothingButAChallengeBack)
{
    Rig rig;
    ClientTest::Rig sender;
    sender.Join(1);
    sender.client.UpdateHeadTransform(ClientTest::Numbered(1.0f));
    sender.client.UpdateUserGeometry(std::string(3000, 'g'));
    const std::vector<Network::Packet> records = sender.Take();
    const auto fragment = std::find_if(records.begin(), records.end(), [](const Network::Packet& packet) {
        return ClientTest::HeaderOf(packet).groupSize > 1;
    });
    ASSERT_NE(fragment, records.end());

    UDPPacketHeader worldState = Header(WorldStateUpdate, 3);
    const struct
    {
        const char* what;
        std::vector<char> datagram;
    } strangers[] = {
        {"keep-alive", Datagram(Header(KeepAlive, 5))},
        {"records", Bytes(records.front())},
        {"a fragment", Bytes(*fragment)},
        {"a fragment that never completes", Fragment(262, 9, 4)},
        {"a world state", Datagram(worldState, std::vector<char>(100, 'w'))},
        {"a join request without its cookie", Datagram(Header(JoinRequest))},
        {"an unknown type", Datagram(Header(static_cast<PacketType>('z')))},
    };
    uint16_t port = 7000;
    for (const auto& stranger : strangers)
    {
        for (int repeat = 0; repeat < 20; ++repeat)
            rig.From(port, stranger.datagram);
        rig.Tick();
        EXPECT_TRUE(Peer::Clients(*rig.server).empty()) << stranger.what;
        EXPECT_TRUE(rig.udp->sent.empty()) << stranger.what;
        EXPECT_EQ(Peer::Holdings(*rig.server).fragmentBytes, 0u) << stranger.what;
        ++port;
    }

    // The handshake: a challenge as long as the request, then the cookie of this
    // address and port, and no other, admits.
    const std::vector<char> request = Network::BuildJoinRequest();
    rig.From(port, request);
    rig.Tick();
    std::vector<Network::Packet> challenges = rig.SentTo(port);
    ASSERT_EQ(challenges.size(), 1u);
    EXPECT_EQ(ClientTest::HeaderOf(challenges[0]).type, JoinChallenge);
    EXPECT_EQ(challenges[0].GetLength(), request.size());
    const std::optional<Network::JoinCookie> cookie =
        Network::ReadJoinCookie(challenges[0].GetData(), challenges[0].GetLength());
    ASSERT_TRUE(cookie);

    const struct
    {
        const char* what;
        uint16_t from;
        uint32_t address;
        int64_t later;
        bool admitted;
    } answers[] = {
        {"from another port", static_cast<uint16_t>(port + 1), kClientAddress, 0, false},
        {"from another address", port, kClientAddress + 1, 0, false},
        {"from the port, after 20 s", port, kClientAddress, 20, false},
        {"from the port, after 10 s", port, kClientAddress, 10, true},
    };
    const int64_t asked = rig.now;
    for (const auto& answer : answers)
    {
        rig.now = asked + answer.later;
        rig.From(answer.from, Network::BuildJoinRequest(*cookie), answer.address);
        rig.Tick();
        EXPECT_EQ(Peer::Clients(*rig.server).size(), answer.admitted ? 1u : 0u) << answer.what;
        // A wrong cookie is answered like a fresh request.
        if (!answer.admitted)
        {
            EXPECT_EQ(rig.udp->sent.size(), 1u) << answer.what;
            EXPECT_EQ(ClientTest::HeaderOf(rig.udp->sent.at(0)).type, JoinChallenge) << answer.what;
        }
        rig.udp->sent.clear();
    }
    EXPECT_EQ(Peer::Client(*rig.server, KeyOf(kClientAddress, port)).slot, 1);
    // Admitted, the same datagrams are taken: the keep-alive is answered.
    rig.From(port, Datagram(Header(KeepAlive, 1)));
    rig.Tick();
    EXPECT_FALSE(rig.SentTo(port).empty());
}

// Challenges and discovery replies are budgeted, so a flood of requests from
// forged addresses cannot turn the server into a fountain.
TEST(ServerDoorTest, ChallengesAndDiscoveryRepliesHaveABudget)
{
    Rig rig;
    for (uint16_t port = 7000; port < 7100; ++port)
        rig.From(port, Network::BuildJoinRequest());
    rig.Tick();
    EXPECT_EQ(rig.udp->sent.size(), static_cast<size_t>(MultiplayerServer::kMaxChallengesPerTick));
    rig.udp->sent.clear();
    rig.Tick();
    EXPECT_TRUE(rig.udp->sent.empty());

    for (int request = 0; request < 50; ++request)
        rig.From(static_cast<uint16_t>(8000 + request), Network::BuildDiscoveryRequest());
    rig.Tick();
    EXPECT_EQ(rig.udp->sent.size(), static_cast<size_t>(MultiplayerServer::kMaxDiscoveryRepliesPerSecond));
    rig.udp->sent.clear();
    rig.now += 1;
    rig.From(8000, Network::BuildDiscoveryRequest());
    rig.Tick();
    EXPECT_EQ(rig.udp->sent.size(), 1u);
}

// Fragments of groups that never complete, from every slot and from 33 more
// endpoints: the strangers leave nothing, each client holds at most one largest
// record, all together at most the server's bound, and a few seconds of silence
// frees it all. A record completed meanwhile is still applied.
TEST(ServerDoorTest, FragmentsThatNeverCompleteStayWithinTheBoundsAndTimeOut)
{
    Rig rig;
    for (uint16_t port = 5001; port <= 5031; ++port)
        rig.Admit(port);
    rig.Tick();
    ASSERT_EQ(Peer::Clients(*rig.server).size(), 31u);

    const std::vector<int32_t> ids = KnownIds(8);
    ASSERT_EQ(ids.size(), 8u);
    std::mt19937 random(11);
    size_t fragments = 0;
    // Each endpoint opens a group per item and fills it with random pieces, more
    // than the per-client bound for the first client, about 1.3 MB for the others.
    for (uint16_t port = 5001; port <= 5064; ++port)
    {
        const int count = port == 5001 ? 7000 : 1000;
        for (int i = 0; i < count; ++i)
        {
            rig.From(port, Fragment(ids[static_cast<size_t>(i) % ids.size()], 100 + port,
                                    static_cast<uint16_t>(random() % 6000)));
            ++fragments;
        }
        rig.Tick();
        const MultiplayerServer::Holdings holdings = Peer::Holdings(*rig.server);
        ASSERT_LE(holdings.fragmentBytes, MultiplayerServer::kMaxFragmentBytes) << port;
    }
    const MultiplayerServer::Holdings full = Peer::Holdings(*rig.server);
    // The bound was reached: the oldest groups of the largest holders went.
    EXPECT_GT(full.fragmentBytes, MultiplayerServer::kMaxFragmentBytes - Network::RecordJoiner::kMaxHeldBytes);
    EXPECT_GT(fragments * 1362, MultiplayerServer::kMaxFragmentBytes * 2);

    // A whole record from a client still gets through.
    ClientTest::Rig sender;
    sender.Join(3);
    const std::string geometry(3000, 'q');
    sender.client.UpdateUserGeometry(geometry);
    for (const Network::Packet& packet : sender.Take())
        rig.From(5003, Bytes(packet));
    rig.Tick();
    std::vector<std::string> geometries;
    Peer::State(*rig.server).m_dynamicState.GetEntry(6, geometries);
    ASSERT_GT(geometries.size(), 3u);
    EXPECT_EQ(geometries[3], geometry);

    // Silence: the groups time out while their clients stay.
    for (uint16_t port = 5001; port <= 5031; ++port)
        rig.From(port, Datagram(Header(KeepAlive, 1)));
    rig.now += MultiplayerServer::kFragmentSeconds + 1;
    rig.Tick();
    EXPECT_EQ(Peer::Holdings(*rig.server).fragmentBytes, 0u);
    EXPECT_EQ(Peer::Holdings(*rig.server).fragmentGroups, 0u);
    EXPECT_EQ(Peer::Clients(*rig.server).size(), 31u);
}

// A TCP length beyond the largest record, or one that cannot frame a message,
// closes that connection in the tick that reads it; a message that stalls, or
// incomplete messages beyond the server's bound, close theirs too. The slot's other
// connection is left alone.
TEST(ServerDoorTest, TCPStreamsThatCannotOrDoNotCompleteAreClosed)
{
    Rig rig;
    rig.Admit(5001);
    rig.Tick();
    const uint32_t a = kClientAddress;
    const struct
    {
        const char* what;
        std::vector<char> bytes;
        bool closed;
    } lengths[] = {
        {"2^63", LengthField(uint64_t{1} << 63), true},
        {"beyond 8 MiB", LengthField(Network::kMaxTCPMessageSize + 1), true},
        {"shorter than its own field", LengthField(7), true},
        {"8 MiB", LengthField(Network::kMaxTCPMessageSize), false},
        {"a keep-alive", LengthField(0), false},
    };
    uint16_t port = 41000;
    for (const auto& length : lengths)
    {
        rig.closed.clear();
        rig.tcp[1]->Arrive(length.bytes, a, port);
        rig.Tick();
        EXPECT_EQ(rig.closed.size(), length.closed ? 1u : 0u) << length.what;
        if (length.closed)
        {
            EXPECT_EQ(rig.closed.at(0), (Rig::Closed{1, a, port})) << length.what;
        }
        ++port;
    }
    // The 8 MiB message waits for its bytes; it has made no progress for too long.
    EXPECT_GT(Peer::Holdings(*rig.server).tcpPendingBytes, 0u);
    rig.closed.clear();
    rig.From(5001, Datagram(Header(KeepAlive, 1)));
    rig.now += MultiplayerServer::kTCPStallSeconds + 1;
    rig.Tick();
    EXPECT_EQ(rig.closed, (std::vector<Rig::Closed>{{1, a, 41003}}));
    EXPECT_EQ(Peer::Holdings(*rig.server).tcpPendingBytes, 0u);

    // Incomplete messages beyond the bound: the one incomplete longest goes first.
    rig.closed.clear();
    const std::vector<char> piece(Network::kTCPChunkSize, 'p');
    const size_t perStream = 7 << 20;
    const int streams = static_cast<int>(MultiplayerServer::kMaxTCPPendingBytes / perStream) + 1;
    for (int stream = 0; stream < streams; ++stream)
    {
        std::vector<char> start = LengthField(Network::kMaxTCPMessageSize);
        start.insert(start.end(), piece.begin(), piece.end());
        rig.tcp[1]->Arrive(start, a, static_cast<uint16_t>(42000 + stream));
        for (size_t sent = piece.size(); sent < perStream; sent += piece.size())
            rig.tcp[1]->Arrive(piece, a, static_cast<uint16_t>(42000 + stream));
        rig.Tick();
    }
    EXPECT_EQ(rig.closed, (std::vector<Rig::Closed>{{1, a, 42000}}));
    EXPECT_LE(Peer::Holdings(*rig.server).tcpPendingBytes, MultiplayerServer::kMaxTCPPendingBytes);

    // Pieces that arrive after their connection was closed are dropped.
    rig.tcp[1]->Arrive(Network::BuildSupplementalImageMessage("late.png", std::vector<char>(10, 'l')), a, 41000);
    rig.Tick();
    EXPECT_EQ(Peer::State(*rig.server).m_supplementalImageName, "");
}

// On real sockets: a peer that sends a length of 2^63 to a slot's port is
// disconnected at once, and the members' own streams go on.
TEST(ServerDoorTest, ALengthOf2To63ClosesTheConnectionOnTheLoopback)
{
    ZvTest::LoopbackRoom room;
    ASSERT_TRUE(room.Start());
    StateSync::WorldState live;
    MultiplayerClient client(&live);
    StateSync::WorldState otherLive;
    MultiplayerClient other(&otherLive);
    room.Join(client);
    room.Join(other);
    const auto frame = [&] {
        client.Update(0.016f);
        other.Update(0.016f);
    };
    ASSERT_TRUE(ZvTest::WaitFor([&] { return client.GetUserId() > 0 && other.GetUserId() > 0; }, frame));
    const uint16_t slotPort = room.GetEndpoints().ServerTCPPort(static_cast<uint32_t>(client.GetUserId()));

    const int stranger = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(ZvTest::kLoopbackAddress);
    target.sin_port = htons(slotPort);
    ASSERT_EQ(connect(stranger, reinterpret_cast<const sockaddr*>(&target), sizeof(target)), 0);
    const std::vector<char> length = LengthField(uint64_t{1} << 63);
    ASSERT_EQ(send(stranger, length.data(), length.size(), MSG_NOSIGNAL), static_cast<ssize_t>(length.size()));
    // The server closes it: the stream ends (or is reset).
    bool ended = false;
    ASSERT_TRUE(ZvTest::WaitFor([&] {
        pollfd readable{stranger, POLLIN, 0};
        if (poll(&readable, 1, 0) <= 0)
            return false;
        char byte = 0;
        ended = recv(stranger, &byte, 1, MSG_DONTWAIT) <= 0;
        return true;
    }, frame));
    EXPECT_TRUE(ended);
    close(stranger);

    // The members' own streams still carry the image, there and back.
    client.UpdateSupplementalImage("after.png", ServerTest::MemoryFile("PNG bytes"));
    EXPECT_TRUE(ZvTest::WaitFor([&] { return otherLive.m_supplementalImageName == "after.png"; }, frame));
    EXPECT_FALSE(client.GetShowTCPWarning());
    client.Deinit();
    other.Deinit();
}

// A flood of junk from a stranger writes one line at once and then one every few
// seconds that sums up the rest and says where the last came from, not a line each.
TEST(ServerDoorTest, DatagramsThatCannotBeReadAreCountedAndSaidOnceEveryFewSeconds)
{
    Rig rig;
    ZvTest::LogCapture log;
    const auto lines = [&] {
        const std::string text = log.Text();
        size_t count = 0;
        for (size_t at = text.find("datagram"); at != std::string::npos; at = text.find("datagram", at + 1))
            ++count;
        return count;
    };
    // The tag and a header cut short.
    const std::vector<char> junk{'z', 'v', '0', '1', 9, 9, 9};
    for (int second = 0; second < Network::DroppedDatagrams::kReportSeconds; ++second)
    {
        for (int i = 0; i < 200; ++i)
            rig.From(static_cast<uint16_t>(9000 + second), junk, 0x7F000114);
        rig.Tick();
        rig.now += 1;
    }
    EXPECT_EQ(lines(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("S: A datagram from 127.0.1.20:9000 could not be read and is dropped")) << log.Text();
    rig.Tick();
    EXPECT_EQ(lines(), 2u) << log.Text();
    EXPECT_TRUE(log.Contains("S: 999 datagrams could not be read and were dropped in the last 5 s; the last from "
                             "127.0.1.20:9004"))
        << log.Text();
    // Quiet again: nothing more is said.
    rig.now += 10;
    rig.Tick();
    EXPECT_EQ(lines(), 2u);
}
