#include "platform/sockets/TCPSocket.h"

#include "platform/sockets/SocketAddress.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
bool SetNonBlocking(SocketHandle handle)
{
    const int flags = fcntl(handle, F_GETFL, 0);
    return flags >= 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
}

struct AddressInfoDeleter
{
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};
} // namespace

TCPSocket::TCPSocket(Role role, uint16_t firstPort, uint16_t lastPort, uint32_t bindAddress)
    : m_role(role), m_bindAddress(bindAddress), m_firstPort(firstPort), m_lastPort(lastPort)
{
    Open(firstPort);
}

TCPSocket::~TCPSocket()
{
    Close();
    if (m_handle != kInvalidSocket && close(m_handle) != 0)
        LogMessage(LogWarning, "closesocket failed with error: %d", errno);
}

int TCPSocket::Open(uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return OpenLocked(port);
}

int TCPSocket::OpenLocked(uint16_t port)
{
    if (m_handle != kInvalidSocket && close(m_handle) != 0)
        LogMessage(LogWarning, "closing TCP socket for re-assignment failed with: %d", errno);
    m_currentPort = port;
    m_bound.store(false);
    m_spent = false;
    m_bindError = 0;

    m_handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_handle == kInvalidSocket)
    {
        const int error = errno;
        LogMessage(LogWarning, "Error at socket(): %ld", static_cast<long>(error));
        return error;
    }
    if (m_role == Role::Listening)
    {
        const int on = 1;
        if (setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
            LogMessage(LogWarning, "setsockopt failed with error: %d", errno);
    }
    if (port == 0 && m_bindAddress == kAnyAddress)
        return 0;
    const sockaddr_in local = ToSocketAddress({m_bindAddress, port});
    if (bind(m_handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
    {
        m_bindError = errno;
        LogMessage(LogWarning, "bind failed with error: %d", m_bindError);
        return m_bindError;
    }
    m_bound.store(true);
    return 0;
}

bool TCPSocket::Listen()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A socket whose port was taken would listen on one the system picks: clients
    // that come to the port reach whoever holds it instead.
    if (m_bindError != 0 || m_handle == kInvalidSocket)
        return false;
    if (listen(m_handle, SOMAXCONN) != 0)
    {
        LogMessage(LogWarning, "listen failed with error: %d", errno);
        if (m_handle != kInvalidSocket)
            close(m_handle);
        m_handle = kInvalidSocket;
        m_bound.store(false);
        return false;
    }
    m_bound.store(true);
    if (!SetNonBlocking(m_handle))
        LogMessage(LogWarning, "ioctlsocket failed with error: %ld", static_cast<long>(errno));
    return true;
}

void TCPSocket::AcceptPending()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handle == kInvalidSocket)
        return;
    pollfd listening{m_handle, POLLIN, 0};
    const int ready = poll(&listening, 1, 0);
    if (ready < 0)
    {
        LogMessage(LogWarning, "select() returned with error %d", errno);
        return;
    }
    if (ready == 0 || (listening.revents & POLLIN) == 0)
        return;

    // Accepted connections do not inherit non-blocking mode here; ask for it.
    sockaddr_in peer{};
    socklen_t peerLength = sizeof(peer);
    const SocketHandle connection =
        accept4(m_handle, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection == kInvalidSocket)
    {
        const int error = errno;
        // A peer that gave up between the poll and the accept leaves nothing to take.
        if (IsWouldBlock(error) || error == ECONNABORTED || error == EINTR)
            return;
        LogMessage(LogWarning, "accept failed with error: %d", error);
        close(m_handle);
        m_handle = kInvalidSocket;
        m_bound.store(false);
        return;
    }
    const uint32_t address = peer.sin_family == AF_INET ? ntohl(peer.sin_addr.s_addr) : 0;
    const uint16_t port = peer.sin_family == AF_INET ? ntohs(peer.sin_port) : 0;
    if ((m_acceptFilter && !m_acceptFilter(address)) ||
        (m_maxConnections > 0 && m_connections.size() >= m_maxConnections))
    {
        close(connection);
        return;
    }
    m_connections.push_back(connection);
    m_peers[connection] = SocketEndpoint{address, port};
}

void TCPSocket::SetAcceptFilter(AcceptFilter filter)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_acceptFilter = std::move(filter);
}

void TCPSocket::SetMaxConnections(size_t count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_maxConnections = count;
}

uint32_t TCPSocket::GetPeerAddress(SocketHandle handle) const
{
    return GetPeer(handle).address;
}

SocketEndpoint TCPSocket::GetPeer(SocketHandle handle) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_peers.find(handle);
    return found == m_peers.end() ? SocketEndpoint{} : found->second;
}

bool TCPSocket::CloseConnectionFrom(const SocketEndpoint& peer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& [handle, endpoint] : m_peers)
    {
        if (endpoint.address == peer.address && endpoint.port == peer.port)
        {
            CloseConnectionLocked(handle, true);
            return true;
        }
    }
    return false;
}

uint16_t TCPSocket::NextPort() const
{
    return m_currentPort < m_lastPort ? static_cast<uint16_t>(m_currentPort + 1) : m_firstPort;
}

int TCPSocket::Connect(uint32_t address, uint16_t port)
{
    const std::string host = std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
                             std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (resolved != 0)
    {
        LogMessage(LogWarning, "getaddrinfo failed with error: %d", resolved);
        return -1;
    }
    std::unique_ptr<addrinfo, AddressInfoDeleter> results(found);

    SocketHandle handle = kInvalidSocket;
    int bindError = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A socket that was shut down or failed to connect cannot connect again.
        if (m_handle == kInvalidSocket || m_spent)
            OpenLocked(m_currentPort);
        handle = m_handle;
        bindError = m_bindError;
    }

    // Each port of the range gets one turn; then the attempt is given up.
    const int portCount = m_lastPort >= m_firstPort ? m_lastPort - m_firstPort + 1 : 1;
    int portsTried = 1;
    for (;;)
    {
        int error = 0;
        if (handle == kInvalidSocket)
            error = EBADF;
        else if (bindError == EADDRINUSE)
            error = EADDRINUSE;
        // Not under the lock: a connect may take long. Only this thread replaces the
        // own socket, and others only shut it down, which ends a pending connect.
        else if (connect(handle, results->ai_addr, results->ai_addrlen) == 0)
            break;
        else
            error = errno;

        LogMessage(LogWarning, "connecting TCP socket failed with: %d", error);
        std::lock_guard<std::mutex> lock(m_lock);
        m_spent = true;
        // A bound port whose connection to this peer is still winding down.
        const bool addressInUse = error == EADDRINUSE || error == EADDRNOTAVAIL;
        if (!addressInUse && error != ENOTSOCK && error != EBADF)
            return -1;
        if (portsTried >= portCount)
            return -1;
        ++portsTried;
        OpenLocked(NextPort());
        handle = m_handle;
        bindError = m_bindError;
    }

    std::lock_guard<std::mutex> lock(m_lock);
    m_bound.store(true);
    if (!SetNonBlocking(handle))
    {
        LogMessage(LogWarning, "ioctlsocket failed with error: %ld", static_cast<long>(errno));
        m_spent = true;
        return -1;
    }
    return 0;
}

bool TCPSocket::IsUsableLocked(SocketHandle handle) const
{
    if (handle == kInvalidSocket)
        return false;
    if (handle == m_handle)
        return !m_spent;
    return std::find(m_connections.begin(), m_connections.end(), handle) != m_connections.end();
}

int TCPSocket::Receive(SocketHandle handle, char* buffer, size_t size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!IsUsableLocked(handle))
    {
        errno = EBADF;
        return -1;
    }
    const ssize_t received = recv(handle, buffer, size, MSG_DONTWAIT);
    if (received >= 0)
        return static_cast<int>(received);
    const int error = errno;
    if (!IsWouldBlock(error))
    {
        LogMessage(LogWarning, "Error at TCPSocket's recvfrom(): %ld", static_cast<long>(error));
        CloseConnectionLocked(handle, false);
    }
    errno = error;
    return -1;
}

int TCPSocket::Send(SocketHandle handle, const char* data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!IsUsableLocked(handle))
    {
        errno = EBADF;
        return -1;
    }
    // A peer that has gone must not end the process with SIGPIPE.
    return static_cast<int>(send(handle, data, length, MSG_NOSIGNAL | MSG_DONTWAIT));
}

void TCPSocket::CloseConnection(SocketHandle handle, bool shutdownFirst)
{
    std::lock_guard<std::mutex> lock(m_lock);
    CloseConnectionLocked(handle, shutdownFirst);
}

void TCPSocket::CloseConnectionLocked(SocketHandle handle, bool shutdownFirst)
{
    if (handle == kInvalidSocket)
        return;
    if (handle == m_handle)
    {
        // The connecting side's own socket: done with, but kept until the next connect.
        if (!m_spent)
            shutdown(handle, SHUT_RDWR);
        m_spent = true;
        return;
    }
    const auto found = std::find(m_connections.begin(), m_connections.end(), handle);
    if (found == m_connections.end())
        return;
    if (shutdownFirst && shutdown(handle, SHUT_WR) != 0)
        LogMessage(LogWarning, "client TCP shutdown failed with error: %d", errno);
    if (close(handle) != 0)
        LogMessage(LogWarning, "client TCP closesocket failed with error: %d", errno);
    // The system releases the descriptor whatever close reports.
    m_connections.erase(found);
    m_peers.erase(handle);
}

void TCPSocket::Close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bound.exchange(false) && m_handle != kInvalidSocket)
    {
        // A socket that never connected (or listens) has nothing to shut down.
        if (shutdown(m_handle, SHUT_WR) != 0 && errno != ENOTCONN)
            LogMessage(LogWarning, "TCP shutdown failed with error: %d", errno);
    }
    m_spent = true;
    for (SocketHandle connection : m_connections)
    {
        if (shutdown(connection, SHUT_WR) != 0)
            LogMessage(LogWarning, "client TCP shutdown failed with error: %d", errno);
        if (close(connection) != 0)
            LogMessage(LogWarning, "client TCP closesocket failed with error: %d", errno);
    }
    m_connections.clear();
    m_peers.clear();
}

std::vector<SocketHandle> TCPSocket::GetConnections() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connections;
}

SocketHandle TCPSocket::GetHandle() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_handle;
}

uint16_t TCPSocket::GetLocalPort() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return QueryLocalPort(m_handle);
}
