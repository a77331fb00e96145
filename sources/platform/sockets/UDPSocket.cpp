#include "platform/sockets/UDPSocket.h"

#include "platform/sockets/SocketAddress.h"

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

UDPSocket::UDPSocket(uint16_t port, uint32_t bindAddress)
{
    m_handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_handle == kInvalidSocket)
    {
        printf("Error at socket(): %ld\n", static_cast<long>(errno));
        return;
    }
    if (port == 0 && bindAddress == kAnyAddress)
        return;
    const sockaddr_in local = ToSocketAddress({bindAddress, port});
    if (bind(m_handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
    {
        printf("bind failed with error: %d\n", errno);
        return;
    }
    m_bound.store(true);
}

UDPSocket::~UDPSocket()
{
    Close();
    if (m_handle != kInvalidSocket && close(m_handle) != 0)
        printf("closesocket failed with error: %d\n", errno);
}

int UDPSocket::ReceiveFrom(char* buffer, size_t size, SocketEndpoint& sender)
{
    if (m_closed.load())
    {
        errno = EBADF;
        return -1;
    }
    sockaddr_in from{};
    socklen_t fromSize = sizeof(from);
    // MSG_TRUNC reports the datagram's real length, so a caller sees one that did not fit.
    const ssize_t received =
        recvfrom(m_handle, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (received < 0)
    {
        printf("Error at recvfrom(): %ld\n", static_cast<long>(errno));
        return -1;
    }
    sender = FromSocketAddress(from);
    return static_cast<int>(received);
}

int UDPSocket::SendTo(const char* data, size_t length, const SocketEndpoint& receiver)
{
    int result = -1;
    if (m_closed.load())
    {
        errno = EBADF;
        printf("Error at sendto(): %ld\n", static_cast<long>(errno));
    }
    else
    {
        const sockaddr_in to = ToSocketAddress(receiver);
        result = static_cast<int>(
            sendto(m_handle, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to)));
        if (result < 0)
            printf("Error at sendto(): %ld\n", static_cast<long>(errno));
    }
    m_bound.store(true);
    return result;
}

void UDPSocket::SetBroadcast(bool on)
{
    const int value = on ? 1 : 0;
    if (setsockopt(m_handle, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) != 0)
        printf("setsockopt failed with error: %d\n", errno);
}

void UDPSocket::Close()
{
    if (m_closed.exchange(true) || m_handle == kInvalidSocket)
        return;
    // Wakes a receiver blocked on the socket; an unconnected socket answers
    // "not connected" but is shut down all the same.
    if (shutdown(m_handle, SHUT_RDWR) != 0 && errno != ENOTCONN)
        printf("closesocket failed with error: %d\n", errno);
}
