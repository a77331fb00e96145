#include "platform/audio/AudioLibraryMessages.h"

#include "tqframework/logging/Logging.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

namespace
{
// libasound's handler and its setter, as <alsa/error.h> declares them. OpenAL loads
// the library at run time, so it is reached the same way: the handler set here is
// the one of the copy OpenAL uses.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void LogAlsaMessage(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    LogMessage(LogInfo, "ALSA %s:%d (%s): %s", file ? file : "", line, function ? function : "", text);
}

void RouteAlsaMessages()
{
    // Held open for the life of the process: the handler belongs to this copy.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(&LogAlsaMessage);
}
} // namespace

void RouteAudioLibraryMessages()
{
    static std::once_flag s_routed;
    std::call_once(s_routed, [] {
        // OpenAL reads its level when it first starts; "0" is no log at all.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        RouteAlsaMessages();
    });
}
