#include "multiplayer/MultiplayerServer.h"

#include "multiplayer/ServerTransmission.h"
#include "multiplayer/SenderRows.h"
#include "network/Discovery.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/PeerSequences.h"
#include "network/TCPPacketManager.h"
#include "network/UDPPacketManager.h"
#include "online/Service.h"
#include "online/UrlRequest.h"
#include "online/backend/BackendService.h"
#include "platform/processes/ProcessControl.h"
#include "platform/username/UserName.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <json/json.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>

namespace
{
constexpr size_t kPresenterOffset = offsetof(StateSync::GlobalState, narrationMenuState) + 1;
constexpr size_t kInactiveUsersOffset = offsetof(StateSync::GlobalState, inactiveUsers);
constexpr size_t kSpinOffset = offsetof(StateSync::GlobalState, spinOn);
constexpr size_t kProjectTransformOffset = offsetof(StateSync::GlobalState, projectTransformation);
static_assert(kPresenterOffset == 7417 && kInactiveUsersOffset == 7371 && kSpinOffset == 8171);

// The dynamic slots of the session's projects and their shader settings.
constexpr int kOpenedProjectSlot = 0;
constexpr int kAttachedShaderUniformsSlot = 3;

uint64_t EndpointKey(uint32_t address, uint16_t port)
{
    return (static_cast<uint64_t>(port) << 32) | address;
}

std::string ServerDottedAddress(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
    return text;
}

TQ::FileHandle RecordFileOf(const char* bytes, size_t size)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    if (size > 0)
        file.Write(bytes, size);
    file.Seek(0);
    return file;
}

} // namespace

std::string MultiplayerServer::DescribePorts(const std::vector<uint16_t>& ports)
{
    // Runs of consecutive ports as "first-last", the rest one by one.
    std::string text;
    for (size_t i = 0; i < ports.size();)
    {
        size_t last = i;
        while (last + 1 < ports.size() && ports[last + 1] == ports[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(ports[i]);
        if (last > i)
            text += "-" + std::to_string(ports[last]);
        i = last + 1;
    }
    return text;
}

namespace
{
MultiplayerServer::TransportFactory DefaultTransports(const Network::NetworkEndpoints&)
{
    MultiplayerServer::TransportFactory factory;
    factory.createUDP = [](uint16_t port) -> std::shared_ptr<PacketManager> {
        auto udp = std::make_shared<UDPPacketManager>(port);
        udp->Start();
        return udp;
    };
    factory.createTCP = [](uint16_t port, std::function<bool(uint32_t)> filter) -> std::shared_ptr<PacketManager> {
        TCPPacketManagerOptions options;
        options.acceptFilter = std::move(filter);
        options.maxConnections = MultiplayerServer::kMaxTCPConnectionsPerSlot;
        auto tcp = std::make_shared<TCPPacketManager>(port, options);
        tcp->Reset();
        // A port another program holds is no slot's: its client's stream would reach that program.
        if (!tcp->Listen())
            return nullptr;
        return tcp;
    };
    factory.clearSendQueue = [](PacketManager& manager) {
        if (auto* tcp = dynamic_cast<TCPPacketManager*>(&manager))
            tcp->ClearSendQueue();
    };
    factory.closeConnection = [](PacketManager& manager, uint32_t address, uint16_t port) {
        if (auto* tcp = dynamic_cast<TCPPacketManager*>(&manager))
            tcp->CloseConnectionFrom(address, port);
    };
    return factory;
}
} // namespace

MultiplayerServer::MultiplayerServer() : m_transportFactory(DefaultTransports(m_endpoints))
{
    m_ignoredState.Initialise();
    TQ::Platform::ProcessControl::Get().EndFirstProcessByName(kBlockingProcess);
}

MultiplayerServer::~MultiplayerServer()
{
    Stop();
}

int64_t MultiplayerServer::Now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void MultiplayerServer::Run()
{
    TQ::Platform::ProcessControl::Get().EndFirstProcessByName(kBlockingProcess);
    Run(Platform::GetUserName());
}

void MultiplayerServer::Run(const std::string& name)
{
    if (m_tickThread)
        return;
    Open(name);
    m_stop.store(false);
    m_tickThread = std::make_shared<std::thread>(&MultiplayerServer::TickThread, this);
}

void MultiplayerServer::Open(const std::string& name)
{
    m_udpManager = m_transportFactory.createUDP(m_endpoints.serverUDPPort);
    m_unavailablePorts.clear();
    for (uint32_t slot = 0; slot < m_tcpManagers.size(); ++slot)
    {
        // A slot's port keeps only the connection of the client that holds the slot.
        std::atomic<uint32_t>* holder = &m_slotAddresses[slot];
        m_tcpManagers[slot] = m_transportFactory.createTCP(m_endpoints.ServerTCPPort(slot), [holder](uint32_t address) {
            const uint32_t expected = holder->load();
            return expected != 0 && expected == address;
        });
        if (!m_tcpManagers[slot])
            m_unavailablePorts.push_back(m_endpoints.ServerTCPPort(slot));
    }
    if (!m_unavailablePorts.empty())
        LogMessage(LogWarning, "S: The users' streams cannot be served: TCP %s %s %s in use by another program",
                   m_unavailablePorts.size() == 1 ? "port" : "ports", DescribePorts(m_unavailablePorts).c_str(),
                   m_unavailablePorts.size() == 1 ? "is" : "are");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = name;
    }
    LogMessage(LogInfo, "Starting server: %s", name.c_str());
    m_snapshotCounter = 0;
    m_worldState.Initialise();
    const char* audio = m_worldState.m_userAudio.GetPointerConst();
    m_lastVoice.assign(audio, audio + m_worldState.m_userAudio.GetSize());
    m_voiceTicksLeft.fill(0);
}

void MultiplayerServer::Stop()
{
    m_stop.store(true);
    if (m_tickThread)
    {
        // From the tick thread itself this throws the system's deadlock error.
        m_tickThread->join();
        m_tickThread.reset();
    }
    m_udpManager.reset();
    for (auto& manager : m_tcpManagers)
        manager.reset();
}

std::string MultiplayerServer::GetServerName()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

std::string MultiplayerServer::GetAccessCode()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accessCode;
}

void MultiplayerServer::SetAccessCode(const std::string& accessCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accessCode = accessCode;
}

std::vector<MultiplayerServer::ClientInfo>& MultiplayerServer::GetClientInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clientInfo.clear();
    for (const auto& [key, client] : m_clients)
    {
        ClientInfo info;
        info.ip = static_cast<uint32_t>(key & 0xFFFFFFFFu);
        info.port = static_cast<int32_t>((key >> 32) & 0xFFFF);
        info.loss = client.loss;
        info.name = client.name;
        m_clientInfo.push_back(info);
    }
    return m_clientInfo;
}

void MultiplayerServer::TickThread()
{
    while (!m_stop.load())
    {
        if (m_tickInterval > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_tickInterval));
        if (!m_stop.load())
            Tick(static_cast<double>(m_tickInterval) * 0.001);
    }
}

uint8_t MultiplayerServer::GetPresenter() const
{
    return static_cast<uint8_t>(m_worldState.GetGlobalBytes()[kPresenterOffset]);
}

void MultiplayerServer::Tick(double seconds)
{
    ReportStatus(seconds);
    const uint32_t previousSlots = m_clientSlots;
    m_challengesThisTick = 0;

    // A presenter who has left hands the room back.
    const uint8_t presenter = GetPresenter();
    if (presenter != 0 && (m_clientSlots & (1u << (presenter & 31))) == 0)
        std::memset(m_worldState.GetGlobalBytes() + kPresenterOffset - 1, 0, sizeof(uint16_t));

    DrainUDP();
    if (m_stop.load())
        return;
    DrainTCP();
    if (m_stop.load())
        return;
    TimeOutClients();
    ExpireHeldInput();
    Spin(seconds);

    std::shared_ptr<const Snapshot> sent = TransmitToClients();
    SendImageMessage(previousSlots);

    if (m_clientSlots != previousSlots)
    {
        // Whatever is still queued for a slot that has been given up would reach the
        // next holder of the slot in the middle of a message.
        for (uint32_t slot = 0; slot < m_tcpManagers.size(); ++slot)
        {
            const uint32_t bit = 1u << slot;
            if ((previousSlots & bit) != 0 && (m_clientSlots & bit) == 0 && m_tcpManagers[slot] &&
                m_transportFactory.clearSendQueue)
                m_transportFactory.clearSendQueue(*m_tcpManagers[slot]);
        }
        if (m_clientSlots == 0)
            ResetSessionState();
    }

    ++m_snapshotCounter;
    TakeSnapshot(std::move(sent));
    KeepPendingAcksWithinBounds();
    UpdateHoldings();
}

void MultiplayerServer::KeepPendingAcksWithinBounds()
{
    // Each client's newest kHistoryLength messages wait: older ones could not serve
    // as a base any more. Those of clients that left never will be acknowledged.
    std::erase_if(m_pendingAcks, [this](const auto& entry) { return !m_clients.contains(entry.first); });
    for (auto& [key, pending] : m_pendingAcks)
        while (pending.size() > kHistoryLength)
            pending.pop_front();
}

void MultiplayerServer::UpdateHoldings()
{
    Holdings holdings;
    holdings.clients = m_clients.size();
    for (const auto& [key, joiner] : m_fragmentGroups)
    {
        holdings.fragmentGroups += joiner.GetHeldGroups();
        holdings.fragmentBytes += joiner.GetHeldBytes();
    }
    holdings.tcpStreams = m_tcpStreams.size();
    for (const auto& [key, stream] : m_tcpStreams)
        holdings.tcpPendingBytes += stream.collector.GetPending();
    for (const auto& [key, pending] : m_pendingAcks)
        holdings.pendingAcks += pending.size();
    holdings.snapshots = m_snapshots.size();
    if (m_udpManager)
        holdings.udp = m_udpManager->GetQueueSizes();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdings = holdings;
}

MultiplayerServer::Holdings MultiplayerServer::GetHoldings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_holdings;
}

void MultiplayerServer::ReportStatus(double seconds)
{
    if (!m_updateSecretary.load())
        return;
    m_statusTimer += seconds;
    if (m_statusTimer <= kStatusSeconds)
        return;
    Json::Value status(Json::objectValue);
    status["User count"] = static_cast<Json::UInt>(m_clients.size());
    status["Processor hash"] = StateProcessorRegister::GetProcessorHash();
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodPost);
    request.SetUrl(Backend::ServerAppUrl({"acceptServerStatus"}));
    request.SetData(Backend::CompactJson(status));
    // The answer does not matter: the next report follows in ten seconds.
    WebUtils::Service::GetInstance().AddRequest(request);
    m_statusTimer = 0.0;
}

void MultiplayerServer::DrainUDP()
{
    if (!m_udpManager)
        return;
    // Only what waits now: a flood arriving meanwhile waits for the next tick.
    const int count = m_udpManager->GetPacketCount();
    for (int i = 0; i < count; ++i)
    {
        if (m_stop.load())
            return;
        Network::Packet packet = m_udpManager->PopPacket();
        if (!packet.GetData())
            break;
        try
        {
            ProcessUDPPacket(packet);
        }
        catch (const std::exception& error)
        {
            // A malformed datagram ends only itself; records applied before stay.
            m_droppedDatagrams.Count(Now(), packet.GetAddress(), packet.GetPort(), std::string(), error.what());
        }
    }
    m_droppedDatagrams.Report(Now());
}

void MultiplayerServer::DrainTCP()
{
    for (uint32_t slot = 0; slot < m_tcpManagers.size(); ++slot)
    {
        PacketManager* manager = m_tcpManagers[slot].get();
        if (!manager)
            continue;
        const int count = manager->GetPacketCount();
        for (int i = 0; i < count; ++i)
        {
            if (m_stop.load())
                return;
            Network::Packet packet = manager->PopPacket();
            if (!packet.GetData())
                break;
            ProcessTCPPacket(packet, slot);
        }
    }
}

MultiplayerServer::ClientRecord* MultiplayerServer::FindClient(uint64_t key)
{
    const auto found = m_clients.find(key);
    return found == m_clients.end() ? nullptr : &found->second;
}

uint32_t MultiplayerServer::SlotsHeldBy(uint32_t address) const
{
    uint32_t held = 0;
    for (const auto& [key, client] : m_clients)
        held += static_cast<uint32_t>(key & 0xFFFFFFFFu) == address ? 1 : 0;
    return held;
}

uint32_t MultiplayerServer::SlotsTakenFor(uint32_t address) const
{
    return SlotsHeldBy(address) >= m_slotsPerAddress ? Network::kJoinableSlots : m_clientSlots;
}

MultiplayerServer::ClientRecord* MultiplayerServer::AddClient(uint64_t key, uint32_t address, uint16_t port)
{
    const bool addressFull = SlotsHeldBy(address) >= m_slotsPerAddress;
    uint32_t slot = 1;
    while (slot < StateSync::kUserSlots && (m_clientSlots & (1u << slot)) != 0)
        ++slot;
    if (slot >= StateSync::kUserSlots || addressFull)
    {
        // Once a second at most: a crowd at the door must not flood the log.
        const int64_t now = Now();
        if (now != m_slotsFullLogged)
        {
            m_slotsFullLogged = now;
            if (addressFull)
                LogMessage(LogWarning, "S: Could not connect client, its address holds %u slots already: IP: %s Port: %d",
                           m_slotsPerAddress, ServerDottedAddress(address).c_str(), port);
            else
                LogMessage(LogWarning, "S: Could not connect client, all slots full: IP: %s Port: %d",
                           ServerDottedAddress(address).c_str(), port);
            ZVLOG_LOCATION();
        }
        return nullptr;
    }
    ClientRecord* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clientSlots |= 1u << slot;
        client = &m_clients[key];
        *client = ClientRecord();
        client->slot = static_cast<uint8_t>(slot);
    }
    m_slotAddresses[slot].store(address);
    LogMessage(LogInfo, "S: Connected client: IP: %s Port: %d Slot: %u", ServerDottedAddress(address).c_str(), port,
               slot);
    LogMessage(LogGraphics, "Bit field: %u", m_clientSlots);
    return client;
}

void MultiplayerServer::Reply(const std::vector<char>& datagram, uint32_t address, uint16_t port)
{
    if (!m_udpManager || m_stop.load())
        return;
    Network::Packet packet(datagram.data(), datagram.size());
    packet.SetEndpoint(port, address);
    m_udpManager->SendPacket(packet);
}

void MultiplayerServer::ProcessUDPPacket(Network::Packet packet)
{
    const char* data = packet.GetData();
    const size_t size = packet.GetLength();
    if (!Network::HasPacketTag(data, size))
        return;
    const UDPPacketHeader header = Network::ReadPacketHeader(data, size);

    if (header.type == DiscoveryRequest)
    {
        AnswerDiscovery(packet);
        return;
    }

    const uint64_t key = EndpointKey(packet.GetAddress(), packet.GetPort());
    ClientRecord* client = FindClient(key);
    if (header.type == JoinRequest)
    {
        TakeJoinRequest(packet, client);
        return;
    }
    // An address that has not joined gets nothing and leaves nothing behind.
    if (!client)
        return;

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client->lastHeard = Now();
        client->loss = (3200 - 100 * std::popcount(header.ackBitfield)) / 32;
        if (header.sequence > client->remoteSequence)
            client->remoteSequence = header.sequence;
        client->received.push_back(header.sequence);
        while (client->received.size() > kHistoryLength)
            client->received.pop_front();
    }
    TakeAcknowledgements(*client, key, header.ack, header.ackBitfield, header.type != KeepAlive);

    if (header.type == KeepAlive)
    {
        UDPPacketHeader answer;
        answer.sequence = client->nextSequence++;
        answer.ack = client->remoteSequence;
        answer.ackBitfield = Network::MakeAckBitfield(client->remoteSequence, client->received);
        answer.type = KeepAlive;
        answer.clientSlots = m_clientSlots;
        Reply(Network::BuildHeaderOnlyPacket(answer), packet.GetAddress(), packet.GetPort());
        return;
    }
    if (header.type != StateRecords)
        return;

    const uint8_t presenter = GetPresenter();
    const bool ignoreGlobalStates = presenter != 0 && presenter != client->slot;
    if (header.groupSize < 2)
    {
        TQ::FileHandle records = Network::OpenPacketPayload(data, size);
        ApplyRecords(records, client->slot, ignoreGlobalStates);
        return;
    }
    const auto joiner =
        m_fragmentGroups.try_emplace(key, Network::RecordJoiner::Form::FromClient).first;
    std::optional<std::vector<char>> record;
    try
    {
        record = joiner->second.Add(data, size, Now());
    }
    catch (...)
    {
        KeepFragmentsWithinBounds();
        throw;
    }
    KeepFragmentsWithinBounds();
    if (record)
    {
        TQ::FileHandle file = RecordFileOf(record->data(), record->size());
        ApplyRecord(file, client->slot, ignoreGlobalStates);
    }
}

void MultiplayerServer::KeepFragmentsWithinBounds()
{
    size_t held = 0;
    for (const auto& [key, joiner] : m_fragmentGroups)
        held += joiner.GetHeldBytes();
    // The client that holds the most gives up its oldest group first.
    while (held > kMaxFragmentBytes)
    {
        auto largest = m_fragmentGroups.end();
        for (auto it = m_fragmentGroups.begin(); it != m_fragmentGroups.end(); ++it)
            if (largest == m_fragmentGroups.end() || it->second.GetHeldBytes() > largest->second.GetHeldBytes())
                largest = it;
        const size_t freed = largest == m_fragmentGroups.end() ? 0 : largest->second.DropOldest();
        if (freed == 0)
            break;
        held -= freed;
    }
}

void MultiplayerServer::AnswerDiscovery(const Network::Packet& packet)
{
    // The reply is longer than the request: a budget keeps the server from being
    // a useful amplifier toward a forged source address.
    const int64_t now = Now();
    if (now != m_discoverySecond)
    {
        m_discoverySecond = now;
        m_discoveryReplies = 0;
    }
    if (m_discoveryReplies >= kMaxDiscoveryRepliesPerSecond)
        return;
    ++m_discoveryReplies;
    std::string name;
    std::string accessCode;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        name = m_name;
        accessCode = m_accessCode;
    }
    Reply(Network::BuildDiscoveryReply(name, accessCode), packet.GetAddress(), packet.GetPort());
}

void MultiplayerServer::TakeJoinRequest(const Network::Packet& packet, const ClientRecord* client)
{
    const uint32_t address = packet.GetAddress();
    const uint16_t port = packet.GetPort();
    // A request shorter than the challenge gets none: the answer is never the larger.
    const std::optional<Network::JoinCookie> cookie = Network::ReadJoinCookie(packet.GetData(), packet.GetLength());
    if (!cookie)
        return;
    const int64_t now = Now();
    if (m_joinCookies.Check(*cookie, address, port, now))
    {
        if (client)
            return;
        if (ClientRecord* admitted = AddClient(EndpointKey(address, port), address, port))
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            admitted->lastHeard = now;
        }
        return;
    }
    if (m_challengesThisTick >= kMaxChallengesPerTick)
        return;
    ++m_challengesThisTick;
    Reply(Network::BuildJoinChallenge(m_joinCookies.Make(address, port, now), SlotsTakenFor(address)), address, port);
}

void MultiplayerServer::TakeAcknowledgements(ClientRecord& client, uint64_t key, uint32_t ack, uint32_t ackBitfield,
                                             bool advanceSnapshot)
{
    const auto found = m_pendingAcks.find(key);
    if (found == m_pendingAcks.end())
        return;
    std::erase_if(found->second, [&](const PendingAck& pending) {
        // ack itself, or ack - d - 1 for a set bit d.
        const uint32_t distance = ack - pending.sequence;
        const bool acknowledged = distance == 0 || (distance <= 32 && (ackBitfield & (1u << (distance - 1))) != 0);
        if (!acknowledged)
            return false;
        // The newest snapshot acknowledged is the base: acknowledgements of older
        // ones may come later or in the same datagram.
        if (advanceSnapshot &&
            (client.ackedSnapshot == 0 || static_cast<int32_t>(static_cast<uint32_t>(pending.snapshotId) -
                                                               static_cast<uint32_t>(client.ackedSnapshot)) > 0))
            client.ackedSnapshot = pending.snapshotId;
        return true;
    });
}

void MultiplayerServer::ApplyRecords(TQ::FileHandle& records, uint32_t slot, bool ignoreGlobalStates)
{
    while (records.GetRemaining() > 0)
    {
        if (!ApplyRecord(records, slot, ignoreGlobalStates))
            return;
    }
}

bool MultiplayerServer::ApplyRecord(TQ::FileHandle& record, uint32_t slot, bool ignoreGlobalStates)
{
    const size_t start = record.Tell();
    uint32_t id = 0;
    TQSerialisation::ReadUInt(record, id);
    const IStateProcessor* processor = StateProcessorRegister::FindProcessor(id);
    bool ignored = processor && ignoreGlobalStates && processor->IsGlobalState();
    // A client speaks only for its own user (and for the narrator, slot 0): a record
    // naming another user's slot is read and left out.
    const MultiplayerSenders::Row* row = MultiplayerSenders::Find(id);
    if (processor && row && row->hasSlot)
    {
        int32_t recordSlot = 0;
        TQSerialisation::ReadInt(record, recordSlot);
        ignored = ignored || (recordSlot != 0 && recordSlot != static_cast<int32_t>(slot));
    }
    record.Seek(start);
    return StateProcessorRegister::TryProcessState(ignored ? &m_ignoredState : &m_worldState, record, false);
}

void MultiplayerServer::ProcessTCPPacket(Network::Packet packet, uint32_t slot)
{
    if (slot >= StateSync::kUserSlots)
        return;
    // A piece from a connection of another peer than the slot's holder is no one's.
    const uint32_t holder = m_slotAddresses[slot].load();
    if (packet.GetAddress() != 0 && packet.GetAddress() != holder)
        return;
    const StreamKey key{slot, packet.GetAddress(), packet.GetPort()};
    if (m_closedStreams.contains(key))
        return;
    const uint8_t presenter = GetPresenter();
    const bool ignoreGlobalStates = presenter != 0 && presenter != slot;
    TCPStream& stream = m_tcpStreams[key];
    const int64_t now = Now();
    stream.lastPiece = now;
    try
    {
        stream.collector.Add(packet.GetData(), packet.GetLength(), [&](const char* bytes, size_t size) {
            try
            {
                TQ::FileHandle record = RecordFileOf(bytes, size);
                ApplyRecord(record, slot, ignoreGlobalStates);
            }
            catch (const std::exception& error)
            {
                LogMessage(LogWarning, "S: A TCP message of slot %u could not be applied: %s", slot, error.what());
            }
        });
    }
    catch (const std::exception& error)
    {
        // A length no message of the protocol has: nothing after it can be framed.
        CloseStream(key, error.what());
        return;
    }
    if (stream.collector.GetPending() == 0)
    {
        stream.messageStarted = 0;
    }
    else if (stream.messageStarted == 0)
    {
        stream.messageStarted = now;
        stream.messageOrder = ++m_messageOrder;
    }
    KeepStreamsWithinBounds();
}

void MultiplayerServer::CloseStream(StreamKey key, const char* why)
{
    const auto [slot, address, port] = key;
    LogMessage(LogWarning, "S: The TCP connection %s:%d of slot %u is closed: %s",
               ServerDottedAddress(address).c_str(), port, slot, why);
    m_tcpStreams.erase(key);
    m_closedStreams[key] = Now();
    if (slot < m_tcpManagers.size() && m_tcpManagers[slot] && m_transportFactory.closeConnection)
        m_transportFactory.closeConnection(*m_tcpManagers[slot], address, port);
}

void MultiplayerServer::KeepStreamsWithinBounds()
{
    size_t pending = 0;
    for (const auto& [key, stream] : m_tcpStreams)
        pending += stream.collector.GetPending();
    // The message that has been incomplete longest goes first.
    while (pending > kMaxTCPPendingBytes)
    {
        auto oldest = m_tcpStreams.end();
        for (auto it = m_tcpStreams.begin(); it != m_tcpStreams.end(); ++it)
            if (it->second.collector.GetPending() > 0 &&
                (oldest == m_tcpStreams.end() || it->second.messageOrder < oldest->second.messageOrder))
                oldest = it;
        if (oldest == m_tcpStreams.end())
            break;
        pending -= oldest->second.collector.GetPending();
        CloseStream(oldest->first, "the server holds too many incomplete messages");
    }
}

void MultiplayerServer::ExpireHeldInput()
{
    const int64_t now = Now();
    for (auto& [key, joiner] : m_fragmentGroups)
        joiner.DropOlderThan(now - kFragmentSeconds);
    std::erase_if(m_fragmentGroups, [](const auto& entry) { return entry.second.GetHeldGroups() == 0; });

    std::vector<StreamKey> stalled;
    for (auto it = m_tcpStreams.begin(); it != m_tcpStreams.end();)
    {
        const TCPStream& stream = it->second;
        const bool quiet = now - stream.lastPiece > kTCPStallSeconds;
        if (quiet && stream.messageStarted != 0)
            stalled.push_back(it->first);
        // A quiet connection between messages needs no collector; a new piece makes one.
        it = quiet && stream.messageStarted == 0 ? m_tcpStreams.erase(it) : std::next(it);
    }
    for (const StreamKey& key : stalled)
        CloseStream(key, "its message made no progress");
    // A closed connection's last pieces have long been taken after a minute.
    std::erase_if(m_closedStreams, [now](const auto& entry) { return now - entry.second > 60; });
}

void MultiplayerServer::TimeOutClients()
{
    const int64_t now = Now();
    std::vector<uint64_t> lost;
    char* inactive = m_worldState.GetGlobalBytes() + kInactiveUsersOffset;
    for (const auto& [key, client] : m_clients)
    {
        inactive[client.slot & 31] = now - client.lastHeard > kInactiveSeconds ? 1 : 0;
        if (now - client.lastHeard > kDropSeconds)
            lost.push_back(key);
    }
    for (const uint64_t key : lost)
    {
        const ClientRecord& client = m_clients.at(key);
        const uint32_t slot = client.slot;
        LogMessage(LogInfo, "S: Lost connection with client: IP: %s Port: %d Slot: %u",
                   ServerDottedAddress(static_cast<uint32_t>(key & 0xFFFFFFFFu)).c_str(),
                   static_cast<int>((key >> 32) & 0xFFFF), slot);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_clientSlots &= ~(1u << slot);
            m_clients.erase(key);
        }
        m_slotAddresses[slot].store(0);
        m_fragmentGroups.erase(key);
        std::erase_if(m_tcpStreams, [slot](const auto& entry) { return std::get<0>(entry.first) == slot; });
        LogMessage(LogGraphics, "Bit field: %u", m_clientSlots);
    }
}

void MultiplayerServer::Spin(double seconds)
{
    if (m_worldState.GetGlobalBytes()[kSpinOffset] == 0)
        return;
    char* bytes = m_worldState.GetGlobalBytes() + kProjectTransformOffset;
    glm::mat4 placement;
    std::memcpy(glm::value_ptr(placement), bytes, sizeof(placement));
    glm::mat4 translation(1.0f);
    translation[3] = glm::vec4(glm::vec3(placement[3]), 1.0f);
    glm::mat4 rotation = placement;
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, placement[3].w);
    const glm::mat4 turn =
        glm::rotate(glm::mat4(1.0f), static_cast<float>(-0.5 * seconds), glm::vec3(0.0f, 0.0f, 1.0f));
    placement = translation * turn * rotation;
    std::memcpy(bytes, glm::value_ptr(placement), sizeof(placement));
}

void MultiplayerServer::ResetSessionState()
{
    StateSync::DynamicStateBlock& block = m_worldState.m_dynamicState;
    for (int slot = kOpenedProjectSlot; slot <= kAttachedShaderUniformsSlot; ++slot)
        block.SetEntry(slot, std::string());
    char* record = m_worldState.GetGlobalBytes();
    const int32_t none[4] = {-1, -1, -1, -1};
    for (const size_t offset :
         {offsetof(StateSync::GlobalState, shaderVariant), offsetof(StateSync::GlobalState, colorPalette),
          offsetof(StateSync::GlobalState, attachedShaderVariant),
          offsetof(StateSync::GlobalState, attachedColorPalette)})
        std::memcpy(record + offset, none, sizeof(int32_t));
    std::memcpy(record + offsetof(StateSync::GlobalState, colorMatrix), none, sizeof(none));
    std::memcpy(record + offsetof(StateSync::GlobalState, attachedColorMatrix), none, sizeof(none));
    m_worldState.m_supplementalImageName.clear();
    m_worldState.m_supplementalImage = TQ::FileHandle();
}
