#include "platform/sockets/UDPSocket.h"

#include "platform/sockets/SocketAddress.h"
#include "tqframework/logging/Logging.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

UDPSocket::UDPSocket(uint16_t port, uint32_t bindAddress)
{
    m_handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_handle == kInvalidSocket)
    {
        LogMessage(LogWarning, "Error at socket(): %ld", static_cast<long>(errno));
        return;
    }
    if (port == 0 && bindAddress == kAnyAddress)
        return;
    const sockaddr_in local = ToSocketAddress({bindAddress, port});
    if (bind(m_handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
    {
        LogMessage(LogWarning, "bind failed with error: %d", errno);
        return;
    }
    m_bound.store(true);
}

UDPSocket::~UDPSocket()
{
    Close();
    if (m_handle != kInvalidSocket && close(m_handle) != 0)
        LogMessage(LogWarning, "closesocket failed with error: %d", errno);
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
        // The caller reads errno after the log line.
        const int error = errno;
        LogMessage(LogWarning, "Error at recvfrom(): %ld", static_cast<long>(error));
        errno = error;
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
        LogMessage(LogWarning, "Error at sendto(): %ld", static_cast<long>(EBADF));
        errno = EBADF;
    }
    else
    {
        const sockaddr_in to = ToSocketAddress(receiver);
        result = static_cast<int>(
            sendto(m_handle, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to)));
        if (result < 0)
        {
            const int error = errno;
            LogMessage(LogWarning, "Error at sendto(): %ld", static_cast<long>(error));
            errno = error;
        }
    }
    m_bound.store(true);
    return result;
}

void UDPSocket::SetBroadcast(bool on)
{
    const int value = on ? 1 : 0;
    if (setsockopt(m_handle, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) != 0)
        LogMessage(LogWarning, "setsockopt failed with error: %d", errno);
}

void UDPSocket::Close()
{
    if (m_closed.exchange(true) || m_handle == kInvalidSocket)
        return;
    // Wakes a receiver blocked on the socket; an unconnected socket answers
    // "not connected" but is shut down all the same.
    if (shutdown(m_handle, SHUT_RDWR) != 0 && errno != ENOTCONN)
        LogMessage(LogWarning, "closesocket failed with error: %d", errno);
}
