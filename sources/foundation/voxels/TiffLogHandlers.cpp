#include "foundation/voxels/TiffLogHandlers.h"

#include "tqframework/logging/Logging.h"

#include <tiffio.h>

#include <cstdio>
#include <mutex>

namespace
{
void Forward(int level, const char* module, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    LogMessage(level, "%s: %s", module ? module : "LIBTIFF", text);
}

void OnWarning(const char* module, const char* format, va_list args)
{
    Forward(LogWarning, module, format, args);
}

void OnError(const char* module, const char* format, va_list args)
{
    Forward(LogError, module, format, args);
}
} // namespace

void InstallTiffLogHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(OnWarning);
        TIFFSetErrorHandler(OnError);
    });
}
