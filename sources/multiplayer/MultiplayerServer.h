#pragma once

#include "network/NetworkEndpoints.h"
#include "network/Packet.h"
#include "network/RecordFragments.h"
#include "network/TCPMessages.h"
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
#include <vector>

class PacketManager;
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
    // Creates the record of a new address; null when every slot is taken.
    ClientRecord* AddClient(uint64_t key, uint32_t address, uint16_t port);
    void TakeAcknowledgements(ClientRecord& client, uint64_t key, uint32_t ack, uint32_t ackBitfield,
                              bool advanceSnapshot);
    void Reply(const std::vector<char>& datagram, uint32_t address, uint16_t port);
    void ReportStatus(double seconds);
    void DrainUDP();
    void DrainTCP();
    void TimeOutClients();
    void Spin(double seconds);

    // State transmission: the state as sent this tick, which becomes its snapshot.
    std::shared_ptr<const Snapshot> TransmitToClients();
    void SendWorldStateDelta(Transmission& transmission, const Delivery& delivery);
    void RelayVoice(Transmission& transmission, const Delivery& delivery);
    void SendImageMessage(uint32_t previousSlots);
    void TakeSnapshot(std::shared_ptr<const Snapshot> snapshot);

    int64_t Now() const;

    std::shared_ptr<PacketManager> m_udpManager;
    std::array<std::shared_ptr<PacketManager>, 32> m_tcpManagers;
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
    std::deque<PendingAck> m_pendingAcks;
    int64_t m_tickInterval = kDefaultTickMilliseconds;
    std::atomic<bool> m_stop{true};
    std::shared_ptr<std::thread> m_tickThread;
    // Incomplete fragment groups of state records, per client.
    std::map<uint64_t, Network::RecordJoiner> m_fragmentGroups;
    // Per slot, the TCP message being collected.
    std::map<uint32_t, Network::TCPMessageCollector> m_tcpMessages;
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
