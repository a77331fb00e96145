#pragma once

#include "network/PacketManager.h"
#include "platform/sockets/TCPSocket.h"

#include <cstdint>
#include <functional>
#include <memory>

struct TCPPacketManagerOptions
{
    // Where the socket binds: every interface unless a test asks for one.
    uint32_t bindAddress = kAnyAddress;
    // Milliseconds of a monotonic clock for the keep-alive timer; the engine's
    // clock when empty.
    std::function<uint64_t()> clock;
    // The listening form keeps only the connections this accepts (by the peer's
    // IPv4 address); every connection when empty.
    TCPSocket::AcceptFilter acceptFilter;
    // The listening form keeps at most this many connections at a time; 0 for no limit.
    size_t maxConnections = 0;
    // Received bytes waiting for the owner beyond which the receive worker stops
    // reading until the owner has taken some: the peers' sends then wait in the
    // system's buffers.
    size_t receiveQueueBytes = size_t{1} << 20;
};

// Packets over TCP. The listening form accepts connections on its port, marks each
// received piece with the address and port of its connection, and sends every
// packet to each of them, keeping queued packets until the first one has arrived.
// The connecting form connects from a port of its local range, sends a keep-alive
// after a second without traffic and reconnects once when a send fails.
class TCPPacketManager : public PacketManager
{
public:
    static constexpr size_t kReceiveBufferSize = 1400;
    // Quiet time after which a connecting side sends a keep-alive.
    static constexpr uint64_t kKeepAliveMilliseconds = 1000;

    // The listening form.
    explicit TCPPacketManager(uint16_t listeningPort, const TCPPacketManagerOptions& options = {});
    // The connecting form.
    TCPPacketManager(uint16_t firstLocalPort, uint16_t lastLocalPort, const TCPPacketManagerOptions& options = {});
    ~TCPPacketManager();

    // Readies the manager; its owner calls it once after construction.
    void Reset();
    // Listens and starts the accept, receive and send workers; false when the port
    // could not be bound or listened on (another program holds it), and nothing starts.
    bool Listen();
    // Connects and starts the workers; false when no connection was made. A
    // manager that is still connected is closed first.
    bool Connect(uint32_t address, uint16_t port);
    // Stops the receive worker and closes the connections; Connect starts again.
    void Close() override;
    // Drops every packet not sent yet.
    void ClearSendQueue();
    // The listening form: closes the connection from that peer (the address and
    // port its pieces carry) and drops its pieces not taken yet. False when there
    // was none.
    bool CloseConnectionFrom(uint32_t address, uint16_t port);
    // Set while the owner queues the pieces of one message: no keep-alive comes
    // between them.
    void SetSending(bool sending);
    uint16_t GetLocalPort() const;

private:
    enum class SendResult
    {
        Sent,
        Failed,
        Stopped,
    };

    bool Stopping() const { return m_stop.load() || m_destroying.load(); }
    void UseStreamLimits(const TCPPacketManagerOptions& options);
    // The connections of a listener, or the own socket of a connecting side.
    std::vector<SocketHandle> GetPeers() const;
    void AcceptLoop();
    void ReceiveLoop();
    void SendLoop();
    SendResult SendWhole(SocketHandle connection, const Network::Packet& packet);
    void QueueKeepAlive();
    void Reconnect();
    void CloseLocked();
    bool ConnectLocked(uint32_t address, uint16_t port);
    void StartReceiveWorker();
    void StartSendWorker();

    TCPSocket m_socket;
    const bool m_listening;
    const std::function<uint64_t()> m_clock;
    std::thread m_acceptWorker;
    // Under the send lock.
    std::unique_ptr<Network::Packet> m_keepAlive;
    bool m_sendWorkerRunning = false;

    std::atomic<bool> m_connectFailed{false};
    std::atomic<uint32_t> m_remoteAddress{0};
    std::atomic<uint16_t> m_remotePort{0};
    std::atomic<bool> m_sending{false};
    // Set once by the destructor; unlike the stop flag, a reconnect never clears it.
    std::atomic<bool> m_destroying{false};
    // Serialises Connect, Close and the send worker's reconnect.
    std::mutex m_controlLock;
};
