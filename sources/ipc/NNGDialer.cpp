#include "ipc/NNGDialer.h"

#include "ipc/ChannelSettings.h"

#include <nng/protocol/pair0/pair.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
void Print(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}
} // namespace

NNGDialer::NNGDialer()
{
    if (nng_pair0_open(&m_socket) != 0)
    {
        Print("ERROR: Failed to open NNG socket with pair protocol\n");
        return;
    }
    m_socketOpen = true;
    m_peers.Watch(m_socket, false);
}

NNGDialer::~NNGDialer()
{
    if (!m_socketOpen || nng_close(m_socket) != 0)
        Print("ERROR: Failed to close dialing NNG socket.\n");
}

bool NNGDialer::Connect()
{
    std::string address;
    std::string reason;
    if (!ChannelSettings::ResolveAddress(address, reason))
    {
        std::printf("ERROR: %s\n", reason.c_str());
        std::fflush(stdout);
        return false;
    }
    if (!m_socketOpen || nng_dial(m_socket, address.c_str(), nullptr, 0) != 0)
    {
        Print("Attempting to connect to Zovista, please wait...\n");
        return false;
    }
    if (nng_socket_set_ms(m_socket, NNG_OPT_RECVTIMEO, ChannelSettings::kReceiveTimeoutMs) != 0 ||
        nng_socket_set_ms(m_socket, NNG_OPT_SENDTIMEO, ChannelSettings::kSendTimeoutMs) != 0)
    {
        Print("ERROR: Failed to set timeout for dialing NNG socket\n");
        return false;
    }
    m_valid = true;
    return true;
}

int NNGDialer::SendMessage(int id, const std::string& text)
{
    std::vector<uint8_t> request(text.size() + 4);
    const uint32_t value = static_cast<uint32_t>(id);
    for (int i = 0; i < 4; ++i)
        request[i] = static_cast<uint8_t>(value >> (8 * i));
    if (!text.empty())
        std::memcpy(request.data() + 4, text.data(), text.size());
    return SendMessage(request.data(), request.size());
}

int NNGDialer::SendMessage(void* data, size_t size)
{
    if (!m_valid)
    {
        Print("ERROR: Cannot send message from invalid dialer.\n");
        return -1;
    }
    if (!m_peers.Send(m_socket, data, size))
    {
        Print("ERROR: Failed to send message via NNG.\n");
        return -1;
    }
    // The request went out on the connection there now. The dialer connects again by
    // itself when a connection closes, so the reply is awaited from this connection
    // alone: one that comes in its place never answers this request.
    return ReadReply(m_peers.CurrentPeer());
}

int NNGDialer::ReadReply(uint32_t pipe)
{
    const int timeoutSeconds = ChannelSettings::GetReplyTimeoutSeconds();
    auto lastMessage = std::chrono::steady_clock::now();
    bool answered = false;
    for (;;)
    {
        nng_msg* message = nullptr;
        const int result = nng_recvmsg(m_socket, &message, 0);
        if (result == NNG_ETIMEDOUT)
        {
            if (pipe == 0 || !m_peers.IsPresent(pipe))
            {
                // Without a line of the reply the request may never have been read:
                // the application turns a connection away while it holds another.
                Print(answered ? "ERROR: Zovista closed the connection before the reply ended.\n"
                               : "ERROR: Zovista closed the connection before answering; the request may not "
                                 "have reached it.\n");
                return -1;
            }
            if (timeoutSeconds > 0 &&
                std::chrono::steady_clock::now() - lastMessage >= std::chrono::seconds(timeoutSeconds))
            {
                std::printf("ERROR: No reply from Zovista for %d seconds.\n", timeoutSeconds);
                std::fflush(stdout);
                return -1;
            }
            continue;
        }
        if (result != 0)
        {
            Print("ERROR: Failed to receive message via NNG.\n");
            return -1;
        }
        lastMessage = std::chrono::steady_clock::now();
        answered = true;
        const char* text = static_cast<const char*>(nng_msg_body(message));
        const size_t length = nng_msg_len(message);
        const bool end = length >= 2 && text[0] == '\t' && text[1] == '\0';
        if (!end)
        {
            // The text up to its NUL, never past the message.
            const size_t textLength = length > 0 ? strnlen(text, length) : 0;
            std::printf("%.*s\n", static_cast<int>(textLength), text);
            std::fflush(stdout);
        }
        nng_msg_free(message);
        if (end)
            return 0;
    }
}
