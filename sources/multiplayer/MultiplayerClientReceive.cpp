// What the server sends: acknowledgements, discovery replies, the session's world
// state (whole or as deltas, often in fragments), relayed records and TCP messages.

#include "configsettings/ConfigManager.h"
#include "multiplayer/MultiplayerClient.h"
#include "network/Discovery.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/bdelta/BDelta.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldStateSerialisation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "utilities/PrintableText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>

namespace
{
// The dynamic slot of the whiteboard strokes.
constexpr int kWhiteboardStrokesSlot = 13;
// Bytes 4 to 7 of every datagram: the sender's own sequence.
constexpr size_t kSequenceOffset = sizeof(Network::kPacketTag);

TQ::FileHandle MemoryFileOf(const char* bytes, size_t size)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    if (size > 0)
        file.Write(bytes, size);
    file.Seek(0);
    return file;
}

std::string DottedText(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
    return text;
}

// The bytes a binary delta rebuilds from base; nothing when the delta does not fit it.
std::optional<std::vector<char>> ApplyDelta(std::span<const char> base, const std::vector<char>& delta)
{
    unsigned char* output = nullptr;
    size_t outputLength = 0;
    const int result = bdelta_apply(reinterpret_cast<const unsigned char*>(base.data()), base.size(),
                                    reinterpret_cast<const unsigned char*>(delta.data()), delta.size(), &output,
                                    &outputLength);
    if (result != 0)
        return std::nullopt;
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(output, &std::free);
    const char* bytes = reinterpret_cast<const char*>(owned.get());
    return std::vector<char>(bytes, bytes + outputLength);
}

// A dynamic block from its serialised bytes. The reader has to take every byte:
// a block it refuses or leaves half read is not installed.
StateSync::DynamicStateBlock ReadBlock(const std::vector<char>& bytes)
{
    TQ::FileHandle file = MemoryFileOf(bytes.data(), bytes.size());
    StateSync::DynamicStateBlock block;
    TQSerialisation::ReadDynamicStateBlock(file, block);
    if (file.Tell() != bytes.size())
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
    return block;
}

std::vector<char> BlockBytes(const StateSync::DynamicStateBlock& block)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteDynamicStateBlock(file, block);
    return std::vector<char>(file.GetPointerConst(), file.GetPointerConst() + file.Tell());
}

// The fixed record is read in place at its full size, so no other length is installed.
void CheckRecordSize(const std::vector<char>& record)
{
    if (record.size() != sizeof(StateSync::GlobalState))
        TQSerialisation::FailRead(TQSerialisation::Primitive::Byte);
}
} // namespace

void MultiplayerClient::ResetReceiving()
{
    m_worldStateFragments = Network::WorldStateJoiner();
    m_relayedFragments = Network::RecordJoiner(Network::RecordJoiner::Form::Relayed);
    m_tcpMessage = Network::TCPMessageCollector();
    m_baseState = StateSync::WorldState();
    m_currentSnapshotId = 0;
    m_stateHistory.clear();
}

void MultiplayerClient::ProcessUDPPacket(const Network::Packet& packet)
{
    const char* data = packet.GetData();
    const size_t size = packet.GetLength();
    if (!Network::HasPacketTag(data, size))
        return;
    const UDPPacketHeader header = Network::ReadPacketHeader(data, size);
    // Any server of the network may answer a discovery request, and anyone may send
    // a reply unasked: it tells nothing of the room the client is in.
    if (header.type == DiscoveryReply)
    {
        TakeDiscoveryReply(packet);
        return;
    }
    // The answer to a join request tells nothing of the room, and does not show
    // that the server will have the client: only an admission keeps it connected.
    // While the room's port is not known, it may come from either of the ports asked.
    if (header.type == JoinChallenge)
    {
        const std::vector<uint16_t> asked = CandidateServerPorts();
        const bool fromAskedPort = m_server.port == 0
                                       ? std::find(asked.begin(), asked.end(), packet.GetPort()) != asked.end()
                                       : packet.GetPort() == m_server.port;
        if (packet.GetAddress() == m_server.address && fromAskedPort)
            AnswerChallenge(packet);
        return;
    }
    // Everything else only from the room's server, its address and its port: a
    // datagram from anyone else changes nothing, not even who is in the room.
    if (!IsFromServer(packet))
        return;
    m_clientSlots = header.clientSlots;
    // The server sends these only to the clients it admitted.
    if (header.type == WorldStateUpdate || header.type == KeepAlive || header.type == StateRecords)
        m_joined = true;
    if (m_state == Connected || m_state == Paused)
        m_lastReceiveTime = Now();
    if (header.type == StateRecords)
    {
        TakeRelayedRecords(packet);
        return;
    }

    const Network::PeerSequences::Arrivals before = m_sequences.GetArrivals();
    m_sequences.Received(header.sequence);
    TakeAcknowledgements(header);
    if (header.type != WorldStateUpdate)
        return;
    bool taken = false;
    try
    {
        taken = TakeWorldState(packet);
    }
    catch (...)
    {
        m_sequences.RestoreArrivals(before);
        throw;
    }
    if (!taken)
        m_sequences.RestoreArrivals(before);
}

void MultiplayerClient::TakeAcknowledgements(const UDPPacketHeader& header)
{
    for (const uint32_t target : Network::AcknowledgedSequences(header))
    {
        std::erase_if(m_awaitingAck, [target](const Network::Packet& sent) {
            uint32_t sequence = 0;
            if (sent.GetLength() < kSequenceOffset + sizeof(sequence))
                return false;
            std::memcpy(&sequence, sent.GetData() + kSequenceOffset, sizeof(sequence));
            return sequence == target;
        });
    }
}

void MultiplayerClient::TakeDiscoveryReply(const Network::Packet& packet)
{
    // Only an answer to the request the user sent, from a port it went to; the list
    // is all a reply changes, never the session: not the slot, not the stream.
    const std::vector<uint16_t> asked = CandidateServerPorts();
    if (m_discoveryUntil < 0.0 || m_time > m_discoveryUntil ||
        std::find(asked.begin(), asked.end(), packet.GetPort()) == asked.end())
        return;
    ServerInfo server = Network::ReadDiscoveryReply(packet.GetData(), packet.GetLength(), packet.GetAddress());
    server.port = packet.GetPort();
    if (m_localServers.contains(server.address))
        return;
    LogMessage(LogInfo, "C: Discovered ServerInfo: %s (%s)", PrintableText(server.name).c_str(),
               DottedText(server.address).c_str());
    m_localServers.emplace(server.address, server);
}

void MultiplayerClient::TakeSlot(uint32_t slot)
{
    // The slot indexes the per-user records: one the session cannot have is refused.
    if (slot >= StateSync::kUserSlots)
        TQSerialisation::FailRead(TQSerialisation::Primitive::Int);
    if (static_cast<int32_t>(slot) == m_userId)
        return;
    bool connected = false;
    if (m_tcpTransport && m_transportFactory.connectTCP)
        connected = m_transportFactory.connectTCP(*m_tcpTransport, m_server.address, m_endpoints.ServerTCPPort(slot));
    m_showTCPWarning = !connected;
    m_userId = static_cast<int32_t>(slot);
    UpdateAvatarEmotion(static_cast<uint8_t>(ConfigManager::GetIntVariable("avatarEmotion")));
}

bool MultiplayerClient::TakeWorldState(const Network::Packet& packet)
{
    TQ::FileHandle payload = Network::OpenPacketPayload(packet.GetData(), packet.GetLength());
    uint32_t slot = 0;
    TQSerialisation::ReadUInt(payload, slot);
    TakeSlot(slot);

    const std::optional<Network::Datagram> joined = m_worldStateFragments.Add(packet.GetData(), packet.GetLength());
    if (!joined)
        return false;
    return InstallMessage(Network::ReadWorldStateMessage(joined->data(), joined->size()));
}

const StateSync::WorldState* MultiplayerClient::FindBase(uint32_t snapshotId) const
{
    if (snapshotId == m_currentSnapshotId)
        return &m_baseState;
    for (auto it = m_stateHistory.rbegin(); it != m_stateHistory.rend(); ++it)
        if (it->first == snapshotId)
            return &it->second;
    return nullptr;
}

bool MultiplayerClient::InstallMessage(const Network::WorldStateMessage& message)
{
    if (message.baseId == 0)
    {
        CheckRecordSize(message.record);
        InstallServerState(message.snapshotId, message.record, ReadBlock(message.block));
        return true;
    }
    // A delta of the snapshot in place changes nothing, but it did arrive.
    if (message.snapshotId == m_currentSnapshotId)
        return true;

    const StateSync::WorldState* base = FindBase(message.baseId);
    if (!base)
        return false;
    const std::span<const char> baseRecord(base->GetGlobalBytes(), base->m_globalState.GetSize());
    std::optional<std::vector<char>> record = ApplyDelta(baseRecord, message.record);
    const std::optional<std::vector<char>> blockBytes = ApplyDelta(BlockBytes(base->m_dynamicState), message.block);
    // A delta that does not fit its base is treated as one whose base is missing.
    if (!record || !blockBytes)
        return false;
    CheckRecordSize(*record);
    StateSync::DynamicStateBlock block = ReadBlock(*blockBytes);
    InstallServerState(message.snapshotId, std::move(*record), std::move(block));
    if (!m_isFirstDatagramOfFrame)
        KeepEarlierStrokes();
    return true;
}

void MultiplayerClient::InstallServerState(uint32_t snapshotId, std::vector<char> record,
                                           StateSync::DynamicStateBlock block)
{
    m_stateHistory.emplace_back(m_currentSnapshotId, m_baseState);
    m_baseState.m_globalState = MemoryFileOf(record.data(), record.size());
    m_baseState.m_dynamicState = block;
    m_currentSnapshotId = snapshotId;
    if (!m_worldState)
        return;
    // The live state gets copies of its own: its user audio and supplemental image stay.
    m_worldState->m_globalState = MemoryFileOf(record.data(), record.size());
    m_worldState->m_dynamicState = StateSync::DynamicStateBlock(m_baseState.m_dynamicState);
    m_worldState->m_hasChanged = true;
}

// A second state in one frame would hide the strokes the first one carried before
// they were drawn: they go behind the new state's own.
void MultiplayerClient::KeepEarlierStrokes()
{
    if (!m_worldState || m_stateHistory.empty())
        return;
    std::vector<StateSync::WhiteboardStroke> earlier;
    m_stateHistory.back().second.m_dynamicState.GetEntry(kWhiteboardStrokesSlot, earlier);
    if (earlier.empty())
        return;
    std::vector<StateSync::WhiteboardStroke> strokes;
    m_worldState->m_dynamicState.GetEntry(kWhiteboardStrokesSlot, strokes);
    strokes.insert(strokes.end(), earlier.begin(), earlier.end());
    m_worldState->m_dynamicState.SetEntry(kWhiteboardStrokesSlot, strokes);
}

void MultiplayerClient::ApplyRecord(const char* record, size_t size)
{
    if (!m_worldState)
        return;
    TQ::FileHandle file = MemoryFileOf(record, size);
    StateProcessorRegister::TryProcessState(m_worldState, file, false);
}

void MultiplayerClient::TakeRelayedRecords(const Network::Packet& packet)
{
    const char* data = packet.GetData();
    const size_t size = packet.GetLength();
    const UDPPacketHeader header = Network::ReadPacketHeader(data, size);
    if (header.groupSize > 1)
    {
        if (const std::optional<std::vector<char>> record = m_relayedFragments.Add(data, size))
            ApplyRecord(record->data(), record->size());
        return;
    }
    if (!m_worldState)
        return;
    // Records follow one another to the end; an unknown one ends the datagram.
    TQ::FileHandle records = Network::OpenPacketPayload(data, size);
    while (records.Tell() < size)
    {
        if (!StateProcessorRegister::TryProcessState(m_worldState, records, false))
            return;
    }
}

void MultiplayerClient::ProcessTCPPacket(const Network::Packet& chunk)
{
    try
    {
        m_tcpMessage.Add(chunk.GetData(), chunk.GetLength(), [this](const char* record, size_t size) {
            // A record that cannot be read ends only its own message.
            try
            {
                ApplyRecord(record, size);
            }
            catch (const std::exception& error)
            {
                LogMessage(LogError, "C: A TCP message from the server could not be applied: %s", error.what());
            }
        });
    }
    catch (const std::exception& error)
    {
        // The stream cannot be framed any more: the session goes on over UDP alone.
        LogMessage(LogError, "C: The TCP connection to the server is closed: %s", error.what());
        m_tcpMessage = Network::TCPMessageCollector();
        if (m_tcpTransport)
            m_tcpTransport->Close();
        m_showTCPWarning = true;
    }
}
