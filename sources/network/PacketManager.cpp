#include "network/PacketManager.h"

#include "platform/threads/ThreadId.h"
#include "tqframework/profiler/Profiler.h"

void PacketManager::WaitUntilSent()
{
    std::unique_lock<std::mutex> lock(m_sendLock);
    m_drainedSignal.wait(lock, [this] { return (m_sendQueue.empty() && !m_sendInFlight) || m_stop.load(); });
}

Network::Packet PacketManager::PopPacket()
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    if (m_receiveQueue.empty())
        return Network::Packet();
    Network::Packet oldest = std::move(m_receiveQueue.front());
    m_receiveQueue.pop_front();
    m_receivedBytes -= oldest.GetLength();
    return oldest;
}

void PacketManager::SendPacket(const Network::Packet& packet)
{
    if (!packet.GetData())
        return;
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_sendQueue.push_back(packet);
    m_sendBytes += packet.GetLength();
    TrimSendQueueLocked();
    m_workSignal.notify_one();
}

void PacketManager::SendInPlaceOf(const std::vector<Network::Packet>& packets)
{
    if (packets.empty())
        return;
    const uint32_t address = packets.front().GetAddress();
    const uint16_t port = packets.front().GetPort();
    std::lock_guard<std::mutex> lock(m_sendLock);
    std::deque<Network::Packet> queue;
    bool placed = false;
    const auto place = [&] {
        for (const Network::Packet& packet : packets)
            if (packet.GetData())
                queue.push_back(packet);
        placed = true;
    };
    for (Network::Packet& waiting : m_sendQueue)
    {
        if (waiting.GetAddress() != address || waiting.GetPort() != port)
            queue.push_back(std::move(waiting));
        else if (!placed)
            place();
    }
    if (!placed)
        place();
    m_sendQueue = std::move(queue);
    m_sendBytes = 0;
    for (const Network::Packet& packet : m_sendQueue)
        m_sendBytes += packet.GetLength();
    TrimSendQueueLocked();
    m_workSignal.notify_one();
}

void PacketManager::TrimSendQueueLocked()
{
    if (!m_dropOldestSent)
        return;
    while (!m_sendQueue.empty() &&
           (m_sendQueue.size() > m_limits.sendPackets || m_sendBytes > m_limits.sendBytes))
    {
        m_sendBytes -= m_sendQueue.front().GetLength();
        m_sendQueue.pop_front();
        ++m_droppedSend;
    }
}

void PacketManager::SetQueueLimits(const QueueLimits& limits)
{
    std::scoped_lock lock(m_receiveLock, m_sendLock);
    m_limits = limits;
}

PacketManager::QueueSizes PacketManager::GetQueueSizes()
{
    QueueSizes sizes;
    {
        std::lock_guard<std::mutex> lock(m_receiveLock);
        sizes.receivedPackets = m_receiveQueue.size();
        sizes.receivedBytes = m_receivedBytes;
        sizes.droppedReceived = m_droppedReceived;
    }
    std::lock_guard<std::mutex> lock(m_sendLock);
    sizes.sendPackets = m_sendQueue.size();
    sizes.sendBytes = m_sendBytes;
    sizes.droppedSend = m_droppedSend;
    return sizes;
}

bool PacketManager::HasReceiveRoom()
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    return m_receiveQueue.size() < m_limits.receivePackets && m_receivedBytes < m_limits.receiveBytes;
}

int PacketManager::GetPacketCount()
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    return static_cast<int>(m_receiveQueue.size());
}

void PacketManager::PushReceived(Network::Packet packet)
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    m_receivedBytes += packet.GetLength();
    m_receiveQueue.push_back(std::move(packet));
    if (!m_dropOldestReceived)
        return;
    while (m_receiveQueue.size() > m_limits.receivePackets || m_receivedBytes > m_limits.receiveBytes)
    {
        m_receivedBytes -= m_receiveQueue.front().GetLength();
        m_receiveQueue.pop_front();
        ++m_droppedReceived;
    }
}

void PacketManager::NotifyAll()
{
    // Under the lock, so that a worker between its check and its wait does not miss it.
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_workSignal.notify_all();
    m_drainedSignal.notify_all();
}

void PacketManager::ReportWorking(bool working)
{
    Profiler::Instance().SetThreadBusy(TQ::Platform::GetCurrentThreadNumericId(),
                                       working ? Profiler::Working : Profiler::Waiting);
}
