// A stranger at a room's door (bench/room --strangers, the room tests): from 64
// UDP ports on 127.0.0.1 it sends the server's UDP port datagrams that no client
// of the session would send, at a given rate for a given time, by a seeded plan:
// random bytes, empty datagrams, a bare tag, short and extreme headers, keep-alives,
// fragments of random groups that never complete, records up to 60 KB and join
// requests, short or unanswered. A few of its ports answer the join challenge and,
// once admitted, send fragments of groups that never complete. Over TCP it connects
// to the slots' ports and sends random bytes, a length of 2^63, 8 MiB messages that
// never complete and floods of empty messages. It sends nothing to any other address,
// stops by itself and prints what it did:
//
//   room_stranger <udp port> <tcp base port> <seed> <seconds> <datagrams per second> <joining ports>
//
// prints "stranger sent <n> datagrams <bytes> bytes, <c> challenges, <a> admitted,
// <t> tcp connections (<k> closed by the server), <d> discovery replies, <r> datagrams
// back" where the last count is what else came to its ports, apart from the
// session's datagrams to the admitted ones.

#include "network/JoinHandshake.h"
#include "network/PacketBody.h"
#include "network/UDPPacketHeader.h"
#include "startup/StateProcessorRegister.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kPorts = 64;
// Whatever else happens, the stranger stops after this many datagrams and connections.
constexpr uint64_t kMaxDatagrams = 2'000'000;
constexpr int kMaxConnections = 400;
// An item every build knows, so that a server holds its fragments: the user geometry.
constexpr int32_t kHeldStateId = 505;
// The groups of an admitted port: this many fragments each, so that they never complete.
constexpr uint16_t kHeldGroupSize = 6000;

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    address.sin_port = htons(port);
    return address;
}

int BoundDatagramSocket()
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in local = Loopback(0);
    bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local));
    return handle;
}

std::vector<char> WithHeader(const UDPPacketHeader& header, size_t payload, std::mt19937& random)
{
    std::vector<char> datagram(Network::kPacketHeaderSize + payload);
    std::vector<char> head(Network::kMaxPacketSize);
    ConstructPacketBody(head, header);
    std::copy(head.begin(), head.begin() + Network::kPacketHeaderSize, datagram.begin());
    for (size_t i = Network::kPacketHeaderSize; i < datagram.size(); ++i)
        datagram[i] = static_cast<char>(random());
    return datagram;
}

// A fragment of a group that never completes: groupID below groupSize, but the
// group is never sent whole.
std::vector<char> NeverCompletingFragment(std::mt19937& random)
{
    UDPPacketHeader header;
    header.type = StateRecords;
    header.sequence = random();
    header.groupSize = static_cast<uint16_t>(2 + random() % 6000);
    header.groupID = static_cast<uint16_t>(random() % header.groupSize);
    std::vector<char> datagram = WithHeader(header, Network::kMaxPacketSize - Network::kPacketHeaderSize, random);
    std::memcpy(datagram.data() + Network::kPacketHeaderSize, &kHeldStateId, sizeof(kHeldStateId));
    return datagram;
}

// A fragment of one of an admitted port's groups (one per item, each under the
// port's own sequence), which the server holds as long as its bounds allow.
std::vector<char> HeldFragment(std::mt19937& random, uint32_t sequence, const std::vector<int32_t>& ids)
{
    UDPPacketHeader header;
    header.type = StateRecords;
    header.sequence = sequence;
    header.groupSize = kHeldGroupSize;
    header.groupID = static_cast<uint16_t>(random() % kHeldGroupSize);
    std::vector<char> datagram = WithHeader(header, Network::kMaxPacketSize - Network::kPacketHeaderSize, random);
    const int32_t id = ids[random() % ids.size()];
    std::memcpy(datagram.data() + Network::kPacketHeaderSize, &id, sizeof(id));
    return datagram;
}

std::vector<char> Junk(std::mt19937& random, uint32_t kind)
{
    switch (kind)
    {
    case 0: // random bytes
    {
        std::vector<char> bytes(random() % 1400);
        for (char& c : bytes)
            c = static_cast<char>(random());
        return bytes;
    }
    case 1: // empty
        return {};
    case 2: // a bare tag
        return std::vector<char>(Network::kPacketTag, Network::kPacketTag + 4);
    case 3: // a header cut short
    {
        std::vector<char> datagram = WithHeader(UDPPacketHeader{}, 0, random);
        datagram.resize(4 + random() % 30);
        return datagram;
    }
    case 4: // extreme header fields and random bytes behind them
    {
        UDPPacketHeader header;
        header.sequence = random();
        header.ack = random();
        header.ackBitfield = random();
        header.type = static_cast<uint8_t>('a' + random() % 12);
        header.retries = static_cast<uint8_t>(random());
        header.clientSlots = random();
        header.groupID = static_cast<uint16_t>(random());
        header.groupSize = static_cast<uint16_t>(random() % 2 ? 0xFFFF : random());
        return WithHeader(header, random() % 1366, random);
    }
    case 5: // a keep-alive
    {
        UDPPacketHeader header;
        header.type = KeepAlive;
        header.sequence = random();
        return WithHeader(header, 0, random);
    }
    case 6:
        return NeverCompletingFragment(random);
    case 7: // a record up to 60 KB, alone
    {
        UDPPacketHeader header;
        header.type = StateRecords;
        return WithHeader(header, random() % 60000, random);
    }
    case 8: // a join request without its cookie field
    {
        UDPPacketHeader header;
        header.type = JoinRequest;
        return WithHeader(header, 0, random);
    }
    default: // a join request nobody answers, or with a forged cookie
    {
        Network::JoinCookie cookie{};
        if (random() % 2)
            for (uint8_t& byte : cookie)
                byte = static_cast<uint8_t>(random());
        return Network::BuildJoinRequest(cookie);
    }
    }
}

struct Connection
{
    int handle = -1;
    uint32_t kind = 0;
    size_t sent = 0;
};

// One of four abuses of a slot's TCP port; false once the connection is gone.
bool FeedConnection(Connection& connection, std::mt19937& random)
{
    std::vector<char> bytes;
    switch (connection.kind)
    {
    case 0: // random bytes
        bytes.resize(1 + random() % 4096);
        for (char& c : bytes)
            c = static_cast<char>(random());
        break;
    case 1: // a length of 2^63
    {
        if (connection.sent > 0)
            return true;
        const uint64_t length = uint64_t{1} << 63;
        bytes.resize(sizeof(length));
        std::memcpy(bytes.data(), &length, sizeof(length));
        break;
    }
    case 2: // an 8 MiB message that never completes
    {
        if (connection.sent == 0)
        {
            const uint64_t length = uint64_t{8} << 20;
            bytes.resize(sizeof(length) + sizeof(int32_t));
            std::memcpy(bytes.data(), &length, sizeof(length));
            const int32_t id = 700;
            std::memcpy(bytes.data() + sizeof(length), &id, sizeof(id));
        }
        else if (connection.sent < (size_t{8} << 20) - 65536)
        {
            bytes.assign(16384, 'x');
        }
        break;
    }
    default: // empty messages
        bytes.assign(8 * 512, 0);
        break;
    }
    if (bytes.empty())
        return true;
    const ssize_t sent = send(connection.handle, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0)
        connection.sent += static_cast<size_t>(sent);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    // A peer that closed shows as a readable end of stream.
    char probe[256];
    const ssize_t got = recv(connection.handle, probe, sizeof(probe), MSG_DONTWAIT);
    return !(got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 7)
    {
        std::fprintf(stderr, "usage: room_stranger <udp port> <tcp base port> <seed> <seconds> <datagrams per "
                             "second> <joining ports>\n");
        return 64;
    }
    const uint16_t serverPort = static_cast<uint16_t>(std::atoi(argv[1]));
    const uint16_t tcpBase = static_cast<uint16_t>(std::atoi(argv[2]));
    std::mt19937 random(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    const double seconds = std::clamp(std::atof(argv[4]), 0.0, 3600.0);
    const int rate = std::clamp(std::atoi(argv[5]), 1, 20000);
    const int joining = std::clamp(std::atoi(argv[6]), 0, kPorts);
    const sockaddr_in server = Loopback(serverPort);

    std::vector<int> sockets;
    for (int i = 0; i < kPorts; ++i)
        sockets.push_back(BoundDatagramSocket());
    std::vector<bool> admitted(kPorts, false);
    std::vector<uint32_t> sequences;
    for (int i = 0; i < kPorts; ++i)
        sequences.push_back(random());
    std::vector<int32_t> ids;
    for (uint32_t id = 0; id < 2000; ++id)
        if (StateProcessorRegister::FindProcessor(id))
            ids.push_back(static_cast<int32_t>(id));
    if (ids.empty())
        ids.push_back(kHeldStateId);
    uint64_t datagrams = 0;
    uint64_t bytes = 0;
    uint64_t challenges = 0;
    uint64_t discoveryReplies = 0;
    uint64_t back = 0;
    int connectionsMade = 0;
    int connectionsClosed = 0;
    std::vector<Connection> connections;

    const auto send = [&](int socketIndex, const std::vector<char>& datagram) {
        sendto(sockets[socketIndex], datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&server),
               sizeof(server));
        ++datagrams;
        bytes += datagram.size();
    };

    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    auto next = start;
    std::vector<char> buffer(65536);
    while (std::chrono::steady_clock::now() < end && datagrams < kMaxDatagrams)
    {
        // What came back: challenges to answer on the joining ports, anything else counted.
        for (int i = 0; i < kPorts; ++i)
        {
            for (;;)
            {
                const ssize_t n = recv(sockets[i], buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n <= 0)
                    break;
                if (static_cast<size_t>(n) < Network::kPacketHeaderSize)
                {
                    ++back;
                    continue;
                }
                const UDPPacketHeader header = Network::ReadPacketHeader(buffer.data(), static_cast<size_t>(n));
                if (header.type == JoinChallenge)
                {
                    ++challenges;
                    const auto cookie = Network::ReadJoinCookie(buffer.data(), static_cast<size_t>(n));
                    if (i < joining && cookie)
                        send(i, Network::BuildJoinRequest(*cookie));
                }
                else if (header.type == DiscoveryReply)
                {
                    // Its extreme headers include discovery requests, which any server answers.
                    ++discoveryReplies;
                }
                else if (i < joining)
                {
                    admitted[i] = true;
                }
                else
                {
                    ++back;
                }
            }
        }

        // One step of 10 ms worth of datagrams.
        const int step = std::max(1, rate / 100);
        for (int k = 0; k < step; ++k)
        {
            const int port = static_cast<int>(random() % kPorts);
            if (port < joining && !admitted[port])
                send(port, Network::BuildJoinRequest());
            else if (port < joining)
                send(port, random() % 8 ? HeldFragment(random, sequences[port], ids) : Junk(random, 5));
            else
                send(port, Junk(random, random() % 10));
        }

        // A few connections to the slots' ports at a time, each with one abuse.
        if (connections.size() < 8 && connectionsMade < kMaxConnections)
        {
            Connection connection;
            connection.handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in target = Loopback(static_cast<uint16_t>(tcpBase + 1 + random() % 31));
            connection.kind = random() % 4;
            if (connect(connection.handle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
            {
                fcntl(connection.handle, F_SETFL, fcntl(connection.handle, F_GETFL, 0) | O_NONBLOCK);
                connections.push_back(connection);
                ++connectionsMade;
            }
            else
            {
                close(connection.handle);
            }
        }
        for (auto it = connections.begin(); it != connections.end();)
        {
            if (FeedConnection(*it, random))
            {
                ++it;
                continue;
            }
            close(it->handle);
            ++connectionsClosed;
            it = connections.erase(it);
        }

        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    for (const Connection& connection : connections)
        close(connection.handle);
    for (int handle : sockets)
        close(handle);
    int admittedCount = 0;
    for (bool in : admitted)
        admittedCount += in ? 1 : 0;
    std::printf("stranger sent %" PRIu64 " datagrams %" PRIu64 " bytes, %" PRIu64 " challenges, %d admitted, %d tcp "
                "connections (%d closed by the server), %" PRIu64 " discovery replies, %" PRIu64 " datagrams back\n",
                datagrams, bytes, challenges, admittedCount, connectionsMade, connectionsClosed, discoveryReplies, back);
    return 0;
}
