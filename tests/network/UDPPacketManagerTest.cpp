#include "LoopbackPeers.h"
#include "network/UDPPacketManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace LoopbackPeers;

std::string Text(const Network::Packet& packet)
{
    return std::string(packet.GetData(), packet.GetLength());
}

Network::Packet TextPacket(const std::string& text, uint16_t port, uint32_t address = kLoopback)
{
    Network::Packet packet(text.data(), text.size());
    packet.SetEndpoint(port, address);
    return packet;
}

TEST(PacketTest, HoldsItsOwnCopyUpToSixteenBitsOfLength)
{
    const Network::Packet empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetAddress(), 0u);
    EXPECT_EQ(empty.GetPort(), 0);
    EXPECT_FALSE(empty.IsBroadcast());

    std::vector<char> bytes(Network::Packet::kMaxLength + 1, 'x');
    const Network::Packet longest(bytes.data(), Network::Packet::kMaxLength);
    bytes[0] = 'y';
    ASSERT_NE(longest.GetData(), nullptr);
    EXPECT_EQ(longest.GetLength(), Network::Packet::kMaxLength);
    EXPECT_EQ(longest.GetData()[0], 'x');

    // A length that does not fit 16 bits would lose the tail: refused.
    const Network::Packet tooLong(bytes.data(), bytes.size());
    EXPECT_EQ(tooLong.GetData(), nullptr);
    EXPECT_EQ(tooLong.GetLength(), 0);

    // An empty datagram is still a packet.
    const Network::Packet nothing("", 0);
    EXPECT_NE(nothing.GetData(), nullptr);
    EXPECT_EQ(nothing.GetLength(), 0);
}

TEST(UDPPacketManagerTest, QueuesReceivedDatagramsAndLeavesLaterOnesForTheNextPass)
{
    UDPPacketManager manager(0, kLoopback);
    manager.Start();
    const uint16_t port = manager.GetLocalPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(manager.PopPacket().GetData(), nullptr);
    EXPECT_EQ(manager.GetPacketCount(), 0);

    UdpPeer peer;
    for (const char* text : {"a", "b", "c"})
        peer.SendTo(text, port);
    ASSERT_TRUE(WaitFor([&] { return manager.GetPacketCount() == 3; }));
    const int pass = manager.GetPacketCount();
    peer.SendTo("d", port);
    ASSERT_TRUE(WaitFor([&] { return manager.GetPacketCount() == 4; }));

    std::string taken;
    for (int i = 0; i < pass; ++i)
    {
        const Network::Packet packet = manager.PopPacket();
        taken += Text(packet);
        EXPECT_EQ(packet.GetAddress(), kLoopback);
        EXPECT_EQ(packet.GetPort(), peer.Port());
    }
    EXPECT_EQ(taken, "abc");
    EXPECT_EQ(manager.GetPacketCount(), 1);
    EXPECT_EQ(Text(manager.PopPacket()), "d");
    EXPECT_EQ(manager.PopPacket().GetData(), nullptr);
}

TEST(UDPPacketManagerTest, DropsADatagramLongerThanTheReceiveBuffer)
{
    UDPPacketManager manager(0, kLoopback);
    manager.Start();
    UdpPeer peer;
    peer.SendTo(std::string(UDPPacketManager::kReceiveBufferSize + 1, 'L'), manager.GetLocalPort());
    peer.SendTo("short", manager.GetLocalPort());
    ASSERT_TRUE(WaitFor([&] { return manager.GetPacketCount() > 0; }));
    EXPECT_EQ(Text(manager.PopPacket()), "short");
    EXPECT_EQ(manager.GetPacketCount(), 0);
}

TEST(UDPPacketManagerTest, AnUnboundManagerStartsReceivingAfterItsFirstSend)
{
    UDPPacketManager client(0);
    client.Start();
    // Unbound, so no receive worker can run yet.
    EXPECT_EQ(client.GetLocalPort(), 0);

    UdpPeer server;
    client.SendPacket(TextPacket("hello", server.Port()));
    std::string request;
    uint16_t clientPort = 0;
    ASSERT_TRUE(server.Receive(request, clientPort));
    EXPECT_EQ(request, "hello");
    EXPECT_EQ(client.GetLocalPort(), clientPort);

    server.SendTo("welcome", clientPort);
    ASSERT_TRUE(WaitFor([&] { return client.GetPacketCount() == 1; }));
    const Network::Packet reply = client.PopPacket();
    EXPECT_EQ(Text(reply), "welcome");
    EXPECT_EQ(reply.GetPort(), server.Port());
    EXPECT_EQ(reply.GetAddress(), kLoopback);
}

TEST(UDPPacketManagerTest, BroadcastsOnlyThePacketsMarkedForIt)
{
    // On every interface: a broadcast is delivered only to such sockets.
    UdpPeer listener(INADDR_ANY);
    UDPPacketManager client(0);
    client.Start();

    Network::Packet discovery = TextPacket("discover", listener.Port(), kLoopbackBroadcast);
    discovery.SetBroadcast(true);
    client.SendPacket(discovery);
    // Broadcasting is off again: the system refuses this one.
    client.SendPacket(TextPacket("refused", listener.Port(), kLoopbackBroadcast));
    client.SendPacket(TextPacket("direct", listener.Port()));

    std::string received;
    uint16_t senderPort = 0;
    ASSERT_TRUE(listener.Receive(received, senderPort));
    EXPECT_EQ(received, "discover");
    ASSERT_TRUE(listener.Receive(received, senderPort));
    EXPECT_EQ(received, "direct");
}

TEST(UDPPacketManagerTest, WaitUntilSentReturnsOnceTheQueueIsEmpty)
{
    UdpPeer server;
    UDPPacketManager client(0);
    client.Start();
    for (int i = 0; i < 50; ++i)
        client.SendPacket(TextPacket(std::to_string(i), server.Port()));
    client.WaitUntilSent();
    std::string received;
    uint16_t senderPort = 0;
    int count = 0;
    while (server.Receive(received, senderPort, 0))
        ++count;
    EXPECT_EQ(count, 50);
}

TEST(UDPPacketManagerTest, AClosedManagerEndsItsReceiveWorker)
{
    ZvTest::LogCapture log;
    UDPPacketManager manager(0, kLoopback);
    manager.Start();
    const uint16_t port = manager.GetLocalPort();
    UdpPeer peer;
    peer.SendTo("ping", port);
    ASSERT_TRUE(WaitFor([&] { return manager.GetPacketCount() == 1; }));

    manager.Close();
    peer.SendTo("late", port);
    manager.SendPacket(TextPacket("after close", peer.Port()));
    manager.WaitUntilSent();
    EXPECT_TRUE(log.Contains("sendto"));
    // Every receive on the closed socket fails at once: the worker has ended
    // rather than going round logging failures or queuing empty packets.
    EXPECT_FALSE(log.Contains("recvfrom"));
    EXPECT_EQ(manager.GetPacketCount(), 1);
}

TEST(UDPPacketManagerTest, StopsPromptlyWhileItsReceiveWorkerWaits)
{
    auto manager = std::make_unique<UDPPacketManager>(0, kLoopback);
    manager->Start();
    UdpPeer peer;
    peer.SendTo("ping", manager->GetLocalPort());
    ASSERT_TRUE(WaitFor([&] { return manager->GetPacketCount() == 1; }));
    // The receive worker is blocked waiting for the next datagram.
    manager.reset();

    UDPPacketManager neverStarted(0);
}
} // namespace

// Beyond its limits a datagram queue drops its oldest packets, received or to send.
TEST(UDPPacketManagerTest, FullQueuesDropTheirOldestPackets)
{
    UDPPacketManager manager(0, kLoopback);
    PacketManager::QueueLimits limits;
    limits.receivePackets = 4;
    limits.sendBytes = 10;
    manager.SetQueueLimits(limits);
    // The send worker holds its first datagram until the test lets it go.
    std::atomic<bool> go{false};
    manager.SetSendPacer([&go] { WaitFor([&go] { return go.load(); }); });
    manager.Start();

    UdpPeer peer;
    for (int i = 0; i < 10; ++i)
        peer.SendTo(std::to_string(i), manager.GetLocalPort());
    ASSERT_TRUE(WaitFor([&] { return manager.GetQueueSizes().droppedReceived == 6; }));
    std::string taken;
    for (Network::Packet packet = manager.PopPacket(); packet.GetData(); packet = manager.PopPacket())
        taken += Text(packet);
    EXPECT_EQ(taken, "6789");

    UdpPeer receiver;
    manager.SendPacket(TextPacket("held", receiver.Port()));
    ASSERT_TRUE(WaitFor([&] { return manager.GetQueueSizes().sendPackets == 0; }));
    for (const char* text : {"aaaa", "bbbb", "cccc", "dddd"})
        manager.SendPacket(TextPacket(text, receiver.Port()));
    EXPECT_EQ(manager.GetQueueSizes().sendBytes, 8u);
    EXPECT_EQ(manager.GetQueueSizes().droppedSend, 2u);
    go.store(true);
    std::string received;
    uint16_t from = 0;
    for (const char* expected : {"held", "cccc", "dddd"})
    {
        ASSERT_TRUE(receiver.Receive(received, from));
        EXPECT_EQ(received, expected);
    }
}

// Packets for one endpoint take the place of those still waiting for it; the
// others keep their turn.
TEST(UDPPacketManagerTest, NewerPacketsForAnEndpointTakeThePlaceOfTheWaitingOnes)
{
    UDPPacketManager manager(0, kLoopback);
    std::atomic<bool> go{false};
    manager.SetSendPacer([&go] { WaitFor([&go] { return go.load(); }); });
    manager.Start();
    UdpPeer first;
    UdpPeer second;
    manager.SendPacket(TextPacket("in flight", first.Port()));
    ASSERT_TRUE(WaitFor([&] { return manager.GetQueueSizes().sendPackets == 0; }));
    manager.SendPacket(TextPacket("old 1", first.Port()));
    manager.SendPacket(TextPacket("other", second.Port()));
    manager.SendPacket(TextPacket("old 2", first.Port()));
    manager.SendInPlaceOf({TextPacket("new 1", first.Port()), TextPacket("new 2", first.Port())});
    EXPECT_EQ(manager.GetQueueSizes().sendPackets, 3u);
    // For an endpoint with nothing waiting, they go to the end.
    UdpPeer third;
    manager.SendInPlaceOf({TextPacket("last", third.Port())});
    go.store(true);

    std::string received;
    uint16_t from = 0;
    for (const char* expected : {"in flight", "new 1", "new 2"})
    {
        ASSERT_TRUE(first.Receive(received, from));
        EXPECT_EQ(received, expected);
    }
    ASSERT_TRUE(second.Receive(received, from));
    EXPECT_EQ(received, "other");
    ASSERT_TRUE(third.Receive(received, from));
    EXPECT_EQ(received, "last");
    manager.WaitUntilSent();
    EXPECT_FALSE(first.Receive(received, from, 100));
}
