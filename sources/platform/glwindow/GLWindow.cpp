#include "platform/glwindow/GLWindow.h"

#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"

#include <GLFW/glfw3.h>

#include <mutex>

namespace TQ::Platform
{
namespace
{
void OnGlfwError(int code, const char* description)
{
    LogMessage(LogError, "GLFW error %d: %s", code, description ? description : "");
}

// GLFW is initialised once per process and stays so; windows come and go.
bool InitialiseGlfw()
{
    static std::once_flag s_once;
    static bool s_ready = false;
    std::call_once(s_once, [] {
        glfwSetErrorCallback(&OnGlfwError);
        s_ready = glfwInit() == GLFW_TRUE;
    });
    return s_ready;
}

GLFWwindow* Native(void* window)
{
    return static_cast<GLFWwindow*>(window);
}
} // namespace

GLWindow::~GLWindow()
{
    Destroy();
}

void ApplyContextWindowHints()
{
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_SRGB_CAPABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
}

bool GLWindow::Create(const Options& options)
{
    Destroy();
    if (!InitialiseGlfw())
        return false;

    ApplyContextWindowHints();
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, options.decorated ? GLFW_TRUE : GLFW_FALSE);

    GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!window)
    {
        LogMessage(LogError, "Could not create an OpenGL 4.5 window");
        return false;
    }
    m_window = window;
    MakeCurrent();
    return true;
}

void GLWindow::Destroy()
{
    if (!m_window)
        return;
    if (glfwGetCurrentContext() == Native(m_window))
    {
        SetGLEntryPointsLoaded(false);
        glfwMakeContextCurrent(nullptr);
    }
    glfwDestroyWindow(Native(m_window));
    m_window = nullptr;
}

void GLWindow::MakeCurrent()
{
    if (!m_window)
        return;
    glfwMakeContextCurrent(Native(m_window));
    SetGLEntryPointsLoaded(true);
}

void GLWindow::SwapBuffers()
{
    if (m_window)
        glfwSwapBuffers(Native(m_window));
}
} // namespace TQ::Platform
