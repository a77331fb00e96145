// The server's half of every tick that brings the clients up to date: the world
// state as deltas against each client's acknowledged snapshot (or whole), every
// user's voice, and the shared image over TCP.

#include "multiplayer/ServerTransmission.h"

#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/PeerSequences.h"
#include "network/RecordFragments.h"
#include "network/TCPMessages.h"
#include "network/WorldStateMessage.h"
#include "network/bdelta/BDelta.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldStateSerialisation.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

namespace
{
constexpr size_t kSnapshotIdOffset = offsetof(StateSync::GlobalState, serverTick);
constexpr size_t kClientCountOffset = offsetof(StateSync::GlobalState, clientCount);
static_assert(kSnapshotIdOffset == 0 && kClientCountOffset == 132);
// A tick gives up waiting for transmissions that have not run this long after the
// server was told to stop (the task pool was stopped under it).
constexpr auto kAbandonAfter = std::chrono::seconds(2);

std::optional<std::vector<char>> Delta(const std::vector<char>& from, const std::vector<char>& to)
{
    unsigned char* delta = nullptr;
    size_t length = 0;
    if (bdelta_create(reinterpret_cast<const unsigned char*>(from.data()), from.size(),
                      reinterpret_cast<const unsigned char*>(to.data()), to.size(), &delta, &length) != 0)
        return std::nullopt;
    std::vector<char> bytes(reinterpret_cast<const char*>(delta), reinterpret_cast<const char*>(delta) + length);
    std::free(delta);
    return bytes;
}

// Counts the transmission as done when its task goes, whether its job ran or the
// pool dropped it unrun.
class DoneMark
{
public:
    explicit DoneMark(std::shared_ptr<MultiplayerServer::Transmission> transmission)
        : m_transmission(std::move(transmission))
    {
    }
    DoneMark(const DoneMark&) = delete;
    DoneMark& operator=(const DoneMark&) = delete;
    ~DoneMark()
    {
        std::lock_guard<std::mutex> lock(m_transmission->doneLock);
        ++m_transmission->done;
        m_transmission->doneSignal.notify_all();
    }

private:
    std::shared_ptr<MultiplayerServer::Transmission> m_transmission;
};

std::vector<char> ImageBytes(const TQ::FileHandle& image)
{
    std::vector<char> bytes(image.GetSize());
    const size_t position = image.Tell();
    image.Seek(0);
    size_t got = 0;
    image.Read(bytes.data(), bytes.size(), &got);
    image.Seek(position);
    bytes.resize(got);
    return bytes;
}
} // namespace

std::shared_ptr<const MultiplayerServer::Snapshot> MultiplayerServer::TransmitToClients()
{
    char* record = m_worldState.GetGlobalBytes();
    const uint32_t clientCount = static_cast<uint32_t>(m_clients.size());
    std::memcpy(record + kSnapshotIdOffset, &m_snapshotCounter, sizeof(m_snapshotCounter));
    std::memcpy(record + kClientCountOffset, &clientCount, sizeof(clientCount));

    auto current = std::make_shared<Snapshot>();
    current->record.assign(record, record + m_worldState.m_globalState.GetSize());
    TQ::FileHandle block(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteDynamicStateBlock(block, m_worldState.m_dynamicState);
    current->block.assign(block.GetPointerConst(), block.GetPointerConst() + block.Tell());
    if (m_clients.empty())
        return current;

    auto transmission = std::make_shared<Transmission>();
    transmission->current = current;
    const char* audio = m_worldState.m_userAudio.GetPointerConst();
    transmission->audio.assign(audio, audio + m_worldState.m_userAudio.GetSize());
    transmission->snapshotCounter = m_snapshotCounter;
    transmission->clientSlots = m_clientSlots;
    transmission->voiceSlots = FreshVoiceSlots();

    size_t pushed = 0;
    for (const auto& [key, client] : m_clients)
    {
        Delivery delivery;
        delivery.key = key;
        delivery.slot = client.slot;
        delivery.ackedSnapshot = client.ackedSnapshot;
        const uint32_t distance = m_snapshotCounter - static_cast<uint32_t>(client.ackedSnapshot);
        if (client.ackedSnapshot != 0 && distance >= 1 && distance < kMaxDeltaDistance &&
            distance <= m_snapshots.size())
            delivery.base = m_snapshots[m_snapshots.size() - distance];
        auto mark = std::make_shared<DoneMark>(transmission);
        TaskManager::GetInstance().PushBack(new Task([this, transmission, delivery, mark](Task::OnComplete&) {
            SendWorldStateDelta(*transmission, delivery);
        }));
        ++pushed;
    }

    // Nothing else may change the state, the snapshots or the clients meanwhile.
    std::unique_lock<std::mutex> lock(transmission->doneLock);
    auto stopSeen = std::chrono::steady_clock::time_point::max();
    while (transmission->done < pushed)
    {
        transmission->doneSignal.wait_for(lock, std::chrono::milliseconds(10));
        if (!m_stop.load())
            continue;
        const auto now = std::chrono::steady_clock::now();
        stopSeen = std::min(stopSeen, now);
        if (now - stopSeen > kAbandonAfter)
        {
            lock.unlock();
            std::lock_guard<std::mutex> sending(transmission->sendLock);
            transmission->abandoned = true;
            LogMessage(LogWarning, "S: The tick stopped waiting for %zu client transmissions",
                       pushed - transmission->done);
            break;
        }
    }
    return current;
}

std::vector<uint32_t> MultiplayerServer::FreshVoiceSlots()
{
    // A voice block is relayed when it is new and once more, in case the first one
    // was lost; an unchanged block would be played once anyway, so the silence of
    // the users who do not speak costs nothing.
    const char* audio = m_worldState.m_userAudio.GetPointerConst();
    const size_t size = m_worldState.m_userAudio.GetSize();
    m_lastVoice.resize(size);
    std::vector<uint32_t> slots;
    std::vector<uint32_t> candidates{0};
    for (const auto& [key, client] : m_clients)
        candidates.push_back(client.slot);
    for (uint32_t slot = 0; slot < StateSync::kUserSlots; ++slot)
    {
        const size_t at = static_cast<size_t>(slot) * sizeof(StateSync::UserAudioSlot);
        if (at + sizeof(StateSync::UserAudioSlot) > size)
            break;
        if (std::memcmp(m_lastVoice.data() + at, audio + at, sizeof(StateSync::UserAudioSlot)) != 0)
        {
            std::memcpy(m_lastVoice.data() + at, audio + at, sizeof(StateSync::UserAudioSlot));
            m_voiceTicksLeft[slot] = kVoiceRelayTicks;
        }
    }
    // Slot 0 first, then the clients' slots by endpoint key.
    for (const uint32_t slot : candidates)
        if (slot < m_voiceTicksLeft.size() && m_voiceTicksLeft[slot] > 0)
            slots.push_back(slot);
    for (int& left : m_voiceTicksLeft)
        left = std::max(0, left - 1);
    return slots;
}

Network::WorldStateMessage MultiplayerServer::WorldStateFor(const Transmission& transmission,
                                                             const Delivery& delivery) const
{
    const Snapshot& current = *transmission.current;
    Network::WorldStateMessage message;
    message.clientSlot = delivery.slot;
    message.snapshotId = transmission.snapshotCounter;
    if (delivery.base)
    {
        const Snapshot& base = *delivery.base;
        const size_t growth = base.block.size() > current.block.size() ? base.block.size() - current.block.size()
                                                                        : current.block.size() - base.block.size();
        if (growth <= kMaxBlockGrowthForDelta)
        {
            std::optional<std::vector<char>> record = Delta(base.record, current.record);
            std::optional<std::vector<char>> block = record ? Delta(base.block, current.block) : std::nullopt;
            if (record && block)
            {
                message.baseId = static_cast<uint32_t>(delivery.ackedSnapshot);
                message.record = std::move(*record);
                message.block = std::move(*block);
            }
        }
    }
    if (message.baseId == 0)
    {
        message.record = current.record;
        message.block = current.block;
    }
    return message;
}

void MultiplayerServer::SendWorldStateDelta(Transmission& transmission, const Delivery& delivery)
{
    const Network::WorldStateMessage message = WorldStateFor(transmission, delivery);
    const std::vector<char> payload = Network::WriteWorldStateMessage(message);
    const uint32_t address = static_cast<uint32_t>(delivery.key & 0xFFFFFFFFu);
    const uint16_t port = static_cast<uint16_t>((delivery.key >> 32) & 0xFFFF);

    std::lock_guard<std::mutex> lock(transmission.sendLock);
    ClientRecord* client = transmission.abandoned ? nullptr : FindClient(delivery.key);
    if (!client)
        return;
    uint32_t lastSequence = 0;
    const std::vector<Network::Datagram> datagrams = Network::SplitWorldStateMessage(
        [&] {
            UDPPacketHeader header;
            header.sequence = client->nextSequence++;
            header.ack = client->remoteSequence;
            header.ackBitfield = Network::MakeAckBitfield(client->remoteSequence, client->received);
            header.clientSlots = transmission.clientSlots;
            lastSequence = header.sequence;
            return header;
        },
        payload, Network::BlockLengthOffset(message));
    std::vector<Network::Packet> batch;
    for (const Network::Datagram& datagram : datagrams)
        batch.emplace_back(datagram.data(), datagram.size());
    AppendVoice(transmission, *client, batch);
    for (Network::Packet& packet : batch)
        packet.SetEndpoint(port, address);
    // Whatever of an earlier tick still waits for this client is older than this.
    if (m_udpManager && !m_stop.load())
        m_udpManager->SendInPlaceOf(batch);
    PendingAck pending;
    pending.key = delivery.key;
    pending.sequence = lastSequence;
    pending.snapshotId = static_cast<int32_t>(transmission.snapshotCounter);
    m_pendingAcks[delivery.key].push_back(pending);
}

void MultiplayerServer::AppendVoice(const Transmission& transmission, const ClientRecord& client,
                                    std::vector<Network::Packet>& batch) const
{
    for (const uint32_t slot : transmission.voiceSlots)
    {
        const size_t at = static_cast<size_t>(slot) * sizeof(StateSync::UserAudioSlot);
        if (at + sizeof(StateSync::UserAudioSlot) > transmission.audio.size())
            continue;
        const char* voice = transmission.audio.data() + at;
        // id and sender slot open every fragment; then the time, the byte count and the samples.
        std::vector<char> prefix(2 * sizeof(int32_t));
        const int32_t id = Network::kVoiceStateId;
        const int32_t sender = static_cast<int32_t>(slot);
        std::memcpy(prefix.data(), &id, sizeof(id));
        std::memcpy(prefix.data() + sizeof(id), &sender, sizeof(sender));
        constexpr int32_t kByteCount = static_cast<int32_t>(sizeof(StateSync::UserAudioSlot::samples));
        std::vector<char> body(sizeof(double) + sizeof(int32_t) + kByteCount);
        std::memcpy(body.data(), voice + offsetof(StateSync::UserAudioSlot, time), sizeof(double));
        std::memcpy(body.data() + sizeof(double), &kByteCount, sizeof(kByteCount));
        std::memcpy(body.data() + sizeof(double) + sizeof(int32_t), voice, kByteCount);

        // The sequence the client's next world-state message will carry.
        UDPPacketHeader header;
        header.sequence = client.nextSequence;
        header.ack = client.remoteSequence;
        header.ackBitfield = Network::MakeAckBitfield(client.remoteSequence, client.received);
        header.type = StateRecords;
        header.clientSlots = transmission.clientSlots;
        for (const Network::Datagram& datagram : Network::SplitRecord(header, prefix, body))
            batch.emplace_back(datagram.data(), datagram.size());
    }
}

void MultiplayerServer::SendImageMessage(uint32_t previousSlots)
{
    const std::string& name = m_worldState.m_supplementalImageName;
    const TQ::FileHandle& image = m_worldState.m_supplementalImage;
    const bool changed = name != m_lastImageName;
    const bool joined = m_clientSlots != previousSlots && m_clientSlots != 0;
    if ((changed || joined) && image.Valid() && !m_stop.load())
    {
        std::vector<char> message;
        try
        {
            message = Network::BuildSupplementalImageMessage(name, ImageBytes(image));
        }
        catch (const std::exception& error)
        {
            LogMessage(LogWarning, "S: The shared image cannot be sent: %s", error.what());
        }
        // Everybody when the image changed; otherwise only the newcomers.
        const uint32_t targets = changed ? m_clientSlots : m_clientSlots & ~previousSlots;
        for (uint32_t slot = 0; slot < m_tcpManagers.size() && !message.empty(); ++slot)
        {
            if ((targets & (1u << slot)) == 0 || !m_tcpManagers[slot])
                continue;
            for (size_t at = 0; at < message.size(); at += Network::kTCPChunkSize)
            {
                const size_t length = std::min(Network::kTCPChunkSize, message.size() - at);
                m_tcpManagers[slot]->SendPacket(Network::Packet(message.data() + at, length));
            }
        }
    }
    m_lastImageName = name;
}

void MultiplayerServer::TakeSnapshot(std::shared_ptr<const Snapshot> snapshot)
{
    m_snapshots.push_back(std::move(snapshot));
    while (m_snapshots.size() > kHistoryLength)
        m_snapshots.pop_front();
}
