#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// Collects what reaches one of the toolkit's loggers ("dcmtk.dcmnet" unless named)
// at info level and above while the object lives, instead of the console.
class DcmnetLog
{
public:
    enum class Level
    {
        Info,
        Warning,
        Error,
    };
    struct Line
    {
        Level level;
        std::string text;
    };

    explicit DcmnetLog(const char* loggerName = "dcmtk.dcmnet");
    ~DcmnetLog();

    DcmnetLog(const DcmnetLog&) = delete;
    DcmnetLog& operator=(const DcmnetLog&) = delete;

    std::vector<Line> Lines() const;
    // Whether a line of this level contains the piece.
    bool Contains(Level level, const std::string& piece) const;
    std::string Text() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
} // namespace ZvTest
