#pragma once

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "network/DroppedDatagrams.h"
#include "network/NetworkEndpoints.h"
#include "network/Packet.h"
#include "network/PeerSequences.h"
#include "network/RecordFragments.h"
#include "network/ServerInfo.h"
#include "network/TCPMessages.h"
#include "network/UDPPacketHeader.h"
#include "network/WorldStateMessage.h"
#include "startup/IStateProcessor.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class PacketManager;
class Raster;
struct MeasurementAnchor;
struct MeasurementAngle;
namespace ProjectIO
{
struct ColorPoint;
}
namespace MultiplayerSenders
{
struct Row;
}

// Joins this instance to a shared session. Every local change of shared state goes
// through one of the Update... senders: alone (Idle, Paused) it is written straight
// into the live world state, joined it becomes a state record in the frame's
// datagrams, and while a narration records it goes with the session clock into the
// recording file. Runs on the frame thread and takes no lock; the transports hand
// datagrams over through their own queues.
class MultiplayerClient
{
public:
    enum State : int32_t
    {
        Idle = 0,
        Initialised = 1,
        Connected = 2,
        Recording = 3,
        Paused = 4,
    };

    // Whole seconds since 1970 (UTC).
    using Clock = std::function<int64_t()>;
    // Builds the transports that Init opens: the datagram one on a local port, and
    // the TCP one over the client's local port range.
    struct TransportFactory
    {
        std::function<std::shared_ptr<PacketManager>(uint16_t localPort)> createUDP;
        std::function<std::shared_ptr<PacketManager>(const Network::NetworkEndpoints&)> createTCP;
        // Opens the TCP transport's connection to the server; false when none was made.
        std::function<bool(PacketManager& tcp, uint32_t address, uint16_t port)> connectTCP;
    };

    // Setting: the 32-character key that voice samples are scrambled with on the
    // wire; every peer of a session must hold the same.
    static constexpr const char* kVoiceKeySetting = "voiceKey";
    // More than this many whole seconds without a datagram from the server end the session.
    static constexpr int64_t kSilenceSeconds = 5;
    // Unacknowledged datagrams, received sequences and earlier server states kept.
    static constexpr size_t kHistoryLength = 33;
    // The voice capture's block: 1354 samples of 16 bits.
    static constexpr size_t kVoiceSamples = 1354;
    // Seconds of the session clock between join requests while the server has not
    // admitted the client (Network::JoinCookies).
    static constexpr double kJoinRetrySeconds = 0.2;
    // Seconds of the session clock after DiscoverLocalServers in which replies to it
    // are taken; at other times a discovery reply is nobody's answer and is dropped.
    static constexpr double kDiscoveryReplySeconds = 3.0;

    explicit MultiplayerClient(StateSync::WorldState* worldState);
    virtual ~MultiplayerClient();
    // An open datagram is a view into the client's own buffer: a copy could not own it.
    MultiplayerClient(const MultiplayerClient&) = delete;
    MultiplayerClient& operator=(const MultiplayerClient&) = delete;

    // Session.
    void Init();
    void Deinit();
    void Connect(const ServerInfo& info, const std::string& accessCode);
    void Disconnect();
    void DiscoverLocalServers();
    std::vector<ServerInfo> GetLocalServerList() const;
    State GetState() const { return m_state; }
    bool IsActiveState() const { return m_state == Connected || m_state == Recording; }
    void Pause() { m_state = Paused; }
    virtual void Unpause() { m_state = Connected; }
    virtual void Update(float frameSeconds);
    void Record(TQ::FileHandle file);
    const std::set<std::string>& GetRecordedProjects() const { return m_recordedProjects; }
    const ServerInfo& GetServer() const { return m_server; }
    // True once after the server fell silent and ended the session, with the server
    // that was lost; the user's own Disconnect does not count.
    bool TakeLostConnection(ServerInfo& lost);
    // True once the server has admitted the client after its join request.
    bool IsJoined() const { return m_joined; }
    // Why the last join ended without the server admitting the client: the room never
    // answered its requests, answered that it has no place for it, or answered and
    // still did not admit it.
    enum class JoinFailure
    {
        None,
        NoAnswer,
        Full,
        NotAdmitted,
    };
    // None while a join is under way, once it has been admitted, or without one.
    JoinFailure GetJoinFailure() const { return m_joinFailure; }
    // True once after a join ended so, with the reason and the room; the room's
    // silence after an admission is a lost connection instead (TakeLostConnection).
    bool TakeJoinFailure(JoinFailure& why, ServerInfo& room);
    // The sentence that tells the user why the join of that room ended so.
    static std::string DescribeJoinFailure(JoinFailure why, const ServerInfo& room);

    double GetTime() const { return m_time; }
    int32_t GetUserId() const { return m_userId; }
    uint32_t GetClientSlots() const { return m_clientSlots; }
    bool GetIsMuted() const { return m_isMuted; }
    void SetIsMuted(bool muted) { m_isMuted = muted; }
    bool GetShowTCPWarning() const { return m_showTCPWarning; }
    void SetShowTCPWarning(bool show) { m_showTCPWarning = show; }
    std::pair<bool, bool> GetAreMenusDirty() const { return m_areMenusDirty; }
    void SetAreMenusDirty(const std::pair<bool, bool>& dirty) { m_areMenusDirty = dirty; }
    bool GetIsNarrationPlaying() const { return m_isNarrationPlaying; }
    void SetIsNarrationPlaying(bool playing) { m_isNarrationPlaying = playing; }
    StateSync::WorldState* GetWorldState() const { return m_worldState; }

    // The outgoing stream.
    UDPPacketHeader NewUDPPacketHeader(PacketType type);
    static TCPPacketHeader NewTCPPacketHeader(uint64_t size) { return TCPPacketHeader{size}; }
    // Addresses a datagram built by the caller to the server and queues it.
    void PushUpdatePacket(Network::Packet& packet);
    // Adds one record to the outgoing stream, split over as many datagrams as it
    // needs. With rawRecord false the handle holds a datagram image (tag, header,
    // record) and the record starts at byte 34; with true it starts at byte 0.
    void WritePendingPacketFragments(TQ::FileHandle& record, bool rawRecord = false);

    // What Core and the tests set before Init.
    void SetTransportFactory(TransportFactory factory) { m_transportFactory = std::move(factory); }
    void SetEndpoints(const Network::NetworkEndpoints& endpoints) { m_endpoints = endpoints; }
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetVoiceKey(const std::string& key) { m_voiceKey = key; }
    // Datagrams waiting for the next Update, and those sent but not acknowledged.
    const std::deque<Network::Packet>& GetOutgoingQueue() const { return m_outgoingQueue; }
    const std::deque<Network::Packet>& GetAwaitingAck() const { return m_awaitingAck; }
    // True while a StateRecords datagram is being filled.
    bool HasPendingPacket() const { return m_pendingPacket.Valid(); }

    // The senders. Each follows its row of MultiplayerSenders (guard, record, what
    // it writes locally); the int forms are the names other callers use.
    void UpdateAngleMeasurements(const std::vector<MeasurementAngle>& angles);
    void UpdateAreLeftRadialMenusOpen(bool open);
    void UpdateAreMenusOpen(uint32_t mask, bool open);
    void UpdateAreRightRadialMenusOpen(bool open);
    void UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& arrows);
    void UpdateAttachedColorMatrix(const glm::ivec4& matrix);
    void UpdateAttachedColorPalette(int32_t palette);
    void UpdateAttachedFrameHz(uint8_t index);
    void UpdateAttachedMeshTransform(const glm::mat4& transform);
    void UpdateAttachedProject(const std::string& name);
    void UpdateAttachedProjectTransform(const glm::mat4& transform);
    void UpdateAttachedRasterPalette(const Raster& palette);
    void UpdateAttachedShaderRenderID(int32_t id);
    void UpdateAttachedShaderUniforms(const std::string& uniforms);
    void UpdateAttachedShaderVariant(int32_t variant);
    void UpdateAttachedTimepointID(uint32_t id);
    void UpdateAutoBrightness(bool on);
    void UpdateAvatarEmotion(uint8_t emotion);
    void UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& boxes);
    void UpdateChairCount(uint8_t count);
    void UpdateColorMatrix(const glm::ivec4& matrix);
    void UpdateColorPalette(int32_t palette);
    void UpdateConferenceTableID(uint8_t id);
    void UpdateConfetti(const std::pair<double, bool>& confetti);
    void UpdateCountingPointColorMap(const std::map<int32_t, int32_t>& counts);
    void UpdateCountingPointUniqueID(int32_t id);
    void UpdateCountingPoints(const std::vector<ProjectIO::ColorPoint>& points);
    void UpdateCutMeshes(bool cut);
    void UpdateCutplaneAngleOffset(float offset);
    // Joined, the list is resized to exactly 10 planes before it is sent.
    void UpdateCutplanes(std::vector<glm::vec4>& planes);
    void UpdateDrawingPoints(const StateSync::DrawingNodeRecord& node);
    void UpdateDroneCameraTransform(const glm::mat4& transform);
    void UpdateFrameHz(uint8_t index);
    void UpdateHandleTransforms(const glm::mat4& first, const glm::mat4& second);
    void UpdateHardwareType(uint8_t type);
    void UpdateHardwareType(int type) { UpdateHardwareType(static_cast<uint8_t>(type)); }
    void UpdateHeadTransform(const glm::mat4& head);
    void UpdateIsAttachedMoviePlaying(bool playing);
    void UpdateIsMirrorModeEnabled(bool enabled);
    void UpdateIsMoviePlaying(bool playing);
    void UpdateIsMuted();
    void UpdateIsRayCasterSaved(bool saved);
    void UpdateIsRoomOn(bool on);
    void UpdateLabels(const std::vector<StateSync::PlacedLabel>& labels);
    void UpdateLeftRadialSelection(uint8_t selection);
    void UpdateLengthMeasurements(const std::vector<std::vector<MeasurementAnchor>>& measurements);
    void UpdateMVDAxisIndex(const glm::ivec4& index);
    void UpdateMVDSource(uint8_t source);
    void UpdateMVDTransform(const glm::mat4& transform);
    void UpdateMenuPanelVisibility(uint32_t visibility);
    void UpdateMeshCutDistance(float distance);
    void UpdateMeshTransform(const glm::mat4& transform);
    void UpdateMeshTransforms(const std::string& mesh, const glm::mat4& transform);
    void UpdateMultiTrackingHash(const std::string& hash);
    void UpdateMultiTrackingSeries(const OnionTrackingManager::MultiTrackingPoints& series);
    void UpdateNarrationMenuState(uint16_t state);
    void UpdateNarrationMenuTransform(const glm::mat4& transform);
    void UpdateNarrationState(uint8_t state);
    void UpdateNarrationState(int state) { UpdateNarrationState(static_cast<uint8_t>(state)); }
    void UpdateNarrationViewerLookDirection(const glm::vec3& direction);
    void UpdateNarrationViewerPosition(const glm::vec3& position);
    void UpdateNewAttachedColorPalette(const std::string& hash);
    void UpdateNewColorPalette(const std::string& hash);
    void UpdateOpenedProject(const std::string& name);
    void UpdatePartyMode(double start);
    void UpdateProjectTransform(const glm::mat4& transform);
    void UpdateROI(const std::pair<glm::vec3, glm::vec3>& corners, bool locked, bool overlapMasks);
    void UpdateRasterPalette(const Raster& palette);
    void UpdateRayCasterTransform(const glm::mat4& transform);
    void UpdateRightRadialSelection(uint8_t selection);
    void UpdateRoiMask(const StateSync::MaskStroke& stroke);
    void UpdateRoomBrightnessValue(float brightness);
    void UpdateRotationCount(int32_t count);
    void UpdateRotationDirection(const glm::vec3& direction);
    void UpdateRotationPoint(const glm::vec3& point);
    void UpdateSelectedMesh(const std::string& mesh);
    void UpdateShaderRenderID(int32_t id);
    void UpdateShaderUniforms(const std::string& uniforms);
    void UpdateShaderVariant(int32_t variant);
    void UpdateShouldClearWhiteboard(bool clear);
    void UpdateShowHideMasks(int32_t flags);
    void UpdateSkyboxID(int32_t id);
    void UpdateSpinData(bool on);
    void UpdateSupplementalImage(const std::string& name, TQ::FileHandle image);
    void UpdateSurfaceGlobalOpacity(float opacity);
    void UpdateSurfaceTagOpacities(const std::map<std::string, float>& opacities);
    void UpdateTimepointID(uint32_t id);
    void UpdateToolNames(const std::string& first, const std::string& second);
    void UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& colors);
    void UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& opacities);
    void UpdateUseHighestTagOpacity(bool on);
    void UpdateUserAffiliation(const std::string& affiliation);
    void UpdateUserAvatarInfo(const std::string& address, uint8_t version, bool asSlotZero = false);
    void UpdateUserColor(int32_t argb);
    void UpdateUserGeometry(const std::string& geometry);
    void UpdateUserName(const std::string& name);
    void UpdateWhiteboardStrokes(const StateSync::WhiteboardStroke& stroke);
    // The voice sender: 1354 new samples (byteCount 2708) and the capture clock.
    virtual void UpdateAudioBuffer(const short* samples, size_t byteCount, double time);

    // Writes one item's payload after its id (and slot).
    using PayloadWriter = std::function<void(TQ::FileHandle&)>;
    void SendRecord(uint32_t id, const PayloadWriter& write);

private:
    // Lets tests look at the receive path's state and the datagrams built.
    friend class MultiplayerClientTestPeer;

    // The receive path: what the server sends.
    void ProcessUDPPacket(const Network::Packet& packet);
    void ProcessTCPPacket(const Network::Packet& chunk);
    void TakeDiscoveryReply(const Network::Packet& packet);
    // The server's datagram ports a client asks on while it does not know which
    // one a room uses: the endpoints' own and their fallback.
    std::vector<uint16_t> CandidateServerPorts() const;
    // The port datagrams to the server go to: the room's own once known.
    uint16_t ServerUDPPort() const;
    // From the room's server: its address and its datagram port.
    bool IsFromServer(const Network::Packet& packet) const;
    void TakeAcknowledgements(const UDPPacketHeader& header);
    // False when the datagram's content was not taken in completely, so that it
    // is not acknowledged.
    bool TakeWorldState(const Network::Packet& packet);
    bool InstallMessage(const Network::WorldStateMessage& message);
    void InstallServerState(uint32_t snapshotId, std::vector<char> record, StateSync::DynamicStateBlock block);
    void KeepEarlierStrokes();
    void TakeRelayedRecords(const Network::Packet& packet);
    void ApplyRecord(const char* record, size_t size);
    void TakeSlot(uint32_t slot);
    void ResetReceiving();
    const StateSync::WorldState* FindBase(uint32_t snapshotId) const;

    bool IsBuildingState() const;
    bool IsLocalState() const { return m_state == Idle || m_state == Paused; }
    bool IsGuarded(const MultiplayerSenders::Row& row) const;
    // The slot a record carries, and the one a local write uses.
    int32_t RecordSlot(const MultiplayerSenders::Row& row) const;
    int32_t LocalSlot(const MultiplayerSenders::Row& row) const;
    // id, then the slot where the row has one, then the payload.
    std::vector<char> BuildRecord(const MultiplayerSenders::Row& row, int32_t slot, const PayloadWriter& write) const;
    void SendRecord(const MultiplayerSenders::Row& row, const PayloadWriter& write, int32_t recordSlot);
    void AppendRecord(const MultiplayerSenders::Row& row, const std::vector<char>& record);
    void WriteLocally(const std::vector<char>& record);
    // Sets dynamic slots to 32 empty strings, as the local tool-name and geometry writes do.
    void ClearUserStrings(std::initializer_list<int> slots);

    void CheckUpdatePacketSize(size_t n);
    void OpenPendingPacket();
    void PushUpdatePacket(const TQ::FileHandle& handle);
    void DropPendingPacket(const char* why);
    Network::Packet Addressed(Network::Packet packet) const;
    void AppendToRecording(const char* bytes, size_t size);
    void SendToServer();
    // Before the server has admitted the client: asks to join, and holds the
    // frame's datagrams (the newest kHistoryLength of them) until it is admitted.
    void AskToJoin();
    void AnswerChallenge(const Network::Packet& packet);
    void RecordQueue();
    void RequeueOrForget();
    void ReapplyUnacknowledged();
    void ShareIdentity();
    int64_t Now() const;

    bool m_isNarrationPlaying = false;
    double m_time = 0.0;
    std::map<uint32_t, ServerInfo> m_localServers;
    // The session clock until which replies to the last discovery request are taken;
    // negative while none was sent.
    double m_discoveryUntil = -1.0;
    std::shared_ptr<PacketManager> m_udpTransport;
    std::shared_ptr<PacketManager> m_tcpTransport;
    State m_state = Idle;
    int64_t m_lastReceiveTime = 0;
    Network::PeerSequences m_sequences;
    StateSync::WorldState* m_worldState = nullptr;
    TQ::FileHandle m_recordingFile;
    int32_t m_userId = -1;
    uint32_t m_clientSlots = 0;
    std::vector<char> m_packetBuffer;
    // The header the open datagram was built with: its fragments repeat its sequence.
    UDPPacketHeader m_pendingHeader;
    TQ::FileHandle m_pendingPacket;
    std::deque<Network::Packet> m_outgoingQueue;
    std::deque<Network::Packet> m_awaitingAck;
    ServerInfo m_server;
    // The join handshake: admitted by the server, and when the last request went.
    bool m_joined = false;
    double m_lastJoinRequest = 0.0;
    bool m_joinRequested = false;
    // A challenge came from the room, and it said every slot is taken for the client.
    bool m_challenged = false;
    bool m_roomFull = false;
    JoinFailure m_joinFailure = JoinFailure::None;
    bool m_joinFailureUntaken = false;
    std::set<std::string> m_recordedProjects;
    std::pair<bool, bool> m_areMenusDirty{false, false};
    bool m_isMuted = false;
    bool m_showTCPWarning = false;
    bool m_connectionLost = false;
    ServerInfo m_lostServer;

    // The receive path.
    bool m_isFirstDatagramOfFrame = false;
    Network::DroppedDatagrams m_droppedDatagrams{"C: ", LogError};
    Network::WorldStateJoiner m_worldStateFragments;
    Network::RecordJoiner m_relayedFragments{Network::RecordJoiner::Form::Relayed};
    Network::TCPMessageCollector m_tcpMessage;
    // The last server state taken in, and the earlier ones deltas may refer to, oldest first.
    StateSync::WorldState m_baseState;
    uint32_t m_currentSnapshotId = 0;
    std::deque<std::pair<uint32_t, StateSync::WorldState>> m_stateHistory;

    TransportFactory m_transportFactory;
    Network::NetworkEndpoints m_endpoints;
    Clock m_clock;
    std::string m_voiceKey;
};
