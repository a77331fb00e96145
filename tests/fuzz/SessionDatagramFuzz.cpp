// libFuzzer entry point for what session peers send: datagrams of state records,
// record and world-state fragments, discovery replies and a TCP byte stream. The
// input is a run of datagrams, each a 16-bit length and its bytes, and is also the
// TCP stream. Everything must be read or refused with the serialisation error,
// never read outside the datagram or allocate beyond what a group may hold. The
// same input then goes through a joined multiplayer client's receive path, which
// already holds a whole server state (snapshot 1) that deltas can refer to.
#include "FuzzSupport.h"

#include "multiplayer/MultiplayerClient.h"
#include "network/Discovery.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/RecordFragments.h"
#include "network/StateRecordStream.h"
#include "network/TCPMessages.h"
#include "network/WorldStateMessage.h"
#include "statesync/WorldState.h"
#include "statesync/WorldStateSerialisation.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
template <typename Step>
void Guarded(const Step& step)
{
    try
    {
        step();
    }
    catch (const std::runtime_error&)
    {
    }
}

constexpr uint32_t kServer = 0x7F000001;

// Hands the client what the test pushes, from the server's address.
class ArrivingTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet&) override {}
    void Close() override {}
    void Arrive(const char* data, size_t size)
    {
        Network::Packet packet(data, size);
        packet.SetEndpoint(80, kServer);
        PushReceived(packet);
    }
};

// The datagrams of a whole default state, snapshot 1, for the client's slot 0.
const std::vector<Network::Datagram>& WholeState()
{
    static const std::vector<Network::Datagram> datagrams = [] {
        StateSync::WorldState state;
        Network::WorldStateMessage message;
        message.snapshotId = 1;
        message.record.assign(state.GetGlobalBytes(), state.GetGlobalBytes() + state.m_globalState.GetSize());
        TQ::FileHandle block(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::WriteWorldState(block, state.m_dynamicState);
        message.block.assign(block.GetPointerConst(), block.GetPointerConst() + block.Tell());
        uint32_t sequence = 0;
        return Network::SplitWorldStateMessage(
            [&] {
                UDPPacketHeader header;
                header.sequence = sequence++;
                return header;
            },
            Network::WriteWorldStateMessage(message));
    }();
    return datagrams;
}

// The client takes in every datagram and the TCP stream in one frame; nothing
// may escape it.
void FeedClient(const char* data, size_t size)
{
    StateSync::WorldState live;
    auto udp = std::make_shared<ArrivingTransport>();
    auto tcp = std::make_shared<ArrivingTransport>();
    MultiplayerClient client(&live);
    MultiplayerClient::TransportFactory factory;
    factory.createUDP = [&](uint16_t) -> std::shared_ptr<PacketManager> { return udp; };
    factory.createTCP = [&](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> { return tcp; };
    factory.connectTCP = [](PacketManager&, uint32_t, uint16_t) { return true; };
    client.SetTransportFactory(factory);
    client.SetClock([] { return int64_t{1'700'000'000}; });
    client.Init();
    ServerInfo server;
    server.address = kServer;
    client.Connect(server, "");
    client.Pause();
    for (const Network::Datagram& datagram : WholeState())
        udp->Arrive(datagram.data(), datagram.size());
    client.Update(0.1f);

    size_t at = 0;
    while (size - at >= 2)
    {
        size_t length = static_cast<size_t>(static_cast<uint8_t>(data[at])) |
                        (static_cast<size_t>(static_cast<uint8_t>(data[at + 1])) << 8);
        at += 2;
        length = std::min(length, size - at);
        if (length > 0)
            udp->Arrive(data + at, length);
        at += length;
    }
    for (size_t offset = 0; offset < size; offset += Network::kMaxPacketSize)
        tcp->Arrive(data + offset, std::min(Network::kMaxPacketSize, size - offset));
    client.Update(0.1f);
    client.Update(0.1f);
}

void ApplyRecords(StateSync::WorldState& state, const char* data, size_t size, size_t from)
{
    if (size < from)
        return;
    auto view = std::make_shared<TQ::MemoryFileNoCopy>(data + from, size - from);
    Guarded([&] { Network::ApplyStateRecords(&state, TQ::FileHandle(view, {}), true); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* data = reinterpret_cast<const char*>(bytes);
    StateSync::WorldState state;
    Network::RecordJoiner fromClient(Network::RecordJoiner::Form::FromClient);
    Network::RecordJoiner relayed(Network::RecordJoiner::Form::Relayed);
    Network::WorldStateJoiner worldStates;

    size_t at = 0;
    while (size - at >= 2)
    {
        size_t length = static_cast<size_t>(bytes[at]) | (static_cast<size_t>(bytes[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        const char* datagram = data + at;
        at += length;
        if (!Network::HasPacketTag(datagram, length))
            continue;
        Guarded([&] {
            const UDPPacketHeader header = Network::ReadPacketHeader(datagram, length);
            if (header.type == DiscoveryReply)
                Network::ReadDiscoveryReply(datagram, length, 1);
            if (header.type == WorldStateUpdate)
                if (const auto joined = worldStates.Add(datagram, length))
                {
                    const Network::WorldStateMessage message =
                        Network::ReadWorldStateMessage(joined->data(), joined->size());
                    worldStates.Applied(message.snapshotId);
                }
            if (header.type != StateRecords)
                return;
            if (header.groupSize <= 1)
            {
                ApplyRecords(state, datagram, length, Network::kPacketHeaderSize);
                return;
            }
            for (Network::RecordJoiner* joiner : {&fromClient, &relayed})
                Guarded([&] {
                    if (const auto record = joiner->Add(datagram, length))
                        ApplyRecords(state, record->data(), record->size(), 0);
                });
        });
    }

    Network::TCPMessageCollector collector;
    Guarded([&] {
        collector.Add(data, size, [&](const char* record, size_t recordSize) {
            ApplyRecords(state, record, recordSize, 0);
        });
    });

    FeedClient(data, size);
    return 0;
}
