#pragma once

#include "network/Packet.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
    // How much each queue may hold. A datagram transport drops the oldest packets
    // beyond them: state is replaced by the next one anyway, and a peer that sends
    // faster than its packets are taken must not grow the process. A stream
    // transport stops reading instead (its queued pieces cannot be dropped without
    // corrupting the stream) and leaves its send queue alone.
    struct QueueLimits
    {
        size_t receivePackets = 16384;
        size_t receiveBytes = size_t{16} << 20;
        size_t sendPackets = 16384;
        size_t sendBytes = size_t{16} << 20;
    };
    struct QueueSizes
    {
        size_t receivedPackets = 0;
        size_t receivedBytes = 0;
        size_t sendPackets = 0;
        size_t sendBytes = 0;
        // Packets dropped so far to keep within the limits.
        uint64_t droppedReceived = 0;
        uint64_t droppedSend = 0;
    };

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
    // Queues packets that all go to one endpoint in place of the packets still
    // waiting for that endpoint, where the first of those waited: a newer state
    // goes out instead of an older one, in its turn. Appends when none waits.
    virtual void SendInPlaceOf(const std::vector<Network::Packet>& packets);

    void SetQueueLimits(const QueueLimits& limits);
    QueueSizes GetQueueSizes();

protected:
    PacketManager() = default;
    ~PacketManager() = default;
    PacketManager(const PacketManager&) = delete;
    PacketManager& operator=(const PacketManager&) = delete;

    void PushReceived(Network::Packet packet);
    // True while the receive queue holds less than its limits.
    bool HasReceiveRoom();
    // Under the send lock: drops the oldest queued packets beyond the limits.
    void TrimSendQueueLocked();
    // Wakes every worker that waits on either signal.
    void NotifyAll();
    // What the calling worker does, for the profiler's thread list.
    static void ReportWorking(bool working);

    std::vector<char> m_receiveBuffer;
    std::atomic<bool> m_stop{false};
    std::thread m_receiveWorker;
    std::thread m_sendWorker;

    // Whether PushReceived drops the oldest packets beyond the limits; a stream
    // transport leaves it to its receive worker to stop reading.
    bool m_dropOldestReceived = true;
    // Whether SendPacket drops the oldest packets beyond the limits.
    bool m_dropOldestSent = true;

    std::mutex m_receiveLock;
    std::deque<Network::Packet> m_receiveQueue;
    size_t m_receivedBytes = 0;
    uint64_t m_droppedReceived = 0;
    QueueLimits m_limits;

    std::mutex m_sendLock;
    std::deque<Network::Packet> m_sendQueue;
    size_t m_sendBytes = 0;
    uint64_t m_droppedSend = 0;
    // A packet taken off the send queue and not sent yet; under the send lock.
    bool m_sendInFlight = false;
    std::condition_variable m_workSignal;
    std::condition_variable m_drainedSignal;
};
