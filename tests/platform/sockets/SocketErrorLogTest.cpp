#include "platform/sockets/TCPSocket.h"
#include "platform/sockets/UDPSocket.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A UDP port of 127.0.0.1 held by a plain socket.
class HeldUdpPort
{
public:
    HeldUdpPort() : m_handle(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(kLoopbackAddress);
        bind(m_handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local));
        socklen_t size = sizeof(local);
        getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &size);
        m_port = ntohs(local.sin_port);
    }
    ~HeldUdpPort() { close(m_handle); }
    uint16_t Port() const { return m_port; }

private:
    int m_handle;
    uint16_t m_port = 0;
};

// The engine's standard output belongs to the program that runs it (a host's
// pipe, a script): a refused connection or a taken port is written to the log.
TEST(SocketErrorLogTest, FailuresGoToTheLogAndNotToStandardOutput)
{
    const HeldUdpPort taken;
    // A port nothing listens on: one that was free a moment ago.
    uint16_t closedPort = 0;
    {
        TCPSocket probe(TCPSocket::Role::Listening, 0, 0, kLoopbackAddress);
        closedPort = probe.GetLocalPort();
    }

    ZvTest::LogCapture log;
    testing::internal::CaptureStdout();
    {
        const UDPSocket udp(taken.Port(), kLoopbackAddress);
        EXPECT_FALSE(udp.IsBound());
        TCPSocket tcp(TCPSocket::Role::Connecting, 0, 0, kLoopbackAddress);
        EXPECT_EQ(tcp.Connect(kLoopbackAddress, closedPort), -1);
    }
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "");
    EXPECT_TRUE(log.Contains("bind failed with error: 98")) << log.Text();
    EXPECT_TRUE(log.Contains("connecting TCP socket failed with: 111")) << log.Text();
}
} // namespace
