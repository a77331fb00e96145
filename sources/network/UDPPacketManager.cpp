#include "network/UDPPacketManager.h"

#include "tqframework/logging/Logging.h"

UDPPacketManager::UDPPacketManager(uint16_t localPort, uint32_t bindAddress) : m_socket(localPort, bindAddress)
{
}

UDPPacketManager::~UDPPacketManager()
{
    m_stop.store(true);
    LogMessage(LogInfo, "UDPPacketManager. Waiting for workers to finish");
    NotifyAll();
    if (m_sendWorker.joinable())
        m_sendWorker.join();
    // Wakes the receive worker out of its wait for a datagram.
    m_socket.Close();
    if (m_receiveWorker.joinable())
        m_receiveWorker.join();
    LogMessage(LogInfo, "UDPPacketManager. Done, all workers are deleted");
}

void UDPPacketManager::Start()
{
    // A manager runs once: its workers end only with it.
    if (m_sendWorker.joinable())
        return;
    m_stop.store(false);
    m_receiveBuffer.resize(kReceiveBufferSize);
    if (m_socket.IsBound())
        StartReceiveWorker();
    m_sendWorker = std::thread(&UDPPacketManager::SendLoop, this);
}

void UDPPacketManager::Close()
{
    m_socket.Close();
}

uint16_t UDPPacketManager::GetLocalPort() const
{
    return m_socket.GetLocalPort();
}

void UDPPacketManager::StartReceiveWorker()
{
    m_receiving.store(true);
    m_receiveWorker = std::thread(&UDPPacketManager::ReceiveLoop, this);
}

void UDPPacketManager::ReceiveLoop()
{
    while (!m_stop.load())
    {
        ReportWorking(false);
        SocketEndpoint sender;
        const int received = m_socket.ReceiveFrom(m_receiveBuffer.data(), m_receiveBuffer.size(), sender);
        // A closed socket fails every receive at once: nothing more will come.
        if (m_socket.IsClosed())
            break;
        if (received < 0)
        {
            LogMessage(LogWarning, "recvfrom");
            ZVLOG_LOCATION();
            continue;
        }
        if (static_cast<size_t>(received) > m_receiveBuffer.size())
        {
            LogMessage(LogWarning, "A datagram of %d bytes does not fit the receive buffer and is dropped", received);
            continue;
        }
        ReportWorking(true);
        Network::Packet packet(m_receiveBuffer.data(), static_cast<size_t>(received));
        packet.SetEndpoint(sender.port, sender.address);
        PushReceived(std::move(packet));
    }
    ReportWorking(false);
}

void UDPPacketManager::SendLoop()
{
    while (!m_stop.load())
    {
        Network::Packet packet;
        {
            std::unique_lock<std::mutex> lock(m_sendLock);
            while (m_sendQueue.empty())
            {
                if (m_stop.load())
                    return;
                ReportWorking(false);
                m_drainedSignal.notify_all();
                m_workSignal.wait(lock);
            }
            packet = m_sendQueue.front();
            m_sendQueue.pop_front();
            m_sendBytes -= packet.GetLength();
            m_sendInFlight = true;
        }
        ReportWorking(true);
        if (m_sendPacer)
            m_sendPacer();

        const SocketEndpoint receiver{packet.GetAddress(), packet.GetPort()};
        if (packet.IsBroadcast())
            m_socket.SetBroadcast(true);
        if (m_socket.SendTo(packet.GetData(), packet.GetLength(), receiver) < 0)
        {
            LogMessage(LogWarning, "sendto");
            ZVLOG_LOCATION();
        }
        // A socket that the system bound on this send can receive the replies now.
        else if (!m_receiving.load() && m_socket.IsBound())
        {
            StartReceiveWorker();
        }
        if (packet.IsBroadcast())
            m_socket.SetBroadcast(false);
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_sendInFlight = false;
    }
    ReportWorking(false);
}
