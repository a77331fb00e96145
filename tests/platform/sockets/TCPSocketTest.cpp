#include "platform/sockets/TCPSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A plain socket bound to 127.0.0.1 that listens when asked, so that its port is taken.
class PortHolder
{
public:
    explicit PortHolder(uint16_t port = 0, bool listening = false) : m_handle(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(kLoopbackAddress);
        local.sin_port = htons(port);
        m_bound = bind(m_handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0;
        if (m_bound && listening)
            listen(m_handle, 4);
    }
    ~PortHolder() { close(m_handle); }
    bool IsBound() const { return m_bound; }
    uint16_t Port() const
    {
        sockaddr_in local{};
        socklen_t size = sizeof(local);
        getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &size);
        return ntohs(local.sin_port);
    }
    int Accept() const
    {
        pollfd entry{m_handle, POLLIN, 0};
        return poll(&entry, 1, 20000) > 0 ? accept(m_handle, nullptr, nullptr) : -1;
    }

private:
    int m_handle;
    bool m_bound = false;
};

TEST(TCPSocketTest, ConnectMovesPastALocalPortInUse)
{
    const PortHolder server(0, true);
    // A taken port with a free one after it.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const PortHolder taken;
        const uint16_t first = taken.Port();
        if (first == 65535)
            continue;
        {
            const PortHolder probe(static_cast<uint16_t>(first + 1));
            if (!probe.IsBound())
                continue;
        }
        TCPSocket socket(TCPSocket::Role::Connecting, first, static_cast<uint16_t>(first + 1), kLoopbackAddress);
        ASSERT_EQ(socket.Connect(kLoopbackAddress, server.Port()), 0);
        EXPECT_EQ(socket.GetLocalPort(), first + 1);
        const int accepted = server.Accept();
        EXPECT_GE(accepted, 0);
        close(accepted);
        return;
    }
    GTEST_SKIP() << "no free port next to a taken one";
}

TEST(TCPSocketTest, ConnectFailuresReportMinusOne)
{
    const PortHolder server(0, true);
    const PortHolder taken;
    const PortHolder closed;

    struct Case
    {
        const char* what;
        uint16_t localPort;
        uint16_t remotePort;
    };
    const Case cases[] = {
        // Every port of the range is in use: the range is tried once, then given up.
        {"range in use", taken.Port(), server.Port()},
        // Nothing listens there.
        {"refused", 0, closed.Port()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TCPSocket socket(TCPSocket::Role::Connecting, c.localPort, c.localPort, kLoopbackAddress);
        EXPECT_EQ(socket.Connect(kLoopbackAddress, c.remotePort), -1);
    }
}

TEST(TCPSocketTest, SendingToAResetPeerFailsWithoutEndingTheProcess)
{
    const PortHolder server(0, true);
    TCPSocket socket(TCPSocket::Role::Connecting, 0, 0, kLoopbackAddress);
    ASSERT_EQ(socket.Connect(kLoopbackAddress, server.Port()), 0);
    const int accepted = server.Accept();
    ASSERT_GE(accepted, 0);
    linger hard{1, 0};
    setsockopt(accepted, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    close(accepted);

    const char bytes[] = "gone";
    int result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = socket.Send(socket.GetHandle(), bytes, sizeof(bytes));
    EXPECT_LT(result, 0);
    EXPECT_FALSE(Socket::IsWouldBlock(Socket::LastError()));
}

TEST(TCPSocketTest, AListenerBindsItsPortAgainRightAfterAClose)
{
    uint16_t port = 0;
    {
        // A connection still open when the listener goes, which closes it first.
        TCPSocket client(TCPSocket::Role::Connecting, 0, 0, kLoopbackAddress);
        TCPSocket listener(TCPSocket::Role::Listening, 0, 0, kLoopbackAddress);
        ASSERT_TRUE(listener.Listen());
        port = listener.GetLocalPort();
        ASSERT_EQ(client.Connect(kLoopbackAddress, port), 0);
        for (int i = 0; i < 2000 && listener.GetConnections().empty(); ++i)
            listener.AcceptPending();
        ASSERT_EQ(listener.GetConnections().size(), 1u);
    }
    TCPSocket again(TCPSocket::Role::Listening, port, 0, kLoopbackAddress);
    EXPECT_TRUE(again.IsBound());
    EXPECT_TRUE(again.Listen());
}
} // namespace
