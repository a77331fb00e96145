#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class Core;

// One request of the local channel. Execute does the command's immediate work on the
// listener thread and may hand the rest to background tasks or frame-thread jobs;
// every part talks back through PushMessage and, once, SetFinished. The listener
// relays the lines in push order and closes the reply when IsDone.
class NNGCommand : public std::enable_shared_from_this<NNGCommand>
{
public:
    explicit NNGCommand(Core* core) : m_core(core) {}
    virtual ~NNGCommand() = default;
    NNGCommand(const NNGCommand&) = delete;
    NNGCommand& operator=(const NNGCommand&) = delete;

    // The payload as it arrived: the command's text and one terminating byte, or
    // null and 0 for a request without payload.
    virtual void Execute(const void* data, size_t size) = 0;

    void PushMessage(const std::string& line);
    // The oldest line; empty when none waits.
    std::string PopMessage();
    bool HasMessage();
    // Finished and every line taken.
    bool IsDone();
    // Called after the command's last PushMessage: the release store makes every line
    // pushed before it visible to the listener before it sees the flag.
    void SetFinished() { m_finished.store(true, std::memory_order_release); }
    bool IsFinished() const { return m_finished.load(std::memory_order_acquire); }

protected:
    Core* m_core;
    std::atomic<bool> m_finished{false};
    std::deque<std::string> m_messages;
    std::mutex m_mutex;
};
