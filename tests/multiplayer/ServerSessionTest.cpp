// A server and real clients on the loopback, with the server's own tick thread.

#include "multiplayer/LoopbackRoom.h"

#include "configsettings/ConfigManager.h"
#include "foundation/drawingmanager/DrawingStoreFixture.h"
#include "narration/RecordedStreamBuilder.h"
#include "narration/player/NarrationHost.h"
#include "narration/player/NarrationPlayer.h"
#include "narration/player/NarrationSession.h"
#include "network/TCPPacketManager.h"
#include "online/Service.h"
#include "online/backend/BackendService.h"
#include "platform/sockets/TCPSocket.h"
#include "platform/sockets/UDPSocket.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "startup/StateProcessorRegister.h"
#include "support/http/LoopbackHttpServer.h"
#include "datalibraries/SupplementalLibrary.h"
#include "slides/SlideFiles.h"
#include "slides/SupplementalFileManager.h"
#include "support/RecordingSlidesHost.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/XorScramble.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <glm/gtc/type_ptr.hpp>

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
constexpr uint32_t kLoopback = ZvTest::kLoopbackAddress;
using ZvTest::WaitFor;

// The server on loopback ports, and clients that reach it there.
class ServerSession : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_room.Start());
        m_server = &m_room.GetServer();
        m_endpoints = m_room.GetEndpoints();
    }

    void TearDown() override
    {
        for (auto& client : m_clients)
            client->Deinit();
        m_room.Stop();
    }

    struct Participant
    {
        StateSync::WorldState live;
        MultiplayerClient client{&live};
        void Deinit() { client.Deinit(); }
    };

    Participant& Join()
    {
        m_clients.push_back(std::make_unique<Participant>());
        Participant& participant = *m_clients.back();
        m_room.Join(participant.client);
        return participant;
    }

    // One frame of every client.
    void Frame()
    {
        for (auto& participant : m_clients)
            participant->client.Update(0.016f);
    }

    static glm::mat4 HeadIn(const StateSync::WorldState& state, int slot)
    {
        glm::mat4 head;
        std::memcpy(glm::value_ptr(head),
                    state.GetGlobalBytes() + offsetof(StateSync::GlobalState, headTransforms) + slot * sizeof(head),
                    sizeof(head));
        return head;
    }

    ZvTest::LoopbackRoom m_room;
    MultiplayerServer* m_server = nullptr;
    Network::NetworkEndpoints m_endpoints;
    std::vector<std::unique_ptr<Participant>> m_clients;
};
} // namespace

TEST_F(ServerSession, TwoClientsShareHeadsVoiceAndTheSlide)
{
    Participant& first = Join();
    Participant& second = Join();
    ASSERT_TRUE(WaitFor([&] { return first.client.GetUserId() > 0 && second.client.GetUserId() > 0; },
                        [&] {
                            Frame();
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }));
    const int firstSlot = first.client.GetUserId();
    const int secondSlot = second.client.GetUserId();
    EXPECT_NE(firstSlot, secondSlot);

    const glm::mat4 firstHead = ClientTest::Numbered(10.0f);
    const glm::mat4 secondHead = ClientTest::Numbered(50.0f);
    first.client.UpdateHeadTransform(firstHead);
    second.client.UpdateHeadTransform(secondHead);
    std::vector<short> samples(MultiplayerClient::kVoiceSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(i * 7);
    first.client.SetIsMuted(false);
    first.client.UpdateAudioBuffer(samples.data(), samples.size() * sizeof(short), 12.5);

    // The voice as it travels: scrambled with the session's key.
    std::vector<char> scrambled(reinterpret_cast<const char*>(samples.data()),
                                reinterpret_cast<const char*>(samples.data()) + samples.size() * sizeof(short));
    XorScramble(scrambled.data(), scrambled.size(), ClientTest::kVoiceKey);
    const auto heardFirst = [&] {
        const char* voice =
            second.live.m_userAudio.GetPointerConst() + firstSlot * sizeof(StateSync::UserAudioSlot);
        return std::memcmp(voice, scrambled.data(), scrambled.size()) == 0;
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            return HeadIn(first.live, secondSlot) == secondHead && HeadIn(second.live, firstSlot) == firstHead &&
                   heardFirst();
        },
        [&] {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }));
    EXPECT_EQ(HeadIn(first.live, secondSlot), secondHead);
    EXPECT_EQ(HeadIn(second.live, firstSlot), firstHead);
    EXPECT_TRUE(heardFirst());

    // The slide goes over TCP to the server and from there to the other client.
    const std::string png(50000, 'p');
    first.client.UpdateSupplementalImage("slide.png", ServerTest::MemoryFile(png));
    EXPECT_TRUE(WaitFor([&] { return second.live.m_supplementalImageName == "slide.png"; },
                        [&] {
                            Frame();
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }));
    EXPECT_EQ(second.live.m_supplementalImage.GetSize(), png.size());

    const std::vector<MultiplayerServer::ClientInfo>& infos = m_server->GetClientInfo();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].ip, kLoopback);
}

TEST_F(ServerSession, ANarrationPlayedByAClientReachesTheOtherMember)
{
    Participant& first = Join();
    Participant& second = Join();
    const auto frame = [&] {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(WaitFor([&] { return first.client.GetState() == MultiplayerClient::Connected &&
                                     second.client.GetState() == MultiplayerClient::Connected; },
                        frame));

    // The project name is larger than one packet: it travels in fragments.
    const std::string project(3000, 'p');
    using NarrationTest::Records;
    const NarrationTest::Stream stream = NarrationTest::Stream()
                                             .Entry(0.0, Records().Skybox(7))
                                             .Entry(0.0, Records().Name(IStateProcessor::OpenedProject, project));
    INarrationHost host;
    ClientNarrationSession session(first.client);
    NarrationPlayer player(host, session, &first.live, nullptr);
    // The way a presentation's narration item is handed to the player: the stream itself.
    ASSERT_TRUE(player.PlayPresentation("Tour", stream.Handle()));
    player.Update(0.25);

    std::string opened;
    const auto arrived = [&] {
        int32_t skybox = 0;
        std::memcpy(&skybox, second.live.GetGlobalBytes() + offsetof(StateSync::GlobalState, skyboxID), 4);
        second.live.m_dynamicState.GetEntry(0, opened);
        return skybox == 7 && opened == project;
    };
    EXPECT_TRUE(WaitFor(arrived, [&] {
        player.Update(0.016);
        frame();
    }));
    EXPECT_EQ(opened.size(), project.size());
}

namespace
{
// The second member's drawing store, reading that member's live world state.
struct LiveDrawingHost : ZvTest::DrawingHost
{
    explicit LiveDrawingHost(StateSync::WorldState& state) : live(state) {}
    StateSync::WorldState* GetWorldState() override { return &live; }
    StateSync::WorldState& live;
};
} // namespace

// What one member draws and counts reaches the other through the real server: the
// stroke's nodes one frame at a time become the same stroke in the other member's
// drawing store, an erase takes it away again, and a counting list larger than a
// packet arrives whole.
TEST_F(ServerSession, AStrokeAndACountingListReachTheOtherMember)
{
    Participant& first = Join();
    Participant& second = Join();
    const auto frame = [&] {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(WaitFor([&] { return first.client.GetUserId() > 0 && second.client.GetUserId() > 0; }, frame));
    const int firstSlot = first.client.GetUserId();

    ZvTest::DrawingProject project;
    LiveDrawingHost host(second.live);
    host.clientState = MultiplayerClient::Connected;
    host.userId = second.client.GetUserId();
    host.current = &project;
    DrawingManager store(&host);

    // The drawing tool hands the session one node per frame.
    const auto shared = [&](const DrawingNode& node) {
        std::vector<StateSync::DrawingNodeRecord> list;
        second.live.m_dynamicState.GetEntry(DrawingManager::kSharedSlot, list);
        return int(list.size()) > firstSlot && list[size_t(firstSlot)] == node.ToRecord();
    };
    const auto send = [&](const DrawingNode& node) {
        first.client.UpdateDrawingPoints(node.ToRecord());
        EXPECT_TRUE(WaitFor([&] { return shared(node); }, frame));
        host.slots = second.client.GetClientSlots();
        store.Update(0.016f, &project);
    };
    for (int i = 0; i < 4; ++i)
        send(ZvTest::Node({0.1f * float(i), 0.2f, 0.3f}, 5));
    ASSERT_EQ(store.GetSlotStrokes(firstSlot).size(), 1u);
    const DrawingManager::Stroke& stroke = store.GetSlotStrokes(firstSlot)[0];
    ASSERT_EQ(stroke.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(stroke[size_t(i)].position.x, 0.1f * float(i));
    EXPECT_TRUE(store.GetLocalStrokes().empty());

    DrawingNode erase = ZvTest::Node({0.0f, 0.2f, 0.3f}, 65535, DrawingNode::Erase);
    erase.size = 0.05f;
    send(erase);
    EXPECT_TRUE(store.GetSlotStrokes(firstSlot).empty());

    std::vector<ProjectIO::ColorPoint> points(400);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {glm::vec3(float(i), 1.0f, 2.0f), int32_t(i % 7), int32_t(i)};
    first.client.UpdateCountingPoints(points);
    std::vector<ProjectIO::ColorPoint> received;
    EXPECT_TRUE(WaitFor(
        [&] {
            second.live.m_dynamicState.GetEntry(7, received);
            return received.size() == points.size();
        },
        frame));
    ASSERT_EQ(received.size(), points.size());
    EXPECT_EQ(received.back().position, points.back().position);
    EXPECT_EQ(received.back().id, 399);
}

TEST_F(ServerSession, ASlotsPortClosesConnectionsFromOtherAddresses)
{
    Participant& first = Join();
    ASSERT_TRUE(WaitFor([&] { return first.client.GetUserId() > 0; }, [&] { Frame(); }));
    const uint16_t port = m_endpoints.ServerTCPPort(static_cast<uint32_t>(first.client.GetUserId()));

    // 127.0.0.2 is this machine too, but not the client that holds the slot.
    TCPPacketManagerOptions options;
    options.bindAddress = 0x7F000002;
    TCPPacketManager intruder(uint16_t{0}, uint16_t{0}, options);
    intruder.Reset();
    ASSERT_TRUE(intruder.Connect(kLoopback, port));
    const std::vector<char> message = Network::BuildSupplementalImageMessage("forged.png", std::vector<char>(10, 'f'));
    intruder.SendPacket(Network::Packet(message.data(), message.size()));
    intruder.WaitUntilSent();
    // The server closes the connection at once: reading it ends.
    TCPSocket probe(TCPSocket::Role::Connecting, 0, 0, 0x7F000002);
    ASSERT_EQ(probe.Connect(kLoopback, port), 0);
    char byte = 0;
    EXPECT_TRUE(WaitFor([&] { return probe.Receive(probe.GetHandle(), &byte, 1) == 0; }));
    for (int i = 0; i < 20; ++i)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(first.live.m_supplementalImageName, "forged.png");
}

// Eight clients in the room; keep-alives that say only slots 1 and 2 are taken come
// to each of them from 127.0.0.2 and from another port of the server's own address.
// Every client keeps the roster the server sends: all eight, the same in each.
TEST_F(ServerSession, ForgedKeepAlivesChangeNoClientsRoster)
{
    constexpr size_t kClients = 8;
    for (size_t i = 0; i < kClients; ++i)
        Join();
    const auto converged = [&] {
        for (const auto& participant : m_clients)
            if (participant->client.GetUserId() <= 0 ||
                std::popcount(participant->client.GetClientSlots()) != static_cast<int>(kClients))
                return false;
        return true;
    };
    const auto frame = [&] {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(WaitFor(converged, frame)) << "the room did not settle with eight clients";
    const uint32_t roster = m_clients.front()->client.GetClientSlots();

    UDPPacketHeader header;
    header.type = KeepAlive;
    header.clientSlots = 0b110;
    const Network::Datagram forged = Network::BuildHeaderOnlyPacket(header);
    UDPSocket otherAddress(0, 0x7F000002);
    UDPSocket otherPort(0, kLoopback);
    ASSERT_TRUE(otherAddress.IsBound());
    ASSERT_TRUE(otherPort.IsBound());
    const std::vector<MultiplayerServer::ClientInfo> clients = m_server->GetClientInfo();
    ASSERT_EQ(clients.size(), kClients);
    for (int round = 0; round < 20; ++round)
    {
        for (const MultiplayerServer::ClientInfo& client : clients)
        {
            const SocketEndpoint target{client.ip, static_cast<uint16_t>(client.port)};
            otherAddress.SendTo(forged.data(), forged.size(), target);
            otherPort.SendTo(forged.data(), forged.size(), target);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Frame();
        for (const auto& participant : m_clients)
            ASSERT_EQ(participant->client.GetClientSlots(), roster) << "round " << round;
    }
}

TEST_F(ServerSession, TheStatusReportReachesTheRoomService)
{
    ZvTest::LoopbackHttpServer service;
    service.HandleOthers([](const ZvTest::HttpExchange&) { return ZvTest::HttpReply{}; });
    WebUtils::Service::GetInstance().Init(1);
    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, service.Url(""));
    Participant& first = Join();
    Participant& second = Join();
    ASSERT_TRUE(WaitFor([&] { return first.client.GetUserId() > 0 && second.client.GetUserId() > 0; },
                        [&] { Frame(); }));
    // The server's own clock: a report every ten seconds of ticks.
    m_server->Stop();
    ServerTest::Peer::Open(*m_server, "Loop");
    m_server->SetUpdateSecretary(true);
    ServerTest::Peer::Tick(*m_server, 10.5);
    EXPECT_TRUE(WaitFor([&] { return !service.Received().empty(); }));
    WebUtils::Service::GetInstance().Shutdown();
    const std::vector<ZvTest::HttpExchange> received = service.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/serverApp/acceptServerStatus/");
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(received[0].body, body));
    EXPECT_EQ(body["User count"].asInt(), 2);
    EXPECT_EQ(body["Processor hash"].asString(), StateProcessorRegister::GetProcessorHash());
    EXPECT_EQ(body.size(), 2u);
}

// The slide manager of two engines over the real session: what one chooses shows on
// the other's TV once the shared name changes.
TEST_F(ServerSession, ASlideChosenOnOneEngineShowsOnTheOthersTV)
{
    ZvTest::TempDir folders;
    ZvTest::ScopedEnvironmentVariable state("XDG_STATE_HOME", (folders / "state").string());
    const boost::filesystem::path slides = folders / "state" / "Zovista" / "supplemental";
    ZvTest::WriteSlidePng(slides / "slide.png", 300, 100);
    ZvTest::WriteSlidePng(folders / "full.png", 100, 100);
    const std::string full = ZvTest::SlideFileBytes(folders / "full.png");
    ZvTest::WriteSlideCard(slides / "Heart.zvc", full, full);
    SupplementalLibrary library;
    library.ReloadLibrary();

    Participant& first = Join();
    Participant& second = Join();
    ASSERT_TRUE(WaitFor([&] { return first.client.GetUserId() > 0 && second.client.GetUserId() > 0; },
                        [&] {
                            Frame();
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }));
    ASSERT_EQ(first.client.GetState(), MultiplayerClient::Connected);
    // The first engine has the slides; the second sees only what the session brings.
    ZvTest::RecordingSlidesHost firstHost;
    ZvTest::RecordingSlidesHost secondHost;
    std::vector<std::thread::id> senders;
    firstHost.library = &library;
    firstHost.world = &first.live;
    secondHost.world = &second.live;
    firstHost.sender = [&](const std::string& name, TQ::FileHandle image) {
        senders.push_back(std::this_thread::get_id());
        first.client.UpdateSupplementalImage(name, image);
    };
    firstHost.multiplayerState = secondHost.multiplayerState = MultiplayerClient::Connected;
    SupplementalFileManager firstSlides(firstHost);
    SupplementalFileManager secondSlides(secondHost);
    const auto step = [&] {
        TaskManager::GetInstance().RunMainThreadJobs();
        Frame();
        firstSlides.Update();
        secondSlides.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    const auto frames = [&](const std::function<bool()>& done) { return WaitFor(done, step); };

    firstSlides.SetDisplayImage("supplemental/slide.png");
    EXPECT_TRUE(firstHost.shown.empty()) << "not shown locally before the session names it";
    ASSERT_TRUE(frames([&] { return !secondHost.shown.empty() && !firstHost.shown.empty(); }));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], std::this_thread::get_id()) << "the client is called on the frame thread";
    EXPECT_EQ(secondHost.shown.back().GetSize(), glm::ivec3(300, 200, 1));
    EXPECT_EQ(secondSlides.GetDisplayImageName(), "slide.png");
    // The same name does not load again.
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(secondHost.shown.size(), 1u);

    firstSlides.SetDisplayImage("supplemental/Heart.zvc");
    ASSERT_TRUE(frames([&] { return secondHost.shown.size() == 2; }));
    EXPECT_EQ(secondHost.shown.back().GetSize(), glm::ivec3(640, 426, 1)) << "a card arrives as 640 by 360";
    EXPECT_EQ(secondSlides.GetDisplayImageName(), "Heart.zvc");
}
