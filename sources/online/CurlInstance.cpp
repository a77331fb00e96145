#include "online/CurlInstance.h"

#include "tqframework/logging/Logging.h"

#include <curl/curl.h>

#include <mutex>

namespace WebUtils
{
namespace
{
// The library mutex exists from load on: it is constant-initialised, so no
// instance can be created before it.
std::mutex s_libraryMutex;
int s_count = 0;
bool s_initialized = false;
} // namespace

CurlInstance::CurlInstance()
{
    std::lock_guard lock(s_libraryMutex);
    if (s_count == 0)
    {
        LogMessage(LogInfo, "Initialize Curl");
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        {
            LogMessage(LogError, "Curl initialization failed");
            ZVLOG_LOCATION();
            curl_global_cleanup();
            s_initialized = false;
            return;
        }
        s_initialized = true;
    }
    ++s_count;
    m_counted = true;
}

CurlInstance::~CurlInstance()
{
    std::lock_guard lock(s_libraryMutex);
    if (!m_counted || !s_initialized)
        return;
    if (--s_count == 0)
    {
        LogMessage(LogInfo, "Destroy Curl");
        curl_global_cleanup();
        s_initialized = false;
    }
}

} // namespace WebUtils
