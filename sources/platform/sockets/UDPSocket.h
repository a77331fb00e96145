#pragma once

#include "platform/sockets/Socket.h"

#include <cstddef>

// A datagram socket. Receiving blocks; Close wakes a receiver that waits and makes
// every later receive and send fail at once. The descriptor itself is released
// with the object, so that no thread ever uses a number the system has handed out
// again.
class UDPSocket : public Socket
{
public:
    // A non-zero port is bound on bindAddress (every interface by default); port 0
    // on every interface leaves binding to the system, on the first send.
    explicit UDPSocket(uint16_t port, uint32_t bindAddress = kAnyAddress);
    ~UDPSocket() override;

    // The length of the datagram received, which is larger than size when the
    // datagram did not fit (only size bytes of it were kept); negative on failure.
    int ReceiveFrom(char* buffer, size_t size, SocketEndpoint& sender);
    // The number of bytes sent; negative on failure. The socket counts as bound
    // afterwards whatever the result, since the system binds it on its first send.
    int SendTo(const char* data, size_t length, const SocketEndpoint& receiver);
    void SetBroadcast(bool on);

    void Close() override;
    bool IsClosed() const { return m_closed.load(); }

private:
    std::atomic<bool> m_closed{false};
};
