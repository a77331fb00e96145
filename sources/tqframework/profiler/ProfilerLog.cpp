#include "tqframework/profiler/ProfilerLog.h"

#include <cstdio>
#include <thread>

ProfilerLog& ProfilerLog::Instance()
{
    // Never destroyed: threads may log while static objects are torn down.
    static ProfilerLog* s_instance = new ProfilerLog();
    return *s_instance;
}

void ProfilerLog::AddLog(const char* format, va_list args)
{
    Instance().Append(format, args);
}

void ProfilerLog::Append(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return;

    std::string piece(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(piece.data(), piece.size(), format, args);
    piece.resize(static_cast<size_t>(length));

    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t oldSize = m_text.size();
    m_text += piece;
    for (size_t i = oldSize; i < m_text.size(); ++i)
    {
        if (m_text[i] == '\n')
            m_lineEnds.push_back(static_cast<int32_t>(i));
    }
    m_scrollToBottom = true;
}

void ProfilerLog::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.clear();
    m_lineEnds.clear();
}

std::string ProfilerLog::GetText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

bool ProfilerLog::ReadTextIfAvailable(const std::function<void(const char* text, size_t length)>& reader,
                                      std::chrono::milliseconds patience) const
{
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    while (!lock.owns_lock())
    {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.try_lock();
    }
    reader(m_text.c_str(), m_text.size());
    return true;
}

std::vector<int32_t> ProfilerLog::GetLineEnds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lineEnds;
}

bool ProfilerLog::TakeScrollToBottom()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool scroll = m_scrollToBottom;
    m_scrollToBottom = false;
    return scroll;
}
