#include "platform/ipc/NNGPeers.h"

#include "platform/ipc/IpcEndpoint.h"

#include <algorithm>
#include <thread>

bool NNGPeers::Watch(nng_socket socket, bool sameUserOnly, std::chrono::milliseconds handOver)
{
    m_sameUserOnly = sameUserOnly;
    m_handOver = handOver;
    for (nng_pipe_ev event : {NNG_PIPE_EV_ADD_PRE, NNG_PIPE_EV_REM_POST})
    {
        if (nng_pipe_notify(socket, event, &NNGPeers::OnPipeEvent, this) != 0)
            return false;
    }
    return true;
}

void NNGPeers::StopHandOver()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handOverStopped = true;
    }
    m_changed.notify_all();
}

uint32_t NNGPeers::CurrentPeer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pipes.empty() ? 0 : *m_pipes.begin();
}

bool NNGPeers::IsPresent(uint32_t pipe) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return IsThere(pipe);
}

bool NNGPeers::IsThere(uint32_t pipe) const
{
    return pipe == 0 ? !m_pipes.empty() : m_pipes.count(pipe) > 0;
}

void NNGPeers::OnPipeEvent(nng_pipe pipe, nng_pipe_ev event, void* self)
{
    NNGPeers* peers = static_cast<NNGPeers*>(self);
    switch (event)
    {
    case NNG_PIPE_EV_ADD_PRE:
    {
        if (peers->m_sameUserOnly)
        {
            uint64_t uid = 0;
            if (nng_pipe_get_uint64(pipe, NNG_OPT_IPC_PEER_UID, &uid) != 0 || uid != TQ::Platform::GetCurrentUserId())
            {
                nng_pipe_close(pipe);
                break;
            }
        }
        // Once the held connection has gone (below), the socket takes this one.
        // Connections arrive one at a time: while this one waits, the next is not yet
        // accepted.
        std::unique_lock<std::mutex> lock(peers->m_mutex);
        if (peers->m_handOver.count() > 0)
        {
            const auto deadline = std::chrono::steady_clock::now() + peers->m_handOver;
            peers->m_changed.wait_until(lock, deadline,
                                        [peers] { return peers->m_pipes.empty() || peers->m_handOverStopped; });
            // The library reports a connection gone a moment before the socket lets it
            // go; a connection started in between would be turned away as a second peer.
            std::set<uint32_t> leaving;
            leaving.swap(peers->m_leaving);
            if (peers->m_pipes.empty() && !peers->m_handOverStopped && !leaving.empty())
            {
                lock.unlock();
                WaitUntilReleased(leaving, deadline);
                lock.lock();
            }
        }
        // Counted from here, before the socket reads a message of it, so that the
        // reply to its first request finds it there. A connection the socket turns
        // away is reported gone at once.
        peers->m_pipes.insert(nng_pipe_id(pipe));
        break;
    }
    case NNG_PIPE_EV_REM_POST:
    {
        {
            std::lock_guard<std::mutex> lock(peers->m_mutex);
            if (peers->m_pipes.erase(nng_pipe_id(pipe)) > 0 && peers->m_handOver.count() > 0)
                peers->m_leaving.insert(nng_pipe_id(pipe));
        }
        peers->m_changed.notify_all();
        break;
    }
    default:
        break;
    }
}

void NNGPeers::WaitUntilReleased(const std::set<uint32_t>& pipes, std::chrono::steady_clock::time_point deadline)
{
    // A connection leaves the library's table of connections just before the socket
    // drops it, with nothing in between that waits.
    for (uint32_t id : pipes)
    {
        nng_pipe pipe = NNG_PIPE_INITIALIZER;
        pipe.id = id;
        size_t size = 0;
        while (nng_pipe_get_size(pipe, NNG_OPT_RECVMAXSZ, &size) != NNG_ENOENT &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_until(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
}

bool NNGPeers::Send(nng_socket socket, const void* data, size_t size, const std::atomic<bool>* stop,
                    uint32_t pipe) const
{
    for (;;)
    {
        if (pipe != 0 && !IsPresent(pipe))
            return false;
        const int result = nng_send(socket, const_cast<void*>(data), size, 0);
        if (result == 0)
            return true;
        if (result != NNG_ETIMEDOUT || (stop && *stop) || !IsPresent(pipe))
            return false;
    }
}
