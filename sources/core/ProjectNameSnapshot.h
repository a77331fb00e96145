#pragma once

#include <mutex>
#include <string>
#include <utility>

// The current project's name as the frame thread last published it. Other threads
// read it under the lock; a holder of a shared one may read it after Core has gone.
class ProjectNameSnapshot
{
public:
    std::string Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_name;
    }
    void Set(std::string name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = std::move(name);
    }

private:
    mutable std::mutex m_mutex;
    std::string m_name;
};
