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

uint16_t Socket::QueryLocalPort(SocketHandle handle)
{
    if (handle == kInvalidSocket)
        return 0;
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
        return 0;
    return ntohs(local.sin_port);
}

uint32_t Socket::QueryLocalAddress(SocketHandle handle)
{
    if (handle == kInvalidSocket)
        return 0;
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
        return 0;
    return ntohl(local.sin_addr.s_addr);
}
