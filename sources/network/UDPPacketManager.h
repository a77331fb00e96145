#pragma once

#include "network/PacketManager.h"
#include "platform/sockets/UDPSocket.h"

#include <functional>

// Datagrams over one UDP socket, with a receive and a send worker.
class UDPPacketManager : public PacketManager
{
public:
    // The receive buffer: a datagram longer than this is dropped.
    static constexpr size_t kReceiveBufferSize = 32768;

    // Port 0 lets the system choose one on the first send; the receive worker
    // starts then. A non-zero port, or any port with a bindAddress, is bound at once.
    explicit UDPPacketManager(uint16_t localPort, uint32_t bindAddress = kAnyAddress);
    ~UDPPacketManager();

    void Start();
    void Close() override;
    // The local port the system bound; 0 before it is bound.
    uint16_t GetLocalPort() const;
    // Called by the send worker before each datagram; a test or a benchmark slows
    // the worker down with it, as a busy machine would. Set before Start.
    void SetSendPacer(std::function<void()> pacer) { m_sendPacer = std::move(pacer); }

private:
    void ReceiveLoop();
    void SendLoop();
    void StartReceiveWorker();

    UDPSocket m_socket;
    std::function<void()> m_sendPacer;
    // Set by whoever starts the receive worker (Start, or the send worker after its
    // first datagram); both run before the destructor joins.
    std::atomic<bool> m_receiving{false};
};
