#pragma once

#include <nng/nng.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

// The connections of one channel socket. Knowing whether a peer is there lets the
// waits of both ends go on for as long as someone is listening, and end when no one
// is. With the same-user rule, a connection from a process of another user is
// closed before it is added to the socket, so not one of its messages is read.
class NNGPeers
{
public:
    // Registers the pipe callbacks; the object must outlive the socket.
    bool Watch(nng_socket socket, bool sameUserOnly);
    bool HasPeer() const;
    // Sends a copy of the bytes, trying again after each send time-out for as long as
    // a peer is there and stop (when given) is not set.
    bool Send(nng_socket socket, const void* data, size_t size, const std::atomic<bool>* stop = nullptr) const;

private:
    static void OnPipeEvent(nng_pipe pipe, nng_pipe_ev event, void* self);

    bool m_sameUserOnly = false;
    mutable std::mutex m_mutex;
    std::set<uint32_t> m_pipes;
};
