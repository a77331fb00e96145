#include "multiplayer/MultiplayerClient.h"

#include "configsettings/ConfigManager.h"
#include "network/Discovery.h"
#include "network/JoinHandshake.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/TCPPacketManager.h"
#include "network/UDPPacketManager.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "utilities/PrintableText.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <cstring>
#include <exception>
#include <optional>

namespace
{
// The ids whose first record is not re-applied over the server's state: poses,
// voice, media clocks and lists another user may have changed meanwhile.
bool IsKeptFromReapply(uint32_t id)
{
    switch (id)
    {
    case 204:
    case 205:
    case 262:
    case 400:
    case 502:
    case 503:
    case 505:
    case 506:
    case 508:
    case 509:
    case 524:
    case 526:
        return true;
    default:
        return id >= 244 && id <= 250;
    }
}

constexpr size_t kGroupSizeOffset = Network::kPacketHeaderSize - sizeof(uint16_t);
constexpr size_t kRetriesOffset = sizeof(Network::kPacketTag) + offsetof(UDPPacketHeader, retries);

std::string DottedAddress(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
    return text;
}

MultiplayerClient::TransportFactory DefaultTransports()
{
    MultiplayerClient::TransportFactory factory;
    factory.createUDP = [](uint16_t localPort) -> std::shared_ptr<PacketManager> {
        auto udp = std::make_shared<UDPPacketManager>(localPort);
        udp->Start();
        return udp;
    };
    factory.createTCP = [](const Network::NetworkEndpoints& endpoints) -> std::shared_ptr<PacketManager> {
        auto tcp = std::make_shared<TCPPacketManager>(endpoints.clientTCPFirstPort, endpoints.clientTCPLastPort);
        tcp->Reset();
        return tcp;
    };
    factory.connectTCP = [](PacketManager& tcp, uint32_t address, uint16_t port) {
        auto* connecting = dynamic_cast<TCPPacketManager*>(&tcp);
        return connecting && connecting->Connect(address, port);
    };
    return factory;
}
} // namespace

MultiplayerClient::MultiplayerClient(StateSync::WorldState* worldState)
    : m_worldState(worldState), m_packetBuffer(Network::kMaxPacketSize), m_transportFactory(DefaultTransports())
{
}

MultiplayerClient::~MultiplayerClient() = default;

int64_t MultiplayerClient::Now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void MultiplayerClient::Init()
{
    if (m_udpTransport)
        return;
    const int localPort = ConfigManager::GetIntVariable("localUDP");
    m_udpTransport = m_transportFactory.createUDP(static_cast<uint16_t>(std::clamp(localPort, 0, 65535)));
    m_outgoingQueue.clear();
    m_awaitingAck.clear();
    m_tcpTransport = m_transportFactory.createTCP ? m_transportFactory.createTCP(m_endpoints) : nullptr;
    m_sequences.Reset();
    ResetReceiving();
    m_pendingPacket = {};
    m_state = Initialised;
    m_userId = -1;
    m_time = 0.0;
    m_discoveryUntil = -1.0;
    if (m_worldState)
        m_worldState->Initialise();
}

void MultiplayerClient::Deinit()
{
    m_udpTransport.reset();
    m_tcpTransport.reset();
}

void MultiplayerClient::Connect(const ServerInfo& info, const std::string& accessCode)
{
    m_areMenusDirty = {true, true};
    m_isMuted = true;
    // The code is the server's own: the client is the only one to compare it.
    if (!info.accessCode.empty() && info.accessCode != accessCode)
    {
        LogMessage(LogInfo, "%lu\n", static_cast<unsigned long>(info.address));
        return;
    }
    m_server = info;
    m_state = Connected;
    m_lastReceiveTime = Now();
    m_sequences.Reset();
    // The server gives a slot only to a client that answers its challenge.
    m_joined = false;
    m_joinRequested = false;
    m_challenged = false;
    m_roomFull = false;
    m_joinFailure = JoinFailure::None;
    m_joinFailureUntaken = false;
    // Snapshot ids are the server's own: another server's states are no base for deltas.
    ResetReceiving();
    LogMessage(LogInfo, "%lu\n", static_cast<unsigned long>(info.address));
}

void MultiplayerClient::Disconnect()
{
    m_server = ServerInfo();
    m_state = Idle;
    m_joined = false;
    m_userId = -1;
    if (m_udpTransport)
        m_udpTransport->Close();
    if (m_tcpTransport)
        m_tcpTransport->Close();
    m_areMenusDirty = {true, true};
    m_isMuted = false;
}

void MultiplayerClient::DiscoverLocalServers()
{
    m_localServers.clear();
    if (!m_udpTransport)
    {
        LogMessage(LogWarning, "C: No transport to look for servers with; Init has not run");
        return;
    }
    Network::Datagram request = Network::BuildHeaderOnlyPacket(NewUDPPacketHeader(DiscoveryRequest));
    m_discoveryUntil = m_time + kDiscoveryReplySeconds;
    for (const uint16_t port : CandidateServerPorts())
    {
        Network::Packet packet(request.data(), request.size());
        packet.SetEndpoint(port, m_endpoints.discoveryAddress);
        packet.SetBroadcast(true);
        m_udpTransport->SendPacket(packet);
    }
}

std::vector<uint16_t> MultiplayerClient::CandidateServerPorts() const
{
    std::vector<uint16_t> ports{m_endpoints.serverUDPPort};
    if (m_endpoints.fallbackServerUDPPort != 0 && m_endpoints.fallbackServerUDPPort != m_endpoints.serverUDPPort)
        ports.push_back(m_endpoints.fallbackServerUDPPort);
    return ports;
}

uint16_t MultiplayerClient::ServerUDPPort() const
{
    return m_server.port != 0 ? m_server.port : m_endpoints.serverUDPPort;
}

bool MultiplayerClient::IsFromServer(const Network::Packet& packet) const
{
    return packet.GetAddress() == m_server.address && packet.GetPort() == ServerUDPPort();
}

bool MultiplayerClient::TakeJoinFailure(JoinFailure& why, ServerInfo& room)
{
    if (!m_joinFailureUntaken)
        return false;
    m_joinFailureUntaken = false;
    why = m_joinFailure;
    room = m_lostServer;
    return true;
}

std::string MultiplayerClient::DescribeJoinFailure(JoinFailure why, const ServerInfo& room)
{
    const std::string name = "\"" + PrintableText(room.name) + "\"";
    switch (why)
    {
    case JoinFailure::NoAnswer:
        return "The room " + name + " at " + DottedAddress(room.address) +
               " did not answer: the engine did not join it.";
    case JoinFailure::Full:
        return "The room " + name + " is full: the engine did not join it.";
    case JoinFailure::NotAdmitted:
        return "The room " + name + " answered but did not let the engine in.";
    case JoinFailure::None:
        break;
    }
    return std::string();
}

bool MultiplayerClient::TakeLostConnection(ServerInfo& lost)
{
    if (!m_connectionLost)
        return false;
    m_connectionLost = false;
    lost = m_lostServer;
    return true;
}

std::vector<ServerInfo> MultiplayerClient::GetLocalServerList() const
{
    std::vector<ServerInfo> servers;
    servers.reserve(m_localServers.size());
    for (const auto& [address, server] : m_localServers)
        servers.push_back(server);
    return servers;
}

void MultiplayerClient::Record(TQ::FileHandle file)
{
    m_state = Recording;
    m_recordingFile = std::move(file);
    m_userId = 0;
    m_recordedProjects.clear();
}

UDPPacketHeader MultiplayerClient::NewUDPPacketHeader(PacketType type)
{
    return m_sequences.NewHeader(type);
}

Network::Packet MultiplayerClient::Addressed(Network::Packet packet) const
{
    packet.SetEndpoint(ServerUDPPort(), m_server.address);
    return packet;
}

void MultiplayerClient::PushUpdatePacket(Network::Packet& packet)
{
    packet = Addressed(packet);
    m_outgoingQueue.push_back(packet);
}

void MultiplayerClient::PushUpdatePacket(const TQ::FileHandle& handle)
{
    m_outgoingQueue.push_back(Addressed(Network::Packet(m_packetBuffer.data(), handle.Tell())));
}

void MultiplayerClient::OpenPendingPacket()
{
    m_pendingHeader = NewUDPPacketHeader(StateRecords);
    m_pendingPacket = ConstructPacketBody(m_packetBuffer, m_pendingHeader);
}

void MultiplayerClient::CheckUpdatePacketSize(size_t n)
{
    if (m_pendingPacket.Valid())
    {
        if (m_pendingPacket.Tell() + n <= Network::kMaxPacketSize)
            return;
        PushUpdatePacket(m_pendingPacket);
    }
    OpenPendingPacket();
}

void MultiplayerClient::DropPendingPacket(const char* why)
{
    LogMessage(LogError, "C: A datagram could not be built and is dropped: %s", why);
    ZVLOG_LOCATION();
    m_pendingPacket = {};
}

void MultiplayerClient::AppendToRecording(const char* bytes, size_t size)
{
    TQSerialisation::WriteDouble(m_recordingFile, m_time);
    TQSerialisation::WriteInt(m_recordingFile, static_cast<int32_t>(size));
    if (size > 0 && !m_recordingFile.Write(bytes, size))
        throw std::runtime_error("IO Error. Failed on Write of a recorded record");
}

void MultiplayerClient::WritePendingPacketFragments(TQ::FileHandle& record, bool rawRecord)
{
    const size_t start = rawRecord ? 0 : Network::kPacketHeaderSize;
    const size_t size = record.GetSize();
    if (size < start + sizeof(int32_t))
    {
        LogMessage(LogError, "C: A record of %zu bytes holds no state id and is not sent", size);
        return;
    }
    std::vector<char> bytes(size - start);
    record.Seek(start);
    if (!record.Read(bytes.data(), bytes.size()))
        throw std::runtime_error("IO Error. Failed on Read of a record to send");

    if (m_state == Recording)
    {
        // A recording keeps the record whole; it is never fragmented.
        AppendToRecording(bytes.data(), bytes.size());
        return;
    }

    if (!m_pendingPacket.Valid())
        OpenPendingPacket();
    UDPPacketHeader header = m_pendingHeader;
    const char* id = bytes.data();
    const char* rest = bytes.data() + sizeof(int32_t);
    size_t remaining = bytes.size() - sizeof(int32_t);

    std::vector<Network::Packet> kept;
    m_pendingPacket.Write(id, sizeof(int32_t));
    while (remaining > Network::kMaxPacketSize - m_pendingPacket.Tell())
    {
        const size_t piece = Network::kMaxPacketSize - m_pendingPacket.Tell();
        m_pendingPacket.Write(rest, piece);
        rest += piece;
        remaining -= piece;
        kept.emplace_back(m_packetBuffer.data(), Network::kMaxPacketSize);
        // Every fragment repeats the first one's sequence.
        header.groupID = static_cast<uint16_t>(header.groupID + 1);
        m_pendingPacket = ConstructPacketBody(m_packetBuffer, header);
        m_pendingPacket.Write(id, sizeof(int32_t));
    }
    if (remaining > 0)
        m_pendingPacket.Write(rest, remaining);
    kept.emplace_back(m_packetBuffer.data(), m_pendingPacket.Tell());

    if (kept.size() > 1)
    {
        const uint16_t count = static_cast<uint16_t>(kept.size());
        for (Network::Packet& fragment : kept)
        {
            std::vector<char> copy(fragment.GetData(), fragment.GetData() + fragment.GetLength());
            std::memcpy(copy.data() + kGroupSizeOffset, &count, sizeof(count));
            fragment = Network::Packet(copy.data(), copy.size());
        }
    }
    for (const Network::Packet& fragment : kept)
        m_outgoingQueue.push_back(Addressed(fragment));
    OpenPendingPacket();
}

void MultiplayerClient::ShareIdentity()
{
    UpdateUserName(ConfigManager::GetStringVariable("avatarName"));
    UpdateUserAffiliation(ConfigManager::GetStringVariable("avatarAffiliation"));
    UpdateUserColor(ConfigManager::GetIntVariable("avatarColorARGB"));
    UpdateIsMuted();
    UpdateUserAvatarInfo(ConfigManager::GetStringVariable("avatarGlbURL"),
                         static_cast<uint8_t>(ConfigManager::GetIntVariable("avatarGlbVersion")));
}

void MultiplayerClient::Update(float frameSeconds)
{
    m_time += frameSeconds;
    if (m_state == Idle)
        return;
    if (m_state == Connected)
        ShareIdentity();

    m_isFirstDatagramOfFrame = true;
    if (m_udpTransport)
    {
        for (int count = m_udpTransport->GetPacketCount(); count > 0; --count)
        {
            const Network::Packet packet = m_udpTransport->PopPacket();
            // A datagram that cannot be read ends there; the next one is taken in.
            try
            {
                ProcessUDPPacket(packet);
            }
            catch (const std::exception& error)
            {
                m_droppedDatagrams.Count(Now(), packet.GetAddress(), packet.GetPort(),
                                         IsFromServer(packet) ? "the room's server" : "not the room's server",
                                         error.what());
            }
            m_isFirstDatagramOfFrame = false;
        }
        m_droppedDatagrams.Report(Now());
    }
    if (m_tcpTransport)
    {
        for (int count = m_tcpTransport->GetPacketCount(); count > 0; --count)
            ProcessTCPPacket(m_tcpTransport->PopPacket());
    }
    // World-state fragments of snapshots older than the one installed never complete anything.
    if (m_currentSnapshotId > 0)
        m_worldStateFragments.Applied(m_currentSnapshotId - 1);

    try
    {
        switch (m_state)
        {
        case Initialised:
            m_outgoingQueue.clear();
            m_awaitingAck.clear();
            break;
        case Connected:
        case Paused:
            if (Now() - m_lastReceiveTime <= kSilenceSeconds)
            {
                if (m_joined)
                    SendToServer();
                else
                    AskToJoin();
            }
            else
            {
                const ServerInfo lost = m_server;
                const bool admitted = m_joined;
                const JoinFailure failure = !m_challenged ? JoinFailure::NoAnswer
                                            : m_roomFull  ? JoinFailure::Full
                                                          : JoinFailure::NotAdmitted;
                Disconnect();
                Deinit();
                m_lostServer = lost;
                if (admitted)
                {
                    m_connectionLost = true;
                    LogMessage(LogInfo, "C: Lost connection with %s (%s)", PrintableText(lost.name).c_str(),
                               DottedAddress(lost.address).c_str());
                }
                else
                {
                    // Never in the room: it did not close, the join did not happen.
                    m_joinFailure = failure;
                    m_joinFailureUntaken = true;
                    LogMessage(LogInfo, "C: The room %s (%s) %s", PrintableText(lost.name).c_str(),
                               DottedAddress(lost.address).c_str(),
                               failure == JoinFailure::NoAnswer ? "did not answer"
                               : failure == JoinFailure::Full   ? "is full"
                                                                : "did not admit the client");
                }
            }
            break;
        case Recording:
            if (m_pendingPacket.Valid())
            {
                PushUpdatePacket(m_pendingPacket);
                OpenPendingPacket();
            }
            RecordQueue();
            break;
        case Idle:
            break;
        }
        RequeueOrForget();
        while (m_stateHistory.size() > kHistoryLength)
            m_stateHistory.pop_front();
        if (m_state == Paused)
            m_awaitingAck.clear();
        else
            ReapplyUnacknowledged();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "C: The frame's datagrams could not be handled: %s", error.what());
        ZVLOG_LOCATION();
    }
}

void MultiplayerClient::SendToServer()
{
    if (m_pendingPacket.Valid())
    {
        PushUpdatePacket(m_pendingPacket);
        OpenPendingPacket();
    }
    if (m_outgoingQueue.empty())
    {
        Network::Datagram keepAlive = Network::BuildHeaderOnlyPacket(NewUDPPacketHeader(KeepAlive));
        if (m_udpTransport)
            m_udpTransport->SendPacket(Addressed(Network::Packet(keepAlive.data(), keepAlive.size())));
        return;
    }
    while (!m_outgoingQueue.empty())
    {
        Network::Packet packet = m_outgoingQueue.front();
        m_outgoingQueue.pop_front();
        if (m_udpTransport)
            m_udpTransport->SendPacket(packet);
        m_awaitingAck.push_back(packet);
    }
}

void MultiplayerClient::AskToJoin()
{
    if (m_pendingPacket.Valid())
    {
        PushUpdatePacket(m_pendingPacket);
        OpenPendingPacket();
    }
    while (m_outgoingQueue.size() > kHistoryLength)
        m_outgoingQueue.pop_front();
    if (m_joinRequested && m_time - m_lastJoinRequest < kJoinRetrySeconds)
        return;
    m_joinRequested = true;
    m_lastJoinRequest = m_time;
    const Network::Datagram request = Network::BuildJoinRequest();
    if (!m_udpTransport)
        return;
    if (m_server.port != 0)
    {
        m_udpTransport->SendPacket(Addressed(Network::Packet(request.data(), request.size())));
        return;
    }
    // A room known by its access code alone may run on either port: the challenge
    // that comes back tells which.
    for (const uint16_t port : CandidateServerPorts())
    {
        Network::Packet packet(request.data(), request.size());
        packet.SetEndpoint(port, m_server.address);
        m_udpTransport->SendPacket(packet);
    }
}

void MultiplayerClient::AnswerChallenge(const Network::Packet& packet)
{
    const std::optional<Network::JoinCookie> cookie = Network::ReadJoinCookie(packet.GetData(), packet.GetLength());
    if (!cookie || m_joined || (m_state != Connected && m_state != Paused))
        return;
    if (m_server.port == 0)
        m_server.port = packet.GetPort();
    // The challenge's slot field: the slots the room would not give this client.
    m_challenged = true;
    const UDPPacketHeader header = Network::ReadPacketHeader(packet.GetData(), packet.GetLength());
    m_roomFull = (header.clientSlots & Network::kJoinableSlots) == Network::kJoinableSlots;
    // From the same address and port as the request: the cookie is theirs.
    const Network::Datagram answer = Network::BuildJoinRequest(*cookie);
    m_lastJoinRequest = m_time;
    if (m_udpTransport)
        m_udpTransport->SendPacket(Addressed(Network::Packet(answer.data(), answer.size())));
}

void MultiplayerClient::RecordQueue()
{
    while (!m_outgoingQueue.empty())
    {
        const Network::Packet packet = m_outgoingQueue.front();
        m_outgoingQueue.pop_front();
        if (!Network::HasPacketTag(packet.GetData(), packet.GetLength()) ||
            packet.GetLength() < Network::kPacketHeaderSize)
            continue;
        try
        {
            AppendToRecording(packet.GetData() + Network::kPacketHeaderSize,
                              packet.GetLength() - Network::kPacketHeaderSize);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "C: A datagram could not be recorded and is dropped: %s", error.what());
            ZVLOG_LOCATION();
        }
    }
}

void MultiplayerClient::RequeueOrForget()
{
    while (m_awaitingAck.size() > kHistoryLength)
    {
        const Network::Packet oldest = m_awaitingAck.front();
        m_awaitingAck.pop_front();
        if (oldest.GetLength() <= kRetriesOffset)
            continue;
        const auto retries = static_cast<int8_t>(oldest.GetData()[kRetriesOffset]);
        if (retries <= 0)
            continue;
        std::vector<char> copy(oldest.GetData(), oldest.GetData() + oldest.GetLength());
        copy[kRetriesOffset] = static_cast<char>(retries - 1);
        Network::Packet again(copy.data(), copy.size());
        again.SetEndpoint(oldest.GetPort(), oldest.GetAddress());
        m_outgoingQueue.push_back(again);
    }
}

void MultiplayerClient::ReapplyUnacknowledged()
{
    if (!m_worldState)
        return;
    for (const Network::Packet& packet : m_awaitingAck)
    {
        const char* data = packet.GetData();
        const size_t size = packet.GetLength();
        if (!Network::HasPacketTag(data, size) || size <= Network::kPacketHeaderSize + 1)
            break;
        const UDPPacketHeader header = Network::ReadPacketHeader(data, size);
        if (header.groupSize > 1)
            continue;
        uint32_t id = 0;
        std::memcpy(&id, data + Network::kPacketHeaderSize, sizeof(id));
        if (IsKeptFromReapply(id))
            continue;
        try
        {
            TQ::FileHandle record = Network::OpenPacketPayload(data, size);
            StateProcessorRegister::TryProcessState(m_worldState, record, false);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "C: An own record could not be applied again: %s", error.what());
        }
    }
}
