#pragma once

#include <atomic>
#include <thread>

// Tells the thread that runs a store's per-frame update from the host's thread. In
// the asynchronous modes the frames run on a worker while the host calls the store
// from its own thread: what the frame owns (the shared world state, the multiplayer
// client, the object scene) is then left to the next frame.
class FrameThread
{
public:
    // Called at the start of every per-frame update.
    void Note() { m_id.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    // True on the frame's thread, and before any frame has run (nothing runs beside
    // the caller then).
    bool IsCurrent() const
    {
        const std::thread::id frame = m_id.load(std::memory_order_relaxed);
        return frame == std::thread::id() || frame == std::this_thread::get_id();
    }

private:
    std::atomic<std::thread::id> m_id{};
};
