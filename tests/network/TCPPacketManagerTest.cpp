#include "LoopbackPeers.h"
#include "network/TCPMessages.h"
#include "network/TCPPacketManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace LoopbackPeers;

Network::Packet TextPacket(const std::string& text)
{
    return Network::Packet(text.data(), text.size());
}

// Everything the manager has received so far, in order.
std::string Drain(PacketManager& manager)
{
    std::string bytes;
    for (Network::Packet packet = manager.PopPacket(); packet.GetData(); packet = manager.PopPacket())
        bytes.append(packet.GetData(), packet.GetLength());
    return bytes;
}

bool ReceiveText(PacketManager& manager, std::string& collected, const std::string& expected)
{
    return WaitFor([&] {
        collected += Drain(manager);
        return collected.size() >= expected.size();
    }) && collected == expected;
}

// A clock the test moves by hand; it counts how often the workers read it.
struct ManualClock
{
    std::atomic<uint64_t> now{0};
    std::atomic<uint64_t> reads{0};

    TCPPacketManagerOptions Options()
    {
        TCPPacketManagerOptions options;
        options.bindAddress = kLoopback;
        options.clock = [this] {
            reads.fetch_add(1);
            return now.load();
        };
        return options;
    }
    // Returns once the receive worker has gone round several more times.
    bool WaitForReads(uint64_t count = 5)
    {
        const uint64_t target = reads.load() + count;
        return WaitFor([&] { return reads.load() >= target; });
    }
};

std::unique_ptr<TCPPacketManager> MakeListener()
{
    TCPPacketManagerOptions options;
    options.bindAddress = kLoopback;
    auto server = std::make_unique<TCPPacketManager>(static_cast<uint16_t>(0), options);
    server->Reset();
    server->Listen();
    return server;
}

std::unique_ptr<TCPPacketManager> MakeClient(const TCPPacketManagerOptions& options)
{
    auto client = std::make_unique<TCPPacketManager>(static_cast<uint16_t>(0), static_cast<uint16_t>(0), options);
    client->Reset();
    return client;
}

TEST(TCPPacketManagerTest, AListenerKeepsQueuedPacketsForTheFirstConnection)
{
    auto server = MakeListener();
    for (const char* text : {"one", "two", "three"})
        server->SendPacket(TextPacket(text));

    Handle first = ConnectTo(server->GetLocalPort());
    ASSERT_GE(first.Get(), 0);
    EXPECT_EQ(ReadBytes(first.Get(), 11), "onetwothree");

    // Both connections get every packet.
    Handle second = ConnectTo(server->GetLocalPort());
    SendBytes(second.Get(), "hi");
    std::string fromClients;
    ASSERT_TRUE(ReceiveText(*server, fromClients, "hi"));
    server->SendPacket(TextPacket("both"));
    EXPECT_EQ(ReadBytes(first.Get(), 4), "both");
    EXPECT_EQ(ReadBytes(second.Get(), 4), "both");
    server->WaitUntilSent();

    // A client that leaves is dropped; the others are served and new ones accepted.
    Abort(first);
    Handle third = ConnectTo(server->GetLocalPort());
    SendBytes(third.Get(), "me too");
    fromClients.clear();
    ASSERT_TRUE(ReceiveText(*server, fromClients, "me too"));
    for (int i = 0; i < 20; ++i)
        server->SendPacket(TextPacket("x"));
    server->SendPacket(TextPacket("end"));
    EXPECT_EQ(ReadBytes(second.Get(), 23), std::string(20, 'x') + "end");
    EXPECT_EQ(ReadBytes(third.Get(), 23), std::string(20, 'x') + "end");
}

TEST(TCPPacketManagerTest, ClearSendQueueDropsWhatNoClientHasTaken)
{
    auto server = MakeListener();
    server->SendPacket(TextPacket("stale"));
    server->ClearSendQueue();
    server->SendPacket(TextPacket("fresh"));
    Handle client = ConnectTo(server->GetLocalPort());
    EXPECT_EQ(ReadBytes(client.Get(), 5), "fresh");
}

TEST(TCPPacketManagerTest, AQuietConnectionSendsAKeepAliveEverySecond)
{
    TcpListener peer;
    ManualClock clock;
    auto client = MakeClient(clock.Options());
    ASSERT_TRUE(client->Connect(kLoopback, peer.Port()));
    Handle connection = peer.Accept();
    ASSERT_GE(connection.Get(), 0);
    // The receive worker has taken its start time.
    ASSERT_TRUE(clock.WaitForReads());

    const std::string keepAlive(Network::kTCPHeaderSize, '\0');
    clock.now = 1000;
    ASSERT_TRUE(clock.WaitForReads());
    EXPECT_FALSE(Readable(connection.Get(), 0));

    clock.now = 1001;
    EXPECT_EQ(ReadBytes(connection.Get(), keepAlive.size()), keepAlive);
    clock.now = 2001;
    ASSERT_TRUE(clock.WaitForReads());
    EXPECT_FALSE(Readable(connection.Get(), 0));
    clock.now = 2002;
    EXPECT_EQ(ReadBytes(connection.Get(), keepAlive.size()), keepAlive);

    // Traffic from the peer counts as activity.
    clock.now = 2500;
    SendBytes(connection.Get(), "data");
    std::string received;
    ASSERT_TRUE(ReceiveText(*client, received, "data"));
    clock.now = 3200;
    ASSERT_TRUE(clock.WaitForReads());
    EXPECT_FALSE(Readable(connection.Get(), 0));

    // Nothing comes between the pieces of a message.
    client->SetSending(true);
    clock.now = 10000;
    ASSERT_TRUE(clock.WaitForReads());
    EXPECT_FALSE(Readable(connection.Get(), 0));
    client->SendPacket(TextPacket("piece"));
    EXPECT_EQ(ReadBytes(connection.Get(), 5), "piece");
    client->SetSending(false);
    EXPECT_EQ(ReadBytes(connection.Get(), keepAlive.size()), keepAlive);
}

TEST(TCPPacketManagerTest, ASendErrorReconnectsOnce)
{
    TcpListener peer;
    ManualClock clock;
    auto client = MakeClient(clock.Options());
    ASSERT_TRUE(client->Connect(kLoopback, peer.Port()));
    Handle first = peer.Accept();
    ASSERT_GE(first.Get(), 0);
    client->SendPacket(TextPacket("before"));
    EXPECT_EQ(ReadBytes(first.Get(), 6), "before");

    // The peer resets the connection: the next send fails (without a SIGPIPE
    // ending the process) and the manager connects again.
    Abort(first);
    client->SendPacket(TextPacket("lost"));
    Handle second = peer.Accept();
    ASSERT_GE(second.Get(), 0);
    client->SendPacket(TextPacket("after"));
    EXPECT_EQ(ReadBytes(second.Get(), 5), "after");
    EXPECT_FALSE(peer.HasPending());

    // With the peer gone for good, the reconnect fails and the packet is dropped.
    Abort(second);
    peer.Close();
    client->SendPacket(TextPacket("nobody"));
    client->WaitUntilSent();
}

TEST(TCPPacketManagerTest, CloseThenConnectStartsAgain)
{
    auto server = MakeListener();
    ManualClock clock;
    auto client = MakeClient(clock.Options());
    std::string received;
    for (const std::string text : {"first", "second"})
    {
        ASSERT_TRUE(client->Connect(kLoopback, server->GetLocalPort()));
        client->SendPacket(TextPacket(text));
        received.clear();
        ASSERT_TRUE(ReceiveText(*server, received, text));
        client->Close();
    }
    // A refused connection reports failure.
    TcpListener closed;
    const uint16_t refusedPort = closed.Port();
    closed.Close();
    EXPECT_FALSE(client->Connect(kLoopback, refusedPort));
}

TEST(TCPPacketManagerTest, AMessageSentInChunksArrivesWholeThroughASmallSendBuffer)
{
    TcpListener peer(4096);
    ManualClock clock;
    auto client = MakeClient(clock.Options());
    ASSERT_TRUE(client->Connect(kLoopback, peer.Port()));
    Handle connection = peer.Accept();
    ASSERT_GE(connection.Get(), 0);

    // The system then takes only part of each chunk.
    const int ownSocket = FindOwnSocket(client->GetLocalPort(), peer.Port());
    ASSERT_GE(ownSocket, 0);
    const int sendBuffer = 4096;
    ASSERT_EQ(setsockopt(ownSocket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer)), 0);

    std::vector<char> record(1 << 20);
    std::iota(record.begin(), record.end(), 0);
    const std::vector<char> message = Network::BuildTCPMessage(record);
    client->SetSending(true);
    for (size_t offset = 0; offset < message.size(); offset += Network::kTCPChunkSize)
    {
        const size_t length = std::min(Network::kTCPChunkSize, message.size() - offset);
        client->SendPacket(Network::Packet(message.data() + offset, length));
    }
    client->SetSending(false);

    const std::string received = ReadBytes(connection.Get(), message.size(), 60000);
    ASSERT_EQ(received.size(), message.size());
    EXPECT_TRUE(std::equal(message.begin(), message.end(), received.begin()));
}

TEST(TCPPacketManagerTest, StopsPromptlyWhateverItsWorkersAreDoing)
{
    // A listener with packets waiting for a client that never comes.
    auto server = MakeListener();
    server->SendPacket(TextPacket("waiting"));
    server.reset();

    // A client blocked on a peer that does not read.
    TcpListener peer(4096);
    ManualClock clock;
    auto client = MakeClient(clock.Options());
    ASSERT_TRUE(client->Connect(kLoopback, peer.Port()));
    Handle connection = peer.Accept();
    const std::vector<char> chunk(Network::kTCPChunkSize, 'b');
    for (int i = 0; i < 64; ++i)
        client->SendPacket(Network::Packet(chunk.data(), chunk.size()));
    client.reset();

    // Managers that were never started.
    TCPPacketManager idleListener(static_cast<uint16_t>(0));
    TCPPacketManager idleClient(static_cast<uint16_t>(0), static_cast<uint16_t>(0));
}
} // namespace

// A listener whose owner does not take what came stops reading: the queue stays
// near its limit, the sender waits in the system's buffers, and nothing is lost.
// One connection beyond the listener's limit is closed at once; a connection can
// be closed by its peer's address and port, and its pieces not taken go with it.
TEST(TCPPacketManagerTest, AListenerHoldsLittleLosesNothingAndClosesWhatItIsTold)
{
    TCPPacketManagerOptions options;
    options.bindAddress = kLoopback;
    options.receiveQueueBytes = 8 * TCPPacketManager::kReceiveBufferSize;
    options.maxConnections = 2;
    auto server = std::make_unique<TCPPacketManager>(static_cast<uint16_t>(0), options);
    server->Reset();
    server->Listen();

    Handle sender = ConnectTo(server->GetLocalPort());
    ASSERT_GE(sender.Get(), 0);
    std::string sent(2 << 20, ' ');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>('a' + i % 26);
    std::thread writer([&] { SendBytes(sender.Get(), sent); });
    ASSERT_TRUE(WaitFor([&] { return server->GetQueueSizes().receivedBytes >= options.receiveQueueBytes; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT(server->GetQueueSizes().receivedBytes, options.receiveQueueBytes + TCPPacketManager::kReceiveBufferSize);
    uint32_t address = 0;
    uint16_t port = 0;
    std::string received;
    ASSERT_TRUE(WaitFor([&] {
        for (Network::Packet piece = server->PopPacket(); piece.GetData(); piece = server->PopPacket())
        {
            received.append(piece.GetData(), piece.GetLength());
            address = piece.GetAddress();
            port = piece.GetPort();
        }
        return received.size() >= sent.size();
    }));
    writer.join();
    EXPECT_TRUE(received == sent);
    EXPECT_EQ(address, kLoopback);
    EXPECT_EQ(port, LocalPort(sender.Get()));

    Handle second = ConnectTo(server->GetLocalPort());
    Handle third = ConnectTo(server->GetLocalPort());
    // The third is closed by the listener: its read ends.
    EXPECT_EQ(ReadBytes(third.Get(), 1, 5000), "");
    SendBytes(second.Get(), "still here");
    std::string fromSecond;
    ASSERT_TRUE(ReceiveText(*server, fromSecond, "still here"));

    SendBytes(sender.Get(), "not taken");
    ASSERT_TRUE(WaitFor([&] { return server->GetPacketCount() > 0; }));
    EXPECT_TRUE(server->CloseConnectionFrom(kLoopback, LocalPort(sender.Get())));
    EXPECT_EQ(server->GetPacketCount(), 0);
    EXPECT_EQ(ReadBytes(sender.Get(), 1, 5000), "");
    EXPECT_FALSE(server->CloseConnectionFrom(kLoopback, LocalPort(sender.Get())));
}
