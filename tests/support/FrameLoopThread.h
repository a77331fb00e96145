#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace ZvTest
{
// Runs a store's per-frame update over and over on a thread of its own, as the
// execution driver's asynchronous modes do, while the test calls the store from its
// own thread as a host would. The constructor returns once the first frame has run;
// Stop (or the destructor) ends the loop after the frame in progress.
class FrameLoopThread
{
public:
    explicit FrameLoopThread(std::function<void()> frame) : m_frame(std::move(frame))
    {
        m_thread = std::thread([this] {
            m_id = std::this_thread::get_id();
            do
            {
                m_frame();
                m_frames.fetch_add(1);
            } while (!m_stop.load());
        });
        while (m_frames.load() == 0)
            std::this_thread::yield();
    }

    ~FrameLoopThread() { Stop(); }
    FrameLoopThread(const FrameLoopThread&) = delete;
    FrameLoopThread& operator=(const FrameLoopThread&) = delete;

    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

    // Waits until at least n more frames have run.
    void WaitFrames(int n)
    {
        const int target = m_frames.load() + n;
        while (m_frames.load() < target)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    int GetFrames() const { return m_frames.load(); }
    // Valid once the constructor has returned.
    std::thread::id GetId() const { return m_id; }

private:
    std::function<void()> m_frame;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
    std::thread::id m_id;
    std::thread m_thread;
};
} // namespace ZvTest
