#pragma once

#include <nng/nng.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
    // Registers the pipe callbacks; the object must outlive the socket. A socket that
    // takes one peer at a time turns away a connection that comes while it holds
    // another; with a hand-over time, such a connection first waits up to that long for
    // the held one to go, so that a peer which connects right after the previous one
    // has closed is taken once the socket has let the previous one go.
    bool Watch(nng_socket socket, bool sameUserOnly,
               std::chrono::milliseconds handOver = std::chrono::milliseconds(0));
    // Ends the waits of arriving connections at once; for a socket about to close.
    void StopHandOver();
    // The id of a connection that is there now, 0 when there is none; on a socket with
    // one peer at a time, that peer's.
    uint32_t CurrentPeer() const;
    bool IsPresent(uint32_t pipe) const;
    // Sends a copy of the bytes, trying again after each send time-out for as long as
    // a peer is there and stop (when given) is not set. With a pipe, only while that
    // connection is there: nothing is sent once it has gone, even when another peer
    // has come in its place.
    bool Send(nng_socket socket, const void* data, size_t size, const std::atomic<bool>* stop = nullptr,
              uint32_t pipe = 0) const;

private:
    static void OnPipeEvent(nng_pipe pipe, nng_pipe_ev event, void* self);
    bool IsThere(uint32_t pipe) const;
    // Waits, at most until the deadline, for the library to have let the connections go.
    static void WaitUntilReleased(const std::set<uint32_t>& pipes, std::chrono::steady_clock::time_point deadline);

    bool m_sameUserOnly = false;
    std::chrono::milliseconds m_handOver{0};
    bool m_handOverStopped = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<uint32_t> m_pipes;
    // Connections reported gone since the last one arrived (with a hand-over time).
    std::set<uint32_t> m_leaving;
};
