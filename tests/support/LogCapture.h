#pragma once

#include "tqframework/logging/Logging.h"

#include <string>

namespace ZvTest
{
// Routes the log sink into a string for the lifetime of the object and restores
// the previous sink afterwards.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const;
    bool Contains(const std::string& piece) const;
    void Clear();

private:
    LoggingFuncType m_previous;
};
} // namespace ZvTest
