#include "ipc/NNGCommand.h"

#include <utility>

void NNGCommand::PushMessage(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(line);
}

std::string NNGCommand::PopMessage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.empty())
        return {};
    std::string line = std::move(m_messages.front());
    m_messages.pop_front();
    return line;
}

bool NNGCommand::HasMessage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_messages.empty();
}

bool NNGCommand::IsDone()
{
    if (!m_finished.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.empty();
}
