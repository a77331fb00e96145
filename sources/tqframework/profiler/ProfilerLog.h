#pragma once

#include <cstdarg>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The in-memory text log. It is the log sink until the host installs its own, so
// every line written during load and start-up ends up here; the profiler window
// shows it and a crash dump saves it.
class ProfilerLog
{
public:
    static ProfilerLog& Instance();

    // Same signature as the log sink, so the sink can point straight at it.
    static void AddLog(const char* format, va_list args);

    void Append(const char* format, va_list args);
    void Clear();
    // The log window with its filter; on the profiler window's thread. Built with
    // the profiler window module.
    void Draw(const char* title);

    std::string GetText() const;
    // Hands the text to the reader under the lock, if the lock comes free within the
    // patience; false otherwise. For the crash handler, whose crashed thread may
    // hold the lock for good.
    bool ReadTextIfAvailable(const std::function<void(const char* text, size_t length)>& reader,
                             std::chrono::milliseconds patience) const;
    // Position of every "\n" in the text, in order.
    std::vector<int32_t> GetLineEnds() const;
    // True once after text was added; the window scrolls to the bottom then.
    bool TakeScrollToBottom();

private:
    ProfilerLog() = default;

    mutable std::mutex m_mutex;
    std::string m_text;
    std::vector<int32_t> m_lineEnds;
    bool m_scrollToBottom = false;
};
