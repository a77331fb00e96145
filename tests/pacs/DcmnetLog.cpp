#include "DcmnetLog.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <mutex>

namespace ZvTest
{
namespace log4cplus = dcmtk::log4cplus;

namespace
{
class CollectingAppender : public log4cplus::Appender
{
public:
    ~CollectingAppender() override { destructorImpl(); }

    void close() override {}

    std::vector<DcmnetLog::Line> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override
    {
        const log4cplus::LogLevel level = event.getLogLevel();
        const DcmnetLog::Level kind = level >= log4cplus::ERROR_LOG_LEVEL  ? DcmnetLog::Level::Error
                                      : level >= log4cplus::WARN_LOG_LEVEL ? DcmnetLog::Level::Warning
                                                                           : DcmnetLog::Level::Info;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({kind, event.getMessage().c_str()});
    }

private:
    mutable std::mutex m_mutex;
    std::vector<DcmnetLog::Line> m_lines;
};
} // namespace

struct DcmnetLog::State
{
    explicit State(const char* loggerName) : logger(log4cplus::Logger::getInstance(loggerName)) {}

    log4cplus::Logger logger;
    CollectingAppender* appender = new CollectingAppender;
    log4cplus::SharedAppenderPtr shared{appender};
    log4cplus::LogLevel level = logger.getLogLevel();
    bool additive = logger.getAdditivity();
};

DcmnetLog::DcmnetLog(const char* loggerName) : m_state(std::make_unique<State>(loggerName))
{
    m_state->logger.addAppender(m_state->shared);
    m_state->logger.setLogLevel(log4cplus::INFO_LOG_LEVEL);
    m_state->logger.setAdditivity(false);
}

DcmnetLog::~DcmnetLog()
{
    m_state->logger.setAdditivity(m_state->additive);
    m_state->logger.setLogLevel(m_state->level);
    m_state->logger.removeAppender(m_state->shared);
}

std::vector<DcmnetLog::Line> DcmnetLog::Lines() const
{
    return m_state->appender->Lines();
}

bool DcmnetLog::Contains(Level level, const std::string& piece) const
{
    for (const Line& line : Lines())
        if (line.level == level && line.text.find(piece) != std::string::npos)
            return true;
    return false;
}

std::string DcmnetLog::Text() const
{
    std::string text;
    for (const Line& line : Lines())
        text += line.text + "\n";
    return text;
}
} // namespace ZvTest
