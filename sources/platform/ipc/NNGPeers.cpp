#include "platform/ipc/NNGPeers.h"

#include "platform/ipc/IpcEndpoint.h"

bool NNGPeers::Watch(nng_socket socket, bool sameUserOnly)
{
    m_sameUserOnly = sameUserOnly;
    for (nng_pipe_ev event : {NNG_PIPE_EV_ADD_PRE, NNG_PIPE_EV_ADD_POST, NNG_PIPE_EV_REM_POST})
    {
        if (nng_pipe_notify(socket, event, &NNGPeers::OnPipeEvent, this) != 0)
            return false;
    }
    return true;
}

bool NNGPeers::HasPeer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_pipes.empty();
}

void NNGPeers::OnPipeEvent(nng_pipe pipe, nng_pipe_ev event, void* self)
{
    NNGPeers* peers = static_cast<NNGPeers*>(self);
    switch (event)
    {
    case NNG_PIPE_EV_ADD_PRE:
        if (peers->m_sameUserOnly)
        {
            uint64_t uid = 0;
            if (nng_pipe_get_uint64(pipe, NNG_OPT_IPC_PEER_UID, &uid) != 0 || uid != TQ::Platform::GetCurrentUserId())
                nng_pipe_close(pipe);
        }
        break;
    case NNG_PIPE_EV_ADD_POST:
    {
        std::lock_guard<std::mutex> lock(peers->m_mutex);
        peers->m_pipes.insert(nng_pipe_id(pipe));
        break;
    }
    case NNG_PIPE_EV_REM_POST:
    {
        std::lock_guard<std::mutex> lock(peers->m_mutex);
        peers->m_pipes.erase(nng_pipe_id(pipe));
        break;
    }
    default:
        break;
    }
}

bool NNGPeers::Send(nng_socket socket, const void* data, size_t size, const std::atomic<bool>* stop) const
{
    for (;;)
    {
        const int result = nng_send(socket, const_cast<void*>(data), size, 0);
        if (result == 0)
            return true;
        if (result != NNG_ETIMEDOUT || (stop && *stop) || !HasPeer())
            return false;
    }
}
