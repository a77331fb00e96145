#pragma once

#include "network/DroppedDatagrams.h"
#include "network/JoinHandshake.h"
#include "network/NetworkEndpoints.h"
#include "network/Packet.h"
#include "network/PacketManager.h"
#include "network/RecordFragments.h"
#include "network/TCPMessages.h"
#include "network/WorldStateMessage.h"
#include "statesync/WorldState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace TQ
{
class FileHandle;
}

// The session server one participant runs for the others. It holds the session's
// authoritative world state, applies the state records its clients send, and every
// tick sends each client the state as a delta against the last snapshot that
// client acknowledged (or whole), relays every user's voice and sends the shared
// image over TCP. It has no user of its own: whoever runs it joins it through an
// ordinary client. One tick thread does the work; the per-client transmissions run
// as tasks on the task pool while the tick waits for them.
//
// Only a client that has proved its address (Network::JoinCookies) gets a slot, and
// nothing but the join challenge goes to an address that has not. What peers can
// make the server hold is bounded: fragment groups per client and in all, TCP
// messages per connection and in all, the transports' queues; a client whose
// transmission has not gone out by the next tick gets the newer one in its place.
class MultiplayerServer
{
public:
    struct ClientRecord
    {
        // Nothing fills it.
        std::string name;
        // Whole seconds since 1970 when the last datagram arrived.
        int64_t lastHeard = 0;
        uint32_t nextSequence = 0;
        // The highest sequence received from the client.
        uint32_t remoteSequence = 0;
        // The sequences of the client's last 33 datagrams, in arrival order.
        std::deque<uint32_t> received;
        int32_t ackedSnapshot = 0;
        // Per cent of the server's last 32 datagrams the client has not acknowledged.
        int32_t loss = 0;
        uint8_t slot = 0;
    };

    // A world-state message waiting for the client to acknowledge its last datagram.
    struct PendingAck
    {
        uint64_t key = 0;
        uint32_t sequence = 0;
        int32_t snapshotId = 0;
    };

    // What the host shows of one client.
    struct ClientInfo
    {
        // IPv4, first octet in the high byte.
        uint32_t ip = 0;
        int32_t port = 0;
        int32_t loss = 0;
        std::string name;
    };

    // Whole seconds since 1970 (UTC).
    using Clock = std::function<int64_t()>;
    // Makes the transports Run opens. createTCP returns a listening transport that
    // keeps only the connections its filter accepts (by the peer's IPv4 address).
    struct TransportFactory
    {
        std::function<std::shared_ptr<PacketManager>(uint16_t port)> createUDP;
        std::function<std::shared_ptr<PacketManager>(uint16_t port, std::function<bool(uint32_t)> acceptFilter)>
            createTCP;
        // Drops what a TCP transport has not sent yet.
        std::function<void(PacketManager&)> clearSendQueue;
        // Closes the connection of a TCP transport from that peer (the address and
        // port its pieces carry).
        std::function<void(PacketManager&, uint32_t address, uint16_t port)> closeConnection;
    };

    // The program a server machine may still run from an earlier session, which
    // holds the ports the server needs.
    static constexpr const char* kBlockingProcess = "steamtours.exe";
    static constexpr int64_t kDefaultTickMilliseconds = 20;
    // Whole seconds without a datagram after which a client is shown inactive, and dropped.
    static constexpr int64_t kInactiveSeconds = 1;
    static constexpr int64_t kDropSeconds = 10;
    // Seconds between status reports to the room service.
    static constexpr double kStatusSeconds = 10.0;
    // Snapshots, pending acknowledgements and received sequences kept.
    static constexpr size_t kHistoryLength = 33;
    // Deltas reach back at most this many snapshots.
    static constexpr uint32_t kMaxDeltaDistance = 32;
    // A dynamic block whose serialised size changed by more goes whole.
    static constexpr size_t kMaxBlockGrowthForDelta = 5000;
    // The user slots one IPv4 address may hold at most: a few machines' worth of
    // engines behind one address, never the whole room.
    static constexpr uint32_t kDefaultSlotsPerAddress = 8;
    // Join challenges sent in one tick at most; requests beyond wait for a retry.
    static constexpr int kMaxChallengesPerTick = 64;
    // Discovery replies sent in one second at most.
    static constexpr int kMaxDiscoveryRepliesPerSecond = 32;
    // Fragment groups of all clients together hold at most this many bytes, and a
    // group to which nothing came for longer than the time-out is dropped.
    static constexpr size_t kMaxFragmentBytes = size_t(32) << 20;
    static constexpr int64_t kFragmentSeconds = 5;
    // The TCP connections a slot's port keeps at a time.
    static constexpr size_t kMaxTCPConnectionsPerSlot = 4;
    // Incomplete TCP messages of all connections together hold at most this many
    // bytes; a connection whose message made no progress for longer than the
    // time-out is closed.
    static constexpr size_t kMaxTCPPendingBytes = size_t(32) << 20;
    static constexpr int64_t kTCPStallSeconds = 10;
    // A new voice block is relayed in this many ticks, the one it arrived in first.
    static constexpr int kVoiceRelayTicks = 2;

    // What the server holds for its peers, as the last tick left it.
    struct Holdings
    {
        size_t clients = 0;
        size_t fragmentGroups = 0;
        size_t fragmentBytes = 0;
        size_t tcpStreams = 0;
        size_t tcpPendingBytes = 0;
        size_t pendingAcks = 0;
        size_t snapshots = 0;
        PacketManager::QueueSizes udp;
    };

    // One tick's sent state, the work its client transmissions share, and one
    // client's part of it (ServerTransmission.h).
    struct Snapshot;
    struct Transmission;
    struct Delivery;

    // Stopped, with the world state constructed but not initialised; ends a running
    // kBlockingProcess.
    MultiplayerServer();
    ~MultiplayerServer();
    MultiplayerServer(const MultiplayerServer&) = delete;
    MultiplayerServer& operator=(const MultiplayerServer&) = delete;

    // Starts under this name; nothing while the tick thread runs.
    void Run(const std::string& name);
    // Ends a running kBlockingProcess and runs under the user's login name.
    void Run();
    // Joins the tick thread, then releases the transports. Clients, snapshots and
    // pending acknowledgements stay for the next Run.
    void Stop();
    bool IsRunning() const { return !m_stop.load(); }
    // After Run: the slots' TCP ports that could not be listened on (another program
    // holds them), in slot order; empty when every slot's stream can be served.
    const std::vector<uint16_t>& GetUnavailablePorts() const { return m_unavailablePorts; }
    // "27028-27059", "27030, 27040": ports in ascending order as a reader takes them in.
    static std::string DescribePorts(const std::vector<uint16_t>& ports);
    std::string GetServerName();
    std::string GetAccessCode();
    void SetAccessCode(const std::string& accessCode);
    // Switches the status report to the room service on or off.
    void SetUpdateSecretary(bool update) { m_updateSecretary.store(update); }
    // The clients in endpoint-key order. The list is the server's own and is
    // refilled by every call.
    std::vector<ClientInfo>& GetClientInfo();

    // What Core and the tests set before Run.
    void SetTransportFactory(TransportFactory factory) { m_transportFactory = std::move(factory); }
    void SetEndpoints(const Network::NetworkEndpoints& endpoints) { m_endpoints = endpoints; }
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetTickInterval(int64_t milliseconds) { m_tickInterval = milliseconds; }
    // A harness whose clients all come through one relay lets that address hold more.
    void SetSlotsPerAddress(uint32_t slots) { m_slotsPerAddress = slots; }

private:
    friend class MultiplayerServerTestPeer;

    // Run without the tick thread: the transports, the name and a fresh state.
    void Open(const std::string& name);
    void TickThread();
    void Tick(double seconds);
    void ProcessUDPPacket(Network::Packet packet);
    void ProcessTCPPacket(Network::Packet packet, uint32_t slot);
    void ResetSessionState();

    // Applies the records of one client (its slot) from the handle's position to
    // its end; an unknown id ends the rest.
    void ApplyRecords(TQ::FileHandle& records, uint32_t slot, bool ignoreGlobalStates);
    // Applies one record; false when its id has no processor.
    bool ApplyRecord(TQ::FileHandle& record, uint32_t slot, bool ignoreGlobalStates);
    // The slot of the user who presents, 0 for none.
    uint8_t GetPresenter() const;
    ClientRecord* FindClient(uint64_t key);
    // Creates the record of a new address; null when every slot is taken, or every
    // one that address may hold.
    ClientRecord* AddClient(uint64_t key, uint32_t address, uint16_t port);
    // The slots a client from that address cannot be given: those taken, and all of
    // them once the address holds as many as it may.
    uint32_t SlotsTakenFor(uint32_t address) const;
    uint32_t SlotsHeldBy(uint32_t address) const;
    // A join request: a challenge for a fresh one, a slot for one that carries the
    // cookie of its address.
    void TakeJoinRequest(const Network::Packet& packet, const ClientRecord* client);
    void AnswerDiscovery(const Network::Packet& packet);
    void TakeAcknowledgements(ClientRecord& client, uint64_t key, uint32_t ack, uint32_t ackBitfield,
                              bool advanceSnapshot);
    void Reply(const std::vector<char>& datagram, uint32_t address, uint16_t port);
    void ReportStatus(double seconds);
    void DrainUDP();
    void DrainTCP();
    void TimeOutClients();
    void Spin(double seconds);
    // Drops fragment groups and closes TCP connections that stalled.
    void ExpireHeldInput();
    void KeepFragmentsWithinBounds();
    void KeepPendingAcksWithinBounds();
    void UpdateHoldings();
    Holdings GetHoldings();

    // One TCP connection's stream of messages.
    using StreamKey = std::tuple<uint32_t, uint32_t, uint16_t>; // slot, address, port
    struct TCPStream
    {
        Network::TCPMessageCollector collector;
        // Seconds: the last piece, and the start of the message being collected (0 for none).
        int64_t lastPiece = 0;
        int64_t messageStarted = 0;
        // Which incomplete message started first, in the server's own count.
        uint64_t messageOrder = 0;
    };
    void CloseStream(StreamKey key, const char* why);
    void KeepStreamsWithinBounds();

    // State transmission: the state as sent this tick, which becomes its snapshot.
    std::shared_ptr<const Snapshot> TransmitToClients();
    // One client's datagrams of the tick: its world-state message, then the new voices.
    void SendWorldStateDelta(Transmission& transmission, const Delivery& delivery);
    // The message for the client: deltas against its acknowledged snapshot, or whole.
    Network::WorldStateMessage WorldStateFor(const Transmission& transmission, const Delivery& delivery) const;
    void AppendVoice(const Transmission& transmission, const ClientRecord& client,
                     std::vector<Network::Packet>& batch) const;
    // The slots whose voice goes out this tick: those with a new block.
    std::vector<uint32_t> FreshVoiceSlots();
    void SendImageMessage(uint32_t previousSlots);
    void TakeSnapshot(std::shared_ptr<const Snapshot> snapshot);

    int64_t Now() const;

    std::shared_ptr<PacketManager> m_udpManager;
    std::array<std::shared_ptr<PacketManager>, 32> m_tcpManagers;
    std::vector<uint16_t> m_unavailablePorts;
    double m_statusTimer = 0.0;
    std::string m_name;
    std::string m_accessCode;
    std::map<uint64_t, ClientRecord> m_clients;
    // Bit k while slot k is taken; sent as clientSlots in every header.
    uint32_t m_clientSlots = 0;
    // Oldest first.
    std::deque<std::shared_ptr<const Snapshot>> m_snapshots;
    StateSync::WorldState m_worldState;
    uint32_t m_snapshotCounter = 0;
    // Per client, its messages waiting for acknowledgement, oldest first.
    std::map<uint64_t, std::deque<PendingAck>> m_pendingAcks;
    int64_t m_tickInterval = kDefaultTickMilliseconds;
    std::atomic<bool> m_stop{true};
    std::shared_ptr<std::thread> m_tickThread;
    // Incomplete fragment groups of state records, per client.
    std::map<uint64_t, Network::RecordJoiner> m_fragmentGroups;
    // Per connection, the TCP message being collected.
    std::map<StreamKey, TCPStream> m_tcpStreams;
    uint64_t m_messageOrder = 0;
    // Connections closed for a bad stream, and when: their late pieces are dropped.
    std::map<StreamKey, int64_t> m_closedStreams;
    Network::JoinCookies m_joinCookies;
    Network::DroppedDatagrams m_droppedDatagrams{"S: ", LogWarning};
    int m_challengesThisTick = 0;
    int64_t m_discoverySecond = 0;
    int m_discoveryReplies = 0;
    int64_t m_slotsFullLogged = 0;
    uint32_t m_slotsPerAddress = kDefaultSlotsPerAddress;
    // The user audio record as the last tick saw it, and per slot the ticks its
    // newest block is still relayed in.
    std::vector<char> m_lastVoice;
    std::array<int, 32> m_voiceTicksLeft{};
    // Under m_mutex.
    Holdings m_holdings;
    // The client list that GetClientInfo reads, the name and the access code.
    std::mutex m_mutex;
    std::atomic<bool> m_updateSecretary{false};
    std::string m_lastImageName;
    // Per slot, the address of the client holding it (0 while free): the only peer
    // whose TCP connection that slot's port keeps.
    std::array<std::atomic<uint32_t>, 32> m_slotAddresses{};
    // Records read and not applied are read into this state.
    StateSync::WorldState m_ignoredState;
    std::vector<ClientInfo> m_clientInfo;

    TransportFactory m_transportFactory;
    Network::NetworkEndpoints m_endpoints;
    Clock m_clock;
};
