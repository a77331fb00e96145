#pragma once

#include "network/Packet.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A transport of opaque packets that runs on threads of its own: the owner queues
// packets to send and takes the received ones out of a second queue; the workers
// do the rest. Owners hold the concrete managers, so the destructor is not virtual.
class PacketManager
{
public:
    // Returns once the send worker has sent every queued packet and found the send
    // queue empty, or at once when the manager is stopping.
    virtual void WaitUntilSent();
    // The oldest received packet; an empty one (no data) when none waits.
    virtual Network::Packet PopPacket();
    // Queues a copy for the send worker. A packet without data is not queued.
    virtual void SendPacket(const Network::Packet& packet);
    virtual void Close() = 0;
    // The received packets waiting now. Consumers take this many per pass, so that
    // packets arriving meanwhile wait for the next one.
    virtual int GetPacketCount();

protected:
    PacketManager() = default;
    ~PacketManager() = default;
    PacketManager(const PacketManager&) = delete;
    PacketManager& operator=(const PacketManager&) = delete;

    void PushReceived(Network::Packet packet);
    // Wakes every worker that waits on either signal.
    void NotifyAll();
    // What the calling worker does, for the profiler's thread list.
    static void ReportWorking(bool working);

    std::vector<char> m_receiveBuffer;
    std::atomic<bool> m_stop{false};
    std::thread m_receiveWorker;
    std::thread m_sendWorker;

    std::mutex m_receiveLock;
    std::deque<Network::Packet> m_receiveQueue;

    std::mutex m_sendLock;
    std::deque<Network::Packet> m_sendQueue;
    // A packet taken off the send queue and not sent yet; under the send lock.
    bool m_sendInFlight = false;
    std::condition_variable m_workSignal;
    std::condition_variable m_drainedSignal;
};
