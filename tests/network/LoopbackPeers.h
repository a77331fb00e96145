#pragma once

// Plain sockets on 127.0.0.1 that play the other end of a transport in tests.

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace LoopbackPeers
{
constexpr uint32_t kLoopback = 0x7F000001;
// The loopback network's broadcast address: a broadcast that never leaves the machine.
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;

// Polls the condition until it holds or a generous limit has passed.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline sockaddr_in Address(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address);
    result.sin_port = htons(port);
    return result;
}

inline uint16_t LocalPort(int handle)
{
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

inline uint16_t PeerPort(int handle)
{
    sockaddr_in peer{};
    socklen_t size = sizeof(peer);
    getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &size);
    return ntohs(peer.sin_port);
}

inline bool Readable(int handle, int timeoutMilliseconds)
{
    pollfd entry{handle, POLLIN, 0};
    return poll(&entry, 1, timeoutMilliseconds) > 0;
}

class Handle
{
public:
    explicit Handle(int handle = -1) : m_handle(handle) {}
    Handle(Handle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = -1; }
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Handle()
    {
        if (m_handle >= 0)
            close(m_handle);
    }
    int Get() const { return m_handle; }
    void Reset()
    {
        if (m_handle >= 0)
            close(m_handle);
        m_handle = -1;
    }

private:
    int m_handle;
};

// A datagram socket on an ephemeral port; on every interface when asked, to take broadcasts.
class UdpPeer
{
public:
    explicit UdpPeer(uint32_t bindAddress = kLoopback) : m_socket(socket(AF_INET, SOCK_DGRAM, 0))
    {
        const sockaddr_in local = Address(bindAddress, 0);
        bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local));
    }
    uint16_t Port() const { return LocalPort(m_socket.Get()); }
    void SendTo(const std::string& bytes, uint16_t port, uint32_t address = kLoopback) const
    {
        const sockaddr_in to = Address(address, port);
        sendto(m_socket.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    // The next datagram and its sender's port; false when none came in time.
    bool Receive(std::string& bytes, uint16_t& senderPort, int timeoutMilliseconds = 20000) const
    {
        if (!Readable(m_socket.Get(), timeoutMilliseconds))
            return false;
        std::vector<char> buffer(70000);
        sockaddr_in from{};
        socklen_t size = sizeof(from);
        const ssize_t received =
            recvfrom(m_socket.Get(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (received < 0)
            return false;
        bytes.assign(buffer.data(), static_cast<size_t>(received));
        senderPort = ntohs(from.sin_port);
        return true;
    }

private:
    Handle m_socket;
};

// A TCP listener on 127.0.0.1 with an ephemeral port.
class TcpListener
{
public:
    // A receive buffer size (0: the system's) that accepted connections inherit.
    explicit TcpListener(int receiveBuffer = 0) : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        if (receiveBuffer > 0)
            setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        const sockaddr_in local = Address(kLoopback, 0);
        bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local));
        listen(m_socket.Get(), 8);
    }
    uint16_t Port() const { return LocalPort(m_socket.Get()); }
    bool HasPending(int timeoutMilliseconds = 0) const { return Readable(m_socket.Get(), timeoutMilliseconds); }
    Handle Accept(int timeoutMilliseconds = 20000) const
    {
        if (!Readable(m_socket.Get(), timeoutMilliseconds))
            return Handle();
        return Handle(accept(m_socket.Get(), nullptr, nullptr));
    }
    void Close() { m_socket.Reset(); }

private:
    Handle m_socket;
};

inline Handle ConnectTo(uint16_t port)
{
    Handle client(socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in to = Address(kLoopback, port);
    if (connect(client.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0)
        return Handle();
    return client;
}

// Reads until count bytes have come, the peer closed or the time ran out.
inline std::string ReadBytes(int handle, size_t count, int timeoutMilliseconds = 20000)
{
    std::string bytes;
    std::vector<char> buffer(65536);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (bytes.size() < count && std::chrono::steady_clock::now() < end)
    {
        if (!Readable(handle, 50))
            continue;
        const ssize_t received = recv(handle, buffer.data(), std::min(buffer.size(), count - bytes.size()), 0);
        if (received <= 0)
            break;
        bytes.append(buffer.data(), static_cast<size_t>(received));
    }
    return bytes;
}

inline void SendBytes(int handle, const std::string& bytes)
{
    send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Ends a connection with a reset, so that the other side's next send fails.
inline void Abort(Handle& connection)
{
    linger hard{1, 0};
    setsockopt(connection.Get(), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    connection.Reset();
}

// The descriptor of this process whose socket has the given local port and peer port.
inline int FindOwnSocket(uint16_t localPort, uint16_t peerPort)
{
    for (int handle = 0; handle < 4096; ++handle)
    {
        sockaddr_in local{};
        socklen_t size = sizeof(local);
        if (getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
            continue;
        if (ntohs(local.sin_port) == localPort && PeerPort(handle) == peerPort)
            return handle;
    }
    return -1;
}
} // namespace LoopbackPeers
