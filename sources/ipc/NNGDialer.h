#pragma once

#include "platform/ipc/NNGPeers.h"

#include <nng/nng.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A script's end of the local channel: connects to the running application, sends
// one request at a time and prints each reply line to standard output until the
// reply's end marker. Failures are printed lines and the results below.
class NNGDialer
{
public:
    NNGDialer();
    ~NNGDialer();
    NNGDialer(const NNGDialer&) = delete;
    NNGDialer& operator=(const NNGDialer&) = delete;

    // False while no application listens; the caller may try again.
    bool Connect();
    // Sends the id (32-bit little-endian) and the text as they are; the application
    // drops the request's last byte, so the text ends with a terminator of its own.
    // 0 when the request went out and the whole reply came back, -1 otherwise: also
    // when the connection that carried the request closes before the reply ends, as
    // it does when the application turns the connection away because another program
    // holds the channel.
    int SendMessage(int id, const std::string& text);
    // Sends the caller's bytes (id and payload) unchanged and reads the reply.
    int SendMessage(void* data, size_t size);

private:
    // The reply to the request that went out on the connection with this id.
    int ReadReply(uint32_t pipe);

    bool m_valid = false;
    bool m_socketOpen = false;
    nng_socket m_socket = NNG_SOCKET_INITIALIZER;
    NNGPeers m_peers;
};
