#include "executiondriver/WindowCallbacks.h"

#include "executiondriver/ExecutionDriver.h"
#include "glfwcallbacks/GLFWCallbacks.h"
#include "platform/hostwindow/HostWindow.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <GLFW/glfw3.h>

namespace
{
ExecutionDriver* DriverOf(GLFWwindow* window)
{
    return window ? static_cast<ExecutionDriver*>(glfwGetWindowUserPointer(window)) : nullptr;
}

// The application that takes the window's input, and the driver's hot key.
WindowInputTarget InputTargetOf(GLFWwindow* window)
{
    ExecutionDriver* driver = DriverOf(window);
    if (!driver)
        return {};
    return {driver->GetApp(), driver->IsHotKeyRegistered()};
}

// Dropped files are not opened from the desktop window.
void OnDrop(GLFWwindow*, int, const char**) {}
} // namespace

void GLFWErrorCallback(int code, const char* description)
{
    LogMessage(LogError, "GLFW Error: %d, %s", code, description ? description : "");
    ZVLOG_LOCATION();
    if (code == GLFW_API_UNAVAILABLE)
        NotificationMessage("Zovista rendering is not supported by your graphics drivers. Make sure your drivers "
                            "are up-to-date and that you are using a compatible GPU."
                            "\n\nYou may still create and manage projects, but rendering and VR will be disabled.");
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
    InstallInputCallbacks(window, &InputTargetOf);
    glfwSetDropCallback(window, &OnDrop);
}
