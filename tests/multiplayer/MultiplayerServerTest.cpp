#include "multiplayer/ServerRig.h"
#include "multiplayer/ServerLines.h"

#include "startup/StateProcessorRegister.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

using namespace ServerTest;

namespace
{
template <typename T>
T GlobalAt(MultiplayerServer& server, size_t offset)
{
    T value;
    std::memcpy(&value, Peer::State(server).GetGlobalBytes() + offset, sizeof(value));
    return value;
}

glm::mat4 HeadOf(MultiplayerServer& server, int slot)
{
    return GlobalAt<glm::mat4>(server, offsetof(StateSync::GlobalState, headTransforms) + slot * sizeof(glm::mat4));
}

glm::mat4 ProjectPlacement(MultiplayerServer& server)
{
    return GlobalAt<glm::mat4>(server, offsetof(StateSync::GlobalState, projectTransformation));
}

std::vector<char> Bytes(const Network::Packet& packet)
{
    return std::vector<char>(packet.GetData(), packet.GetData() + packet.GetLength());
}
} // namespace

TEST(MultiplayerServerTest, ConstructionEndsTheProgramThatHoldsTheServerPorts)
{
    Rig rig;
    ASSERT_EQ(rig.processes->ended.size(), 1u);
    EXPECT_EQ(rig.processes->ended[0], "steamtours.exe");
}

TEST(MultiplayerServerTest, NewAddressesGetTheLowestFreeSlotAndDiscoveryCreatesNoClient)
{
    Rig rig;
    ZvTest::LogCapture log;
    rig.From(5000, Datagram(Header(DiscoveryRequest)));
    rig.Tick();
    EXPECT_TRUE(Peer::Clients(*rig.server).empty());
    const std::vector<Network::Packet> replies = rig.SentTo(5000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ClientTest::HeaderOf(replies[0]).type, DiscoveryReply);
    const uint16_t groupSize = ClientTest::HeaderOf(replies[0]).groupSize;
    EXPECT_EQ(groupSize, 0);
    const ServerInfo info = Network::ReadDiscoveryReply(replies[0].GetData(), replies[0].GetLength(), kClientAddress);
    EXPECT_EQ(info.name, "Lab");
    EXPECT_EQ(info.procHash, StateProcessorRegister::GetProcessorHash());

    rig.Admit(5001);
    rig.Tick();
    EXPECT_TRUE(log.Contains("S: Connected client: IP: 10.0.0.2 Port: 5001 Slot: 1"));
    EXPECT_TRUE(log.Contains("Bit field: 2"));
    EXPECT_EQ(Peer::Client(*rig.server, KeyOf(kClientAddress, 5001)).slot, 1);

    // Every slot 1..31 taken: the next address is turned away with a warning.
    for (uint16_t port = 5002; port < 5032; ++port)
        rig.Admit(port);
    rig.Tick();
    EXPECT_EQ(Peer::GetClientSlots(*rig.server), 0xFFFFFFFEu);
    log.Clear();
    rig.Admit(6000);
    rig.Tick();
    EXPECT_TRUE(log.Contains("S: Could not connect client, all slots full: IP: 10.0.0.2 Port: 6000"));
    EXPECT_EQ(Peer::Clients(*rig.server).size(), 31u);
    EXPECT_TRUE(rig.SentTo(6000).empty());

    const std::vector<MultiplayerServer::ClientInfo>& infos = rig.server->GetClientInfo();
    ASSERT_EQ(infos.size(), 31u);
    EXPECT_EQ(infos[0].ip, kClientAddress);
    EXPECT_EQ(infos[0].port, 5001);
}

// One address may hold a few slots, never the room: a stranger answering challenges
// from forty ports of one address gets eight, the others stay for other machines, and
// the challenge tells each asker which slots it cannot have (all of them once its
// address holds its share, or once the room is full), so that its join can say why.
TEST(MultiplayerServerTest, OneAddressHoldsAFewSlotsAndTheChallengeSaysWhichAreTaken)
{
    Rig rig;
    rig.server->SetSlotsPerAddress(MultiplayerServer::kDefaultSlotsPerAddress);
    ZvTest::LogCapture log;
    const uint32_t stranger = 0x7F000005;
    for (uint16_t port = 7000; port < 7040; ++port)
        rig.Admit(port, stranger);
    rig.Tick();
    EXPECT_EQ(Peer::Clients(*rig.server).size(), MultiplayerServer::kDefaultSlotsPerAddress);
    EXPECT_TRUE(log.Contains("S: Could not connect client, its address holds 8 slots already: IP: 127.0.0.5"));

    const auto challengeSlots = [&](uint16_t port, uint32_t address) {
        rig.From(port, Network::BuildJoinRequest(), address);
        rig.Tick();
        const std::vector<Network::Packet> sent = rig.SentTo(port);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? 0u : ClientTest::HeaderOf(sent[0]).clientSlots;
    };
    EXPECT_EQ(challengeSlots(7100, stranger), Network::kJoinableSlots);
    EXPECT_EQ(challengeSlots(7100, kClientAddress), 0x1FEu);
    rig.Admit(7100, kClientAddress);
    rig.Tick();
    EXPECT_EQ(Peer::Client(*rig.server, KeyOf(kClientAddress, 7100)).slot, 9);

    // Three more addresses fill the room: the next asker hears it is full.
    for (uint32_t address = 0x7F000006; address < 0x7F000009; ++address)
        for (uint16_t port = 7000; port < 7008; ++port)
            rig.Admit(port, address);
    rig.Tick();
    EXPECT_EQ(Peer::GetClientSlots(*rig.server), Network::kJoinableSlots);
    EXPECT_EQ(challengeSlots(7200, 0x7F000010), Network::kJoinableSlots);
}

TEST(MultiplayerServerTest, SilentClientsTurnInactiveAndAreDroppedAndTheLastOneClearsTheSession)
{
    Rig rig;
    ZvTest::LogCapture log;
    rig.Admit(5001);
    rig.Tick();
    rig.now += 1;
    rig.Admit(5002);
    rig.Tick();
    StateSync::WorldState& state = Peer::State(*rig.server);
    state.m_dynamicState.SetEntry(0, std::string("brain"));
    state.m_supplementalImageName = "slide.png";
    state.m_supplementalImage = MemoryFile("PNG");
    const size_t inactive = offsetof(StateSync::GlobalState, inactiveUsers);

    rig.now += 1; // the first client was heard 2 s ago, the second 1 s ago
    rig.Tick();
    EXPECT_EQ(GlobalAt<uint8_t>(*rig.server, inactive + 1), 1);
    EXPECT_EQ(GlobalAt<uint8_t>(*rig.server, inactive + 2), 0);

    rig.now += 9; // 11 s and 10 s
    rig.Tick();
    EXPECT_TRUE(log.Contains("S: Lost connection with client: IP: 10.0.0.2 Port: 5001 Slot: 1"));
    EXPECT_EQ(Peer::GetClientSlots(*rig.server), 1u << 2);
    EXPECT_FALSE(rig.cleared.empty());
    EXPECT_EQ(rig.cleared.back(), 1u);
    // A session with a user left keeps its project.
    std::string opened;
    state.m_dynamicState.GetEntry(0, opened);
    EXPECT_EQ(opened, "brain");

    // The freed slot goes to the next newcomer.
    rig.Admit(5003);
    rig.Tick();
    EXPECT_EQ(Peer::Client(*rig.server, KeyOf(kClientAddress, 5003)).slot, 1);

    rig.cleared.clear();
    rig.now += 20;
    rig.Tick();
    EXPECT_EQ(Peer::GetClientSlots(*rig.server), 0u);
    // Nothing queued for the slots that were given up waits for their next holders.
    EXPECT_EQ(rig.cleared, (std::vector<uint32_t>{1, 2}));
    state.m_dynamicState.GetEntry(0, opened);
    EXPECT_EQ(opened, "");
    EXPECT_EQ(state.m_supplementalImageName, "");
    EXPECT_FALSE(state.m_supplementalImage.Valid());
    EXPECT_EQ(GlobalAt<int32_t>(*rig.server, offsetof(StateSync::GlobalState, shaderVariant)), -1);
}

TEST(MultiplayerServerTest, LossCountsTheUnacknowledgedDatagramsOfTheLast32)
{
    Rig rig;
    rig.Admit(5001);
    const struct
    {
        uint32_t ackBitfield;
        int32_t loss;
    } cases[] = {{0, 100}, {0xFFFFFFFFu, 0}, {0x0000FFFFu, 50}, {0x1u, 96}};
    for (const auto& c : cases)
    {
        rig.From(5001, Datagram(Header(StateRecords, 1, 40, c.ackBitfield)));
        rig.Tick();
        EXPECT_EQ(rig.server->GetClientInfo().at(0).loss, c.loss) << std::hex << c.ackBitfield;
    }
}

TEST(MultiplayerServerTest, RunAfterStopStartsAgainFromSnapshotZero)
{
    Rig rig;
    rig.server->SetTickInterval(1);
    rig.server->Run("Lab");
    EXPECT_TRUE(rig.server->IsRunning());
    rig.server->Run("Other"); // already running: nothing changes
    EXPECT_EQ(rig.server->GetServerName(), "Lab");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rig.server->Stop();
    EXPECT_FALSE(rig.server->IsRunning());
    EXPECT_GT(Peer::GetCounter(*rig.server), 0u);

    // The first tick of the new run is still 200 ms away.
    rig.server->SetTickInterval(200);
    rig.server->Run("Again");
    EXPECT_EQ(Peer::GetCounter(*rig.server), 0u);
    EXPECT_EQ(rig.server->GetServerName(), "Again");
}

// While slot 3 presents, only that user moves the shared view; and any client
// speaks only for its own user or the narrator.
TEST(MultiplayerServerTest, RecordsOfTheWrongUserOrOfTheViewWhileAnotherPresentsAreLeftOut)
{
    Rig rig;
    for (uint16_t port = 5001; port <= 5005; ++port)
        rig.Admit(port);
    rig.Tick();
    const uint16_t presenting = 3 << 8;
    std::memcpy(Peer::State(*rig.server).GetGlobalBytes() + offsetof(StateSync::GlobalState, narrationMenuState),
                &presenting, sizeof(presenting));

    ClientTest::Rig sender;
    sender.Join(5);
    const struct
    {
        const char* what;
        int senderSlot;
        int changedSlot;
        bool applied;
    } cases[] = {
        {"own head", 5, 5, true},
        {"another user's head", 7, 7, false},
        {"narrator's head", 0, 0, true},
    };
    float first = 1.0f;
    for (const auto& c : cases)
    {
        MultiplayerClientTestPeer::SetUserId(sender.client, c.senderSlot);
        const glm::mat4 head = ClientTest::Numbered(first += 100.0f);
        sender.client.UpdateHeadTransform(head);
        for (const Network::Packet& packet : sender.Take())
            rig.From(5005, Bytes(packet));
        rig.Tick();
        EXPECT_EQ(HeadOf(*rig.server, c.changedSlot) == head, c.applied) << c.what;
    }

    MultiplayerClientTestPeer::SetUserId(sender.client, 5);
    const glm::mat4 before = ProjectPlacement(*rig.server);
    sender.client.UpdateProjectTransform(ClientTest::Numbered(7.0f));
    const std::vector<Network::Packet> view = sender.Take();
    for (const Network::Packet& packet : view)
        rig.From(5005, Bytes(packet));
    rig.Tick();
    EXPECT_EQ(ProjectPlacement(*rig.server), before);
    // The presenter's own change of the view is taken.
    for (const Network::Packet& packet : view)
        rig.From(5003, Bytes(packet));
    rig.Tick();
    EXPECT_EQ(ProjectPlacement(*rig.server), ClientTest::Numbered(7.0f));
}

TEST(MultiplayerServerTest, FragmentsInAnyOrderAreAppliedOnceTheGroupIsComplete)
{
    Rig rig;
    rig.Admit(5001);
    rig.Tick();
    ClientTest::Rig sender;
    sender.Join(1);
    const std::string geometry(3000, 'g');
    sender.client.UpdateUserGeometry(geometry);
    std::vector<Network::Packet> fragments = sender.Take();
    std::erase_if(fragments, [](const Network::Packet& packet) { return ClientTest::HeaderOf(packet).groupSize < 2; });
    ASSERT_EQ(fragments.size(), 3u);
    const auto shared = [&] {
        std::vector<std::string> geometries;
        Peer::State(*rig.server).m_dynamicState.GetEntry(6, geometries);
        return geometries.size() > 1 ? geometries[1] : std::string();
    };

    rig.From(5001, Bytes(fragments[2]));
    rig.From(5001, Bytes(fragments[0]));
    rig.Tick();
    EXPECT_EQ(shared(), "");
    rig.From(5001, Bytes(fragments[1]));
    rig.Tick();
    EXPECT_EQ(shared(), geometry);

    // A repeated fragment finds no group to complete.
    Peer::State(*rig.server).m_dynamicState.SetEntry(6, std::vector<std::string>(32));
    rig.From(5001, Bytes(fragments[1]));
    rig.Tick();
    EXPECT_EQ(shared(), "");
}

TEST(MultiplayerServerTest, MalformedInputEndsOnlyItsOwnDatagramOrMessage)
{
    Rig rig;
    rig.Admit(5001);
    rig.Tick();
    ClientTest::Rig sender;
    sender.Join(1);
    const glm::mat4 head = ClientTest::Numbered(3.0f);
    sender.client.UpdateHeadTransform(head);
    std::vector<char> good = Bytes(sender.Take().at(0));

    std::vector<char> shortFragment = Datagram([] {
        UDPPacketHeader header = Header(StateRecords, 9);
        header.groupSize = 2;
        return header;
    }());
    const std::vector<std::vector<char>> bad = {
        {'z', 'v', '0', '1', 1, 2},                               // too short for its header
        shortFragment,                                            // a fragment without its state id
        Datagram(Header(StateRecords, 10), {char(0xFF), char(0xFF), char(0xFF), 0x7F}), // an unknown id
        std::vector<char>(good.begin(), good.end() - 5),          // a record cut short
    };
    for (const std::vector<char>& datagram : bad)
        rig.From(5001, datagram);
    rig.From(5001, good);
    rig.Tick();
    EXPECT_EQ(HeadOf(*rig.server, 1), head);

    // TCP: a size of 3 cannot be framed: that connection is closed and what else
    // came on it is dropped; the message of the next connection is taken whole.
    const std::vector<char> message = Network::BuildSupplementalImageMessage("a.png", std::vector<char>(100, 'p'));
    std::vector<char> bytes = {3, 0, 0, 0, 0, 0, 0, 0};
    rig.tcp[1]->Arrive(bytes, kClientAddress, 40001);
    rig.tcp[1]->Arrive(message, kClientAddress, 40001);
    rig.tcp[1]->Arrive(message, kClientAddress, 40002);
    rig.Tick();
    EXPECT_EQ(rig.closed, (std::vector<Rig::Closed>{{1, kClientAddress, 40001}}));
    EXPECT_EQ(Peer::State(*rig.server).m_supplementalImageName, "a.png");
    EXPECT_TRUE(rig.server->IsRunning());
}

TEST(MultiplayerServerTest, TCPTakesOnlyTheSlotHoldersStreamAndSkipsKeepAlives)
{
    Rig rig;
    rig.Admit(5001);
    rig.Tick();
    // The slot's port accepts its holder's address only; free slots accept nobody.
    EXPECT_TRUE(rig.filters[1](kClientAddress));
    EXPECT_FALSE(rig.filters[1](kClientAddress + 1));
    EXPECT_FALSE(rig.filters[2](kClientAddress));

    const std::vector<char> message = Network::BuildSupplementalImageMessage("x.png", std::vector<char>(5000, 'x'));
    // A piece from another peer is no one's.
    rig.tcp[1]->Arrive(message, kClientAddress + 1);
    rig.Tick();
    EXPECT_EQ(Peer::State(*rig.server).m_supplementalImageName, "");

    // A keep-alive, then the message in two pieces, the size field split between them.
    std::vector<char> first(8, 0);
    first.insert(first.end(), message.begin(), message.begin() + 5);
    rig.tcp[1]->Arrive(first, kClientAddress);
    rig.tcp[1]->Arrive(std::vector<char>(message.begin() + 5, message.end()), kClientAddress);
    rig.Tick();
    EXPECT_EQ(Peer::State(*rig.server).m_supplementalImageName, "x.png");
    EXPECT_EQ(Peer::State(*rig.server).m_supplementalImage.GetSize(), 5000u);
}

TEST(MultiplayerServerTest, KeepAlivesAreAnsweredWithTheClientsCountersAndTheSlots)
{
    Rig rig;
    rig.Admit(5001);
    rig.From(5001, Datagram(Header(KeepAlive, 7)));
    rig.Tick();
    rig.SentTo(5001);
    rig.From(5001, Datagram(Header(KeepAlive, 8)));
    rig.Tick();
    std::vector<Network::Packet> sent = rig.SentTo(5001);
    std::erase_if(sent, [](const Network::Packet& packet) { return ClientTest::HeaderOf(packet).type != KeepAlive; });
    ASSERT_EQ(sent.size(), 1u);
    const UDPPacketHeader header = ClientTest::HeaderOf(sent[0]);
    EXPECT_EQ(sent[0].GetLength(), 34);
    const uint32_t ack = header.ack;
    const uint32_t ackBitfield = header.ackBitfield;
    const uint32_t clientSlots = header.clientSlots;
    const uint16_t groupSize = header.groupSize;
    EXPECT_EQ(ack, 8u);
    EXPECT_EQ(ackBitfield, 1u);
    EXPECT_EQ(clientSlots, 2u);
    EXPECT_EQ(groupSize, 1);
}

TEST(MultiplayerServerTest, TheRoomListsTheServerAndItsClients)
{
    MultiplayerServer::ClientInfo first;
    first.ip = 0xC0A80107;
    first.port = 50123;
    first.loss = 3;
    MultiplayerServer::ClientInfo second;
    second.ip = 0x7F000001;
    second.port = 1;
    second.loss = 100;
    second.name = "Ada %s";
    EXPECT_EQ(ServerLines("Lab 100%", {first, second}),
              (std::vector<std::string>{"<b>Running server: Lab 100%</b>", "Users:", "192.168.1.7:50123 \t loss: 3% \t ",
                                        "127.0.0.1:1 \t loss: 100% \t Ada %s"}));
}
