#include "support/LogCapture.h"

#include <cstdio>
#include <mutex>

namespace ZvTest
{
namespace
{
std::mutex s_mutex;
std::string s_text;

void CaptureSink(const char* format, va_list args)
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
    std::lock_guard<std::mutex> lock(s_mutex);
    s_text += piece;
}
} // namespace

LogCapture::LogCapture() : m_previous(LoggingFunc.load())
{
    Clear();
    SetLoggingFunc(&CaptureSink);
}

LogCapture::~LogCapture()
{
    SetLoggingFunc(m_previous);
}

std::string LogCapture::Text() const
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_text;
}

bool LogCapture::Contains(const std::string& piece) const
{
    return Text().find(piece) != std::string::npos;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_text.clear();
}
} // namespace ZvTest
