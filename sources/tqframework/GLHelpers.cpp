#include "tqframework/GLHelpers.h"

#include "platform/console/ConsoleColor.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace TQ
{
namespace
{
std::atomic<bool> s_glLoaded{false};
}

bool GLEntryPointsLoaded()
{
    return s_glLoaded.load();
}

void SetGLEntryPointsLoaded(bool loaded)
{
    s_glLoaded.store(loaded);
}
} // namespace TQ

namespace
{
const std::set<std::string>& Extensions()
{
    static std::set<std::string> s_extensions;
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        if (!TQ::GLEntryPointsLoaded())
            return;
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        LogMessage(LogInfo, "Available OpenGL extensions:");
        for (GLint i = 0; i < count; ++i)
        {
            const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (!name)
                continue;
            s_extensions.insert(name);
            LogMessage(LogInfo, "\t- %s", name);
        }
    });
    return s_extensions;
}
} // namespace

bool CheckExtension(const char* name)
{
    return name && Extensions().count(name) != 0;
}

bool HasGeometryShaders()
{
    return CheckExtension("GL_ARB_geometry_shader4");
}

bool HasSPIRV()
{
    return CheckExtension("GL_ARB_gl_spirv") && CheckExtension("GL_ARB_spirv_extensions");
}

bool HasShader4()
{
    return CheckExtension("GL_EXT_gpu_shader4");
}

const char* GLErrorName(uint32_t code)
{
    switch (code)
    {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_CONTEXT_LOST: return "GL_CONTEXT_LOST";
    default: return "Unknown error";
    }
}

bool CheckGLError(bool log)
{
    if (!TQ::GLEntryPointsLoaded())
        return false;
    bool any = false;
    // A lost context reports GL_CONTEXT_LOST once and then no further error, so the
    // loop ends; the bound guards against a driver that keeps reporting.
    for (int guard = 0; guard < 64; ++guard)
    {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        any = true;
        if (log)
            LogMessage(LogGraphics, "%s", GLErrorName(code));
    }
    return any;
}

void SetConsoleColor(int low, int high)
{
    TQ::Platform::SetStdoutTextAttribute(static_cast<uint16_t>((low & 0xFF) | ((high & 0xFF) << 8)));
}
