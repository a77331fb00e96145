#include "network/TCPPacketManager.h"

#include "network/TCPMessages.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtexture/Clock.h"

#include <algorithm>
#include <chrono>

namespace
{
void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
} // namespace

TCPPacketManager::TCPPacketManager(uint16_t listeningPort, const TCPPacketManagerOptions& options)
    : m_socket(TCPSocket::Role::Listening, listeningPort, 0, options.bindAddress), m_listening(true),
      m_clock(options.clock ? options.clock : &TQ::GetTimeMilliseconds)
{
    UseStreamLimits(options);
    m_receiveBuffer.resize(kReceiveBufferSize);
    if (options.acceptFilter)
        m_socket.SetAcceptFilter(options.acceptFilter);
    m_socket.SetMaxConnections(options.maxConnections);
}

TCPPacketManager::TCPPacketManager(uint16_t firstLocalPort, uint16_t lastLocalPort,
                                   const TCPPacketManagerOptions& options)
    : m_socket(TCPSocket::Role::Connecting, firstLocalPort, lastLocalPort, options.bindAddress), m_listening(false),
      m_clock(options.clock ? options.clock : &TQ::GetTimeMilliseconds)
{
    UseStreamLimits(options);
    m_receiveBuffer.resize(kReceiveBufferSize);
}

void TCPPacketManager::UseStreamLimits(const TCPPacketManagerOptions& options)
{
    // A stream loses nothing: the receive worker waits for room instead.
    m_dropOldestReceived = false;
    m_dropOldestSent = false;
    QueueLimits limits;
    limits.receiveBytes = std::max<size_t>(options.receiveQueueBytes, kReceiveBufferSize);
    SetQueueLimits(limits);
}

TCPPacketManager::~TCPPacketManager()
{
    m_destroying.store(true);
    m_stop.store(true);
    LogMessage(LogInfo, "TCPPacketManager. Waiting for workers to finish");
    NotifyAll();
    // Ends a send that waits for room and a reconnect that waits for its peer.
    m_socket.Close();
    if (m_sendWorker.joinable())
        m_sendWorker.join();
    m_stop.store(true);
    NotifyAll();
    m_socket.Close();
    m_remoteAddress.store(0);
    m_remotePort.store(0);
    if (m_receiveWorker.joinable())
        m_receiveWorker.join();
    if (m_acceptWorker.joinable())
        m_acceptWorker.join();
    LogMessage(LogInfo, "TCPPacketManager. Done, all workers are deleted");
    m_keepAlive.reset();
}

void TCPPacketManager::Reset()
{
    m_stop.store(false);
    m_receiveBuffer.resize(kReceiveBufferSize);
}

bool TCPPacketManager::Listen()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    if (m_acceptWorker.joinable())
        return true;
    if (!m_socket.Listen())
        return false;
    m_acceptWorker = std::thread(&TCPPacketManager::AcceptLoop, this);
    StartReceiveWorker();
    StartSendWorker();
    return true;
}

bool TCPPacketManager::Connect(uint32_t address, uint16_t port)
{
    std::lock_guard<std::mutex> control(m_controlLock);
    return ConnectLocked(address, port);
}

bool TCPPacketManager::ConnectLocked(uint32_t address, uint16_t port)
{
    if (m_receiveWorker.joinable())
        CloseLocked();
    {
        // The send worker decides under this lock whether to end.
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_stop.store(false);
    }
    if (m_socket.Connect(address, port) == -1)
    {
        m_connectFailed.store(true);
        return false;
    }
    m_connectFailed.store(false);
    m_remoteAddress.store(address);
    m_remotePort.store(port);
    StartSendWorker();
    StartReceiveWorker();
    return true;
}

void TCPPacketManager::Close()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    CloseLocked();
}

void TCPPacketManager::CloseLocked()
{
    m_stop.store(true);
    NotifyAll();
    m_socket.Close();
    m_remoteAddress.store(0);
    m_remotePort.store(0);
    if (m_receiveWorker.joinable())
        m_receiveWorker.join();
}

void TCPPacketManager::ClearSendQueue()
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_sendQueue.clear();
    m_sendBytes = 0;
}

bool TCPPacketManager::CloseConnectionFrom(uint32_t address, uint16_t port)
{
    if (!m_listening)
        return false;
    const bool closed = m_socket.CloseConnectionFrom(SocketEndpoint{address, port});
    std::lock_guard<std::mutex> lock(m_receiveLock);
    std::erase_if(m_receiveQueue, [&](const Network::Packet& piece) {
        const bool from = piece.GetAddress() == address && piece.GetPort() == port;
        if (from)
            m_receivedBytes -= piece.GetLength();
        return from;
    });
    return closed;
}

void TCPPacketManager::SetSending(bool sending)
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_sending.store(sending);
    // A keep-alive held back meanwhile may go now.
    if (!sending)
        m_workSignal.notify_one();
}

uint16_t TCPPacketManager::GetLocalPort() const
{
    return m_socket.GetLocalPort();
}

void TCPPacketManager::StartReceiveWorker()
{
    m_receiveWorker = std::thread(&TCPPacketManager::ReceiveLoop, this);
}

void TCPPacketManager::StartSendWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (m_sendWorkerRunning)
            return;
        m_sendWorkerRunning = true;
    }
    // A worker that a close ended has made its last decision; only its return is left.
    if (m_sendWorker.joinable())
        m_sendWorker.join();
    m_sendWorker = std::thread(&TCPPacketManager::SendLoop, this);
}

std::vector<SocketHandle> TCPPacketManager::GetPeers() const
{
    if (m_listening)
        return m_socket.GetConnections();
    return {m_socket.GetHandle()};
}

void TCPPacketManager::AcceptLoop()
{
    while (!Stopping())
    {
        Sleep(50);
        m_socket.AcceptPending();
    }
}

void TCPPacketManager::ReceiveLoop()
{
    uint64_t lastActivity = m_clock();
    while (!Stopping())
    {
        const std::vector<SocketHandle> connections = GetPeers();
        if (connections.empty())
        {
            Sleep(50);
            continue;
        }
        // One piece from each connection in turn; the worker rests only after a turn
        // in which none had anything, so that an idle connection does not slow a busy one.
        bool anything = false;
        for (SocketHandle connection : connections)
        {
            if (Stopping())
                break;
            // The owner has not taken what came: the peers wait until it has.
            if (!HasReceiveRoom())
                break;
            const int received = m_socket.Receive(connection, m_receiveBuffer.data(), m_receiveBuffer.size());
            if (received > 0)
            {
                ReportWorking(true);
                anything = true;
                lastActivity = m_clock();
                Network::Packet piece(m_receiveBuffer.data(), static_cast<size_t>(received));
                if (m_listening)
                {
                    const SocketEndpoint peer = m_socket.GetPeer(connection);
                    piece.SetEndpoint(peer.port, peer.address);
                }
                PushReceived(std::move(piece));
                continue;
            }
            if (received == 0)
            {
                m_socket.CloseConnection(connection, m_listening);
            }
            else
            {
                const uint64_t now = m_clock();
                if (!m_listening && !m_sending.load() && !m_connectFailed.load() &&
                    now > lastActivity + kKeepAliveMilliseconds)
                {
                    QueueKeepAlive();
                    lastActivity = now;
                }
            }
        }
        if (!anything)
        {
            ReportWorking(false);
            Sleep(10);
        }
    }
    ReportWorking(false);
}

void TCPPacketManager::QueueKeepAlive()
{
    // An empty message: its length field alone, 0.
    const char zeros[Network::kTCPHeaderSize] = {};
    auto keepAlive = std::make_unique<Network::Packet>(zeros, sizeof(zeros));
    keepAlive->SetEndpoint(m_remotePort.load(), m_remoteAddress.load());
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_keepAlive = std::move(keepAlive);
    m_workSignal.notify_one();
}

void TCPPacketManager::SendLoop()
{
    for (;;)
    {
        Network::Packet packet;
        bool fromQueue = false;
        {
            std::unique_lock<std::mutex> lock(m_sendLock);
            for (;;)
            {
                if (Stopping())
                {
                    m_sendWorkerRunning = false;
                    ReportWorking(false);
                    return;
                }
                if (!m_sendQueue.empty())
                {
                    packet = m_sendQueue.front();
                    fromQueue = true;
                    break;
                }
                if (m_keepAlive && !m_sending.load())
                {
                    packet = *m_keepAlive;
                    m_keepAlive.reset();
                    break;
                }
                ReportWorking(false);
                m_drainedSignal.notify_all();
                m_workSignal.wait(lock);
            }
        }
        ReportWorking(true);

        const std::vector<SocketHandle> connections = GetPeers();
        if (connections.empty())
        {
            // The packet stays at the head of the queue until a client has connected.
            Sleep(10);
            continue;
        }

        bool stopped = false;
        for (SocketHandle connection : connections)
        {
            const SendResult result = SendWhole(connection, packet);
            if (result == SendResult::Stopped)
            {
                stopped = true;
                break;
            }
            // A listener leaves a broken connection to its receive worker, which drops it.
            if (result == SendResult::Failed && !m_listening)
                Reconnect();
        }
        if (stopped || !fromQueue)
            continue;

        std::lock_guard<std::mutex> lock(m_sendLock);
        // Unless the queue was cleared meanwhile, the head is still the packet just sent.
        if (!m_sendQueue.empty() && m_sendQueue.front().GetData() == packet.GetData())
        {
            m_sendBytes -= m_sendQueue.front().GetLength();
            m_sendQueue.pop_front();
        }
    }
}

TCPPacketManager::SendResult TCPPacketManager::SendWhole(SocketHandle connection, const Network::Packet& packet)
{
    // The rest of a packet that the system took only in part goes out before
    // anything else on this connection, or the stream would be corrupted.
    size_t offset = 0;
    const size_t length = packet.GetLength();
    while (offset < length)
    {
        const int sent = m_socket.Send(connection, packet.GetData() + offset, length - offset);
        if (sent > 0)
        {
            offset += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && !Socket::IsWouldBlock(Socket::LastError()))
            return SendResult::Failed;
        if (Stopping())
            return SendResult::Stopped;
        Sleep(10);
    }
    return SendResult::Sent;
}

void TCPPacketManager::Reconnect()
{
    if (m_destroying.load())
        return;
    std::lock_guard<std::mutex> control(m_controlLock);
    // The owner may have closed the manager while this send failed.
    if (m_destroying.load() || m_stop.load())
        return;
    const uint32_t address = m_remoteAddress.load();
    const uint16_t port = m_remotePort.load();
    CloseLocked();
    if (!ConnectLocked(address, port))
        LogMessage(LogWarning, "TCPPacketManager. Reconnecting to port %u failed", port);
}
