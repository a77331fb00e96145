// libFuzzer entry point for what session peers send: datagrams of state records,
// record and world-state fragments, discovery replies and a TCP byte stream. The
// input is a run of datagrams, each a 16-bit length and its bytes, and is also the
// TCP stream. Everything must be read or refused with the serialisation error,
// never read outside the datagram or allocate beyond what a group may hold.
#include "FuzzSupport.h"

#include "network/Discovery.h"
#include "network/PacketBody.h"
#include "network/RecordFragments.h"
#include "network/StateRecordStream.h"
#include "network/TCPMessages.h"
#include "network/WorldStateMessage.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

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
    return 0;
}
