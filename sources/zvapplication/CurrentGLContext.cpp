#include "zvapplication/CurrentGLContext.h"

#include "platform/glcontext/CurrentGLContext.h"
#include "tqframework/logging/Logging.h"

bool CurrentGLContextFor(const char* what)
{
    if (Platform::HasCurrentGLContext())
        return true;
    LogMessage(LogWarning, "%s skipped: this thread has no current OpenGL context (make the window's context current "
                           "on the thread that draws)",
               what);
    return false;
}
