#pragma once

#include "platform/sockets/Socket.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// A stream socket that either listens and keeps the connections it accepted, or
// connects from a local port of a range. After Listen or Connect every call is
// non-blocking.
//
// The workers of one connection share this object: one lock guards the handles,
// and every call on a descriptor happens under it (connect excepted, see Connect),
// so no descriptor is used while another thread closes it. The own socket of a
// connecting side is only shut down by Close and CloseConnection; it is released
// when Connect replaces it or with the object.
class TCPSocket : public Socket
{
public:
    enum class Role
    {
        // Binds its one port so that it can be bound again at once after a close.
        Listening,
        // Binds a port of its range; a port in use moves it on to the next one.
        Connecting,
    };

    // Opens the socket on firstPort. A port of 0 with kAnyAddress leaves binding to the system.
    TCPSocket(Role role, uint16_t firstPort, uint16_t lastPort, uint32_t bindAddress = kAnyAddress);
    ~TCPSocket() override;

    // Makes a fresh socket on port (releasing the previous one) and binds it.
    // Returns 0, or the system's error code of the step that failed.
    int Open(uint16_t port);
    bool Listen();
    // Decides from the peer's IPv4 address (first octet most significant) whether
    // an accepted connection is kept; one refused is closed at once.
    using AcceptFilter = std::function<bool(uint32_t address)>;
    void SetAcceptFilter(AcceptFilter filter);
    // At most this many accepted connections are kept; one beyond them is closed
    // at once. 0 for no limit.
    void SetMaxConnections(size_t count);
    // Accepts one waiting connection, if any, without waiting.
    void AcceptPending();
    // Connects to address:port. 0 on success, -1 on every failure: a refused
    // access, a failed resolution or connect, or a local port range that was tried
    // through once without a free port.
    int Connect(uint32_t address, uint16_t port);

    // At most size bytes of one connection: their count, 0 when the peer closed,
    // negative when nothing waits (Socket::IsWouldBlock) or on failure, which
    // closes the connection.
    int Receive(SocketHandle handle, char* buffer, size_t size);
    // Sends what the system takes now: the count, or negative (see Receive).
    int Send(SocketHandle handle, const char* data, size_t length);
    void CloseConnection(SocketHandle handle, bool shutdownFirst);
    // Closes the accepted connection from that peer; false when there is none.
    bool CloseConnectionFrom(const SocketEndpoint& peer);
    // Shuts the own socket down and closes every accepted connection.
    void Close() override;

    std::vector<SocketHandle> GetConnections() const;
    // The IPv4 address an accepted connection came from; 0 when unknown.
    uint32_t GetPeerAddress(SocketHandle handle) const;
    // The address and port an accepted connection came from; zeros when unknown.
    SocketEndpoint GetPeer(SocketHandle handle) const;
    // The own socket: the connection of a connecting side.
    SocketHandle GetHandle() const;
    uint16_t GetLocalPort() const override;

private:
    int OpenLocked(uint16_t port);
    bool IsUsableLocked(SocketHandle handle) const;
    void CloseConnectionLocked(SocketHandle handle, bool shutdownFirst);
    uint16_t NextPort() const;

    const Role m_role;
    const uint32_t m_bindAddress;
    const uint16_t m_firstPort;
    const uint16_t m_lastPort;
    uint16_t m_currentPort = 0;
    // The error of the last bind; a port in use counts as a failed connect.
    int m_bindError = 0;
    // The own socket was shut down or failed to connect: Connect needs a fresh one.
    bool m_spent = false;
    std::vector<SocketHandle> m_connections;
    std::map<SocketHandle, SocketEndpoint> m_peers;
    AcceptFilter m_acceptFilter;
    size_t m_maxConnections = 0;
    mutable std::mutex m_lock;
};
