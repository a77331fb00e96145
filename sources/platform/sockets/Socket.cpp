#include "platform/sockets/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

Socket::~Socket() = default;

uint16_t Socket::GetLocalPort() const
{
    return QueryLocalPort(m_handle);
}

bool Socket::IsBound() const
{
    return m_bound.load();
}

int Socket::LastError()
{
    return errno;
}

bool Socket::IsWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

namespace
{
// The socket's own IPv4 address and port; false for another family or an invalid socket.
bool LocalEndpoint(SocketHandle handle, sockaddr_in& local)
{
    if (handle == kInvalidSocket)
        return false;
    socklen_t size = sizeof(local);
    return getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size) == 0 && local.sin_family == AF_INET;
}
} // namespace

uint16_t Socket::QueryLocalPort(SocketHandle handle)
{
    sockaddr_in local{};
    return LocalEndpoint(handle, local) ? ntohs(local.sin_port) : 0;
}

uint32_t Socket::QueryLocalAddress(SocketHandle handle)
{
    sockaddr_in local{};
    return LocalEndpoint(handle, local) ? ntohl(local.sin_addr.s_addr) : 0;
}
