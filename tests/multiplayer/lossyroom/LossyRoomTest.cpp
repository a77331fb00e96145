// Client processes in a room through a relay on 127.0.0.1 that drops 5 % of the
// datagrams and duplicates or holds back 2 %: every client ends with the server's
// heads, and the server never loses one of them; also with a stranger abusing the
// server's ports for a while, and with ticks that fall behind and a send worker
// too slow for the room. The figures are printed; bench/room runs the long version.

#include "LossyRoom.h"

#include "network/RecordFragments.h"
#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
void ExpectEveryClientConverged(const Room::Result& result, int clients)
{
    for (const std::string& report : result.reports)
        std::printf("  client: %s", report.empty() ? "(nothing)\n" : report.c_str());
    EXPECT_EQ(result.joined, clients);
    EXPECT_EQ(result.ticksShort, 0);
    ASSERT_EQ(result.reports.size(), static_cast<size_t>(clients));
    for (const std::string& report : result.reports)
        EXPECT_NE(report.find("slot "), std::string::npos) << report;
    EXPECT_EQ(result.converged, clients);
}

// What the server held at any tick stayed within its own bounds and the
// transports' limits, and its resident memory grew by less than all of them.
void ExpectHoldingsWithinTheBounds(const Room::Result& result)
{
    const PacketManager::QueueLimits limits;
    EXPECT_LE(result.peak.fragmentBytes, MultiplayerServer::kMaxFragmentBytes);
    EXPECT_LE(result.peak.tcpPendingBytes, MultiplayerServer::kMaxTCPPendingBytes);
    EXPECT_LE(result.peak.receivedBytes, limits.receiveBytes);
    EXPECT_LE(result.peak.sendBytes, limits.sendBytes);
    EXPECT_LE(result.peak.pendingAcks, result.peak.clients * MultiplayerServer::kHistoryLength);
    // Besides the bounds: the stream transports' queues, and a sanitizer's quarantine
    // of freed memory (256 MB), which a plain build does not have.
    const uint64_t bound = MultiplayerServer::kMaxFragmentBytes + MultiplayerServer::kMaxTCPPendingBytes +
                           limits.receiveBytes + limits.sendBytes + (uint64_t{64} << 20) + (uint64_t{256} << 20);
    EXPECT_LT(result.residentPeak, result.residentAfterWarmUp + bound);
    // Nothing of the burst is held at the end: no fragment group outlives its time-out.
    EXPECT_EQ(result.endHoldings.fragmentBytes, 0u);
}
} // namespace

TEST(LossyRoom, EightClientsConvergeOnTheServersStateAndNoneIsDropped)
{
    TaskManager::GetInstance().SetThreadCount(2);
    Room::Options options;
    options.clients = 8;
    options.movingSeconds = 60.0;
    options.clientProgram = ZV_ROOM_CLIENT;
    const Room::Result result = Room::Run(options);
    result.Print(stdout, options.clients);

    ExpectEveryClientConverged(result, options.clients);
    // The relay did lose and disorder datagrams.
    EXPECT_GT(result.counts.dropped, result.counts.forwarded / 40);
    EXPECT_GT(result.counts.duplicated + result.counts.reordered, 0u);
}

// A stranger sends 2000 datagrams a second from 64 ports: junk of every kind,
// fragments that never complete, join requests; eight of its ports join and fill
// their groups; it opens TCP connections that send junk, a length of 2^63, 8 MiB
// that never complete and floods of empty messages. Its other ports get nothing
// but challenges, the server's holdings stay within their bounds and the clients
// converge.
TEST(LossyRoom, AStrangerAtTheDoorLeavesMemoryBoundedAndTheClientsConverge)
{
    TaskManager::GetInstance().SetThreadCount(2);
    Room::Options options;
    options.clients = 8;
    options.movingSeconds = 34.0;
    options.clientProgram = ZV_ROOM_CLIENT;
    options.strangerProgram = ZV_ROOM_STRANGER;
    options.strangerSeconds = 10.0;
    // Its own seed, so its ports differ from those of a room test running beside it.
    options.plan.seed = 184;
    const Room::Result result = Room::Run(options);
    result.Print(stdout, options.clients);

    ExpectEveryClientConverged(result, options.clients);
    ExpectHoldingsWithinTheBounds(result);
    unsigned long long datagrams = 0;
    unsigned long long bytes = 0;
    unsigned long long challenges = 0;
    int admitted = 0;
    int connections = 0;
    int closed = 0;
    unsigned long long discoveryReplies = 0;
    unsigned long long back = 0;
    ASSERT_EQ(std::sscanf(result.strangerReport.c_str(),
                          "stranger sent %llu datagrams %llu bytes, %llu challenges, %d admitted, %d tcp connections "
                          "(%d closed by the server), %llu discovery replies, %llu datagrams back",
                          &datagrams, &bytes, &challenges, &admitted, &connections, &closed, &discoveryReplies, &back),
              8)
        << result.strangerReport;
    // It asks for 20,000; on a loaded machine it gets fewer out, but still a flood.
    EXPECT_GT(datagrams, 1000u);
    EXPECT_GT(admitted, 0);
    EXPECT_GT(connections, 0);
    // Nothing but challenges (and the budgeted answers to discovery requests) went
    // to the ports that did not join.
    EXPECT_EQ(back, 0u);
    EXPECT_LE(discoveryReplies, static_cast<unsigned long long>(MultiplayerServer::kMaxDiscoveryRepliesPerSecond) *
                                    static_cast<unsigned long long>(options.strangerSeconds + 1));
    // The ports that joined held fragments while they ran.
    EXPECT_GT(result.peak.fragmentBytes, 0u);
}

// Every 25th tick is followed by half a second of nothing, and the server's send
// worker manages 200 datagrams a second, half of what the room needs: the server
// sends fewer, newer states instead of queueing, and the clients converge.
TEST(LossyRoom, TicksThatFallBehindAndASlowSenderKeepMemoryBoundedAndTheClientsConverge)
{
    TaskManager::GetInstance().SetThreadCount(2);
    Room::Options options;
    options.clients = 8;
    options.movingSeconds = 20.0;
    options.clientProgram = ZV_ROOM_CLIENT;
    options.tickStallEvery = 25;
    options.tickStallMilliseconds = 500;
    options.sendPaceMicroseconds = 5000;
    options.plan.seed = 185;
    const Room::Result result = Room::Run(options);
    result.Print(stdout, options.clients);

    ExpectEveryClientConverged(result, options.clients);
    ExpectHoldingsWithinTheBounds(result);
    // At most about one message a client waits to be sent: the newer took the older's place.
    EXPECT_LE(result.peak.sendPackets, static_cast<size_t>(options.clients) * 16);
    EXPECT_EQ(result.endHoldings.udp.droppedSend, 0u);
}
