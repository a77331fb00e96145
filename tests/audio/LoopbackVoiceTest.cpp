#include "AudioSceneRig.h"

#include "multiplayer/MultiplayerClient.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/RecordFragments.h"
#include "startup/IStateProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>

using namespace AudioTest;

// The client's outgoing datagrams and the slot the server would have given it.
class MultiplayerClientTestPeer
{
public:
    static void SetUserId(MultiplayerClient& client, int32_t slot) { client.m_userId = slot; }
    static std::vector<Network::Packet> TakeDatagrams(MultiplayerClient& client)
    {
        std::vector<Network::Packet> datagrams(client.m_outgoingQueue.begin(), client.m_outgoingQueue.end());
        client.m_outgoingQueue.clear();
        if (client.m_pendingPacket.Valid())
            datagrams.emplace_back(client.m_packetBuffer.data(), client.m_pendingPacket.Tell());
        client.m_pendingPacket = {};
        return datagrams;
    }
};

namespace
{
constexpr uint32_t kServerAddress = 0x7F000001;

class FakeTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet&) override {}
    void Close() override {}
    void Arrive(const std::vector<char>& bytes)
    {
        Network::Packet packet(bytes.data(), bytes.size());
        packet.SetEndpoint(80, kServerAddress);
        PushReceived(packet);
    }
};

// One engine of the session: its client on fake transports, its scene on the
// scripted OpenAL, and Core's part of the host answered by the client.
class Engine : public FakeHost
{
public:
    explicit Engine(int slot) : client(&live)
    {
        MultiplayerClient::TransportFactory factory;
        factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> { return udp; };
        factory.createTCP = [this](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> {
            return tcp;
        };
        factory.connectTCP = [](PacketManager&, uint32_t, uint16_t) { return true; };
        client.SetTransportFactory(factory);
        client.SetClock([] { return int64_t(1'700'000'000); });
        client.SetVoiceKey(kVoiceKey);
        client.Init();
        ServerInfo server;
        server.address = kServerAddress;
        server.name = "Loopback";
        client.Connect(server, "");
        MultiplayerClientTestPeer::SetUserId(client, slot);
        // A session starts muted; these users speak.
        client.SetIsMuted(false);
        MultiplayerClientTestPeer::TakeDatagrams(client);
        scene = std::make_unique<AudioScene>(*this, api);
        scene->SetVoiceKey(kVoiceKey);
    }
    ~Engine() override
    {
        scene.reset();
        client.Disconnect();
        client.Deinit();
    }

    int GetClientState() const override { return client.GetState(); }
    bool IsClientActive() const override { return client.IsActiveState(); }
    uint32_t GetClientSlots() const override { return client.GetClientSlots(); }
    int GetUserId() const override { return client.GetUserId(); }
    void SendVoice(const short* samples, size_t byteCount, double time) override
    {
        client.UpdateAudioBuffer(samples, byteCount, time);
    }
    const StateSync::WorldState* GetWorldState() const override { return &live; }

    StateSync::WorldState live;
    MultiplayerClient client;
    std::shared_ptr<FakeTransport> udp = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeTransport> tcp = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeAudioApi> api = std::make_shared<FakeAudioApi>();
    std::unique_ptr<AudioScene> scene;
};

// The record bytes of the datagrams, fragments joined (a fragment after the first
// repeats its state id).
std::vector<char> RecordStream(const std::vector<Network::Packet>& datagrams)
{
    std::vector<char> stream;
    for (const Network::Packet& packet : datagrams)
    {
        const UDPPacketHeader header = Network::ReadPacketHeader(packet.GetData(), packet.GetLength());
        const size_t skip = Network::kPacketHeaderSize + (header.groupID > 0 ? sizeof(int32_t) : 0);
        stream.insert(stream.end(), packet.GetData() + skip, packet.GetData() + packet.GetLength());
    }
    return stream;
}

// The server's part: the sender's voice record relayed to the listener, with the
// occupied slots in every header.
void Relay(const std::vector<Network::Packet>& sent, Engine& to, uint32_t slots, uint32_t sequence)
{
    const std::vector<char> stream = RecordStream(sent);
    ASSERT_GE(stream.size(), 20u);
    int32_t id = 0;
    int32_t count = 0;
    std::memcpy(&id, stream.data(), 4);
    std::memcpy(&count, stream.data() + 16, 4);
    ASSERT_EQ(id, IStateProcessor::UserAudioBuffer);
    ASSERT_EQ(count, 2708);
    // Id and sender slot as the prefix of every fragment; time, count and samples as the body.
    const std::span<const char> prefix(stream.data(), 8);
    const std::span<const char> body(stream.data() + 8, 12 + static_cast<size_t>(count));
    UDPPacketHeader header;
    header.sequence = sequence;
    header.clientSlots = slots;
    for (const Network::Datagram& datagram : Network::SplitRecord(header, prefix, body))
        to.udp->Arrive(datagram);
    to.client.Update(0.01f);
}

// A voice of its own for each engine: a tone of the slot's pitch.
std::vector<int16_t> Voice(int slot, size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(3000.0 * std::sin(0.01 * static_cast<double>(slot) * static_cast<double>(i)));
    return samples;
}
} // namespace

TEST(LoopbackVoice, TwoEnginesHearEachOther)
{
    DefaultAudioSettings();
    ConfigManager::SetStringVariable("avatarName", "Ada");
    ConfigManager::SetIntVariable("localUDP", 0);
    ConfigManager::SetIntVariable("avatarEmotion", 3);
    Engine first(1);
    Engine second(2);
    const uint32_t slots = 0b110;

    // Everything each microphone has heard; every frame takes the next whole block.
    std::vector<int16_t> firstSpoken;
    std::vector<int16_t> secondSpoken;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // One sample more at the start, so that more than a block waits every frame.
        const size_t count = AudioScene::kSamples + (round == 0 ? 1 : 0);
        const std::vector<int16_t> firstVoice = Voice(1 + round, count);
        const std::vector<int16_t> secondVoice = Voice(5 + round, count);
        firstSpoken.insert(firstSpoken.end(), firstVoice.begin(), firstVoice.end());
        secondSpoken.insert(secondSpoken.end(), secondVoice.begin(), secondVoice.end());
        first.api->Capture(firstVoice);
        second.api->Capture(secondVoice);
        first.scene->Update(0.1f);
        second.scene->Update(0.1f);
        const std::vector<Network::Packet> fromFirst = MultiplayerClientTestPeer::TakeDatagrams(first.client);
        const std::vector<Network::Packet> fromSecond = MultiplayerClientTestPeer::TakeDatagrams(second.client);
        Relay(fromFirst, second, slots, 10 + round);
        Relay(fromSecond, first, slots, 20 + round);
        first.scene->Update(0.1f);
        second.scene->Update(0.1f);

        // Each hears the other's block as it was captured, from the other's slot.
        const size_t from = static_cast<size_t>(round) * AudioScene::kSamples;
        const std::vector<int16_t> firstBlock(firstSpoken.begin() + from,
                                              firstSpoken.begin() + from + AudioScene::kSamples);
        const std::vector<int16_t> secondBlock(secondSpoken.begin() + from,
                                               secondSpoken.begin() + from + AudioScene::kSamples);
        FakeAudioApi& firstApi = *first.api;
        FakeAudioApi& secondApi = *second.api;
        const auto& heardBySecond = secondApi.sources.at(secondApi.CurrentSources()[1]).blocks;
        const auto& heardByFirst = firstApi.sources.at(firstApi.CurrentSources()[2]).blocks;
        ASSERT_EQ(heardBySecond.size(), static_cast<size_t>(round + 1));
        ASSERT_EQ(heardByFirst.size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(heardBySecond.back(), firstBlock);
        EXPECT_EQ(heardByFirst.back(), secondBlock);
        // No one hears themselves.
        EXPECT_TRUE(secondApi.sources.at(secondApi.CurrentSources()[2]).blocks.empty());
        EXPECT_EQ(second.scene->GetUserAmplitude(1), first.scene->GetCaptureAmplitude());
    }
}
