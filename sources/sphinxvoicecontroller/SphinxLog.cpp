#include "SphinxLog.h"

#include "tqframework/logging/Logging.h"

#include <sphinxbase/err.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace VoiceCmd
{
namespace
{
void ForwardSphinxMessage(void*, err_lvl_t level, const char* format, ...)
{
    if (level < ERR_WARN)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        text[--length] = '\0';
    LogMessage(LogWarning, "PocketSphinx: %s", text);
}
} // namespace

void RouteSphinxLog()
{
    static std::once_flag s_routed;
    std::call_once(s_routed, [] {
        // Without a stream the library no longer dumps its settings there either.
        err_set_logfp(nullptr);
        err_set_callback(&ForwardSphinxMessage, nullptr);
    });
}
} // namespace VoiceCmd
