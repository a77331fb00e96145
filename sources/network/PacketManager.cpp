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
    return oldest;
}

void PacketManager::SendPacket(const Network::Packet& packet)
{
    if (!packet.GetData())
        return;
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_sendQueue.push_back(packet);
    m_workSignal.notify_one();
}

int PacketManager::GetPacketCount()
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    return static_cast<int>(m_receiveQueue.size());
}

void PacketManager::PushReceived(Network::Packet packet)
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    m_receiveQueue.push_back(std::move(packet));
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
