#include "platform/glcontext/CurrentGLContext.h"

#include <epoxy/glx.h>

#include <dlfcn.h>

namespace Platform
{
namespace
{
// EGL is looked up only when the process has loaded it, so asking never loads it.
bool EglContextIsCurrent()
{
    using GetCurrentContext = void* (*)();
    const auto get = reinterpret_cast<GetCurrentContext>(dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
    return get != nullptr && get() != nullptr;
}
} // namespace

bool HasCurrentGLContext()
{
    return glXGetCurrentContext() != nullptr || EglContextIsCurrent();
}
} // namespace Platform
