#include "platform/cloudsdk/CloudSdk.h"

#include "online/CurlInstance.h"
#include "tqframework/logging/Logging.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace CloudSdk
{
namespace
{
std::mutex s_apiMutex;
std::unique_ptr<WebUtils::CurlInstance> s_curl;
int s_initCount = 0;
std::atomic<int> s_logLevel{0};
} // namespace

void InitAPI(const SdkOptions& options)
{
    std::lock_guard lock(s_apiMutex);
    if (s_initCount++ == 0)
        s_curl = std::make_unique<WebUtils::CurlInstance>();
    s_logLevel.store(options.logLevel);
    if (options.logLevel >= 4)
        LogMessage(LogInfo, "%scloud layer started", options.logPrefix ? options.logPrefix : "");
}

void ShutdownAPI(const SdkOptions& options)
{
    std::lock_guard lock(s_apiMutex);
    if (s_initCount == 0)
    {
        LogMessage(LogWarning, "The cloud layer was shut down without being started.");
        ZVLOG_LOCATION();
        return;
    }
    if (--s_initCount == 0)
    {
        if (options.logLevel >= 4)
            LogMessage(LogInfo, "%scloud layer stopped", options.logPrefix ? options.logPrefix : "");
        s_curl.reset();
        s_logLevel.store(0);
    }
}

int GetLogLevel()
{
    return s_logLevel.load();
}
} // namespace CloudSdk
