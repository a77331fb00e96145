#include "executiondriver/WindowCallbacks.h"

#include "executiondriver/ExecutionDriver.h"
#include "platform/hostwindow/HostWindow.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <GLFW/glfw3.h>

namespace
{
// The hot key that the application handles as "show the profiler".
constexpr int kHotKeyId = 100;

ExecutionDriver* DriverOf(GLFWwindow* window)
{
    return static_cast<ExecutionDriver*>(glfwGetWindowUserPointer(window));
}

void OnIconify(GLFWwindow* window, int iconified)
{
    if (ExecutionDriver* driver = DriverOf(window))
        driver->GetApp()->OnIconifyEvent(iconified == GLFW_TRUE);
}

// Alt+P, pressed (not held), once the window has been in the foreground.
void OnKey(GLFWwindow* window, int key, int, int action, int mods)
{
    constexpr int kModifiers = GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER;
    if (key != GLFW_KEY_P || action != GLFW_PRESS || (mods & kModifiers) != GLFW_MOD_ALT)
        return;
    ExecutionDriver* driver = DriverOf(window);
    if (driver && driver->IsHotKeyRegistered())
        driver->GetApp()->OnHotKey(kHotKeyId);
}

// Dropped files are not opened from the desktop window.
void OnDrop(GLFWwindow*, int, const char**) {}
} // namespace

void GLFWErrorCallback(int code, const char* description)
{
    LogMessage(LogError, "GLFW Error: %d, %s", code, description ? description : "");
    if (code == GLFW_API_UNAVAILABLE)
        NotificationMessage("The graphics drivers of this computer do not support rendering. "
                            "Projects can still be created and managed.");
}

void GLFWCloseCallback(GLFWwindow* window)
{
    if (ExecutionDriver* driver = DriverOf(window))
    {
        driver->GetApp()->CloseOpenedProject();
        driver->BringBackground();
    }
    glfwSetWindowShouldClose(window, GLFW_FALSE);
}

void AttachToHostWindow(GLFWwindow* window)
{
    if (ExecutionDriver* driver = DriverOf(window); driver && driver->GetHostWindow() != 0)
        TQ::Platform::HostWindow::Get().Attach(window, driver->GetHostWindow());
    glfwSetWindowShouldClose(window, GLFW_FALSE);
}

void InstallWindowCallbacks(GLFWwindow* window)
{
    glfwSetKeyCallback(window, &OnKey);
    glfwSetWindowIconifyCallback(window, &OnIconify);
    glfwSetDropCallback(window, &OnDrop);
}
