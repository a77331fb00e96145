#pragma once

#include <atomic>
#include <cstdint>

// The system's sockets, IPv4 only. Addresses and ports are in host order; an
// address a.b.c.d is a * 2^24 + b * 2^16 + c * 2^8 + d. Errors are printed to
// standard output with the system's error code and never thrown.
using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

// Every interface of the machine.
constexpr uint32_t kAnyAddress = 0;
// 127.0.0.1.
constexpr uint32_t kLoopbackAddress = 0x7F000001;

struct SocketEndpoint
{
    uint32_t address = 0;
    uint16_t port = 0;
};

class Socket
{
public:
    virtual ~Socket();
    virtual void Close() = 0;
    // The port the system bound the socket to; 0 when it cannot tell.
    virtual uint16_t GetLocalPort() const;
    virtual bool IsBound() const;

    // The error code of the calling thread's last failed socket call.
    static int LastError();
    // A non-blocking call that would have had to wait: not a failure.
    static bool IsWouldBlock(int error);
    // The local IPv4 address of a bound or connected socket (first octet most
    // significant): for an accepted connection, the address its peer reached. 0
    // when unknown.
    static uint32_t QueryLocalAddress(SocketHandle handle);

protected:
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    static uint16_t QueryLocalPort(SocketHandle handle);

    SocketHandle m_handle = kInvalidSocket;
    std::atomic<bool> m_bound{false};
};
