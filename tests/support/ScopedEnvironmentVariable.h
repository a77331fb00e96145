#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ZvTest
{
// Sets an environment variable for the lifetime of the object, then puts back what
// it held before (or removes it when it was not set).
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(std::string name, const std::string& value) : m_name(std::move(name))
    {
        if (const char* previous = std::getenv(m_name.c_str()))
            m_previous = previous;
        setenv(m_name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironmentVariable()
    {
        if (m_previous)
            setenv(m_name.c_str(), m_previous->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};
} // namespace ZvTest
