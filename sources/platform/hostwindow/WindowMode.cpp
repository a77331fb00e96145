#include "platform/hostwindow/WindowMode.h"

#include <GLFW/glfw3.h>

namespace TQ::Platform
{
void SetWindowFullscreen(GLFWwindow* window, bool on)
{
    if (!window)
        return;
    glfwSetWindowAttrib(window, GLFW_DECORATED, on ? GLFW_FALSE : GLFW_TRUE);
    glfwShowWindow(window);
    glfwSetWindowPos(window, 0, 0);
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor))
            glfwSetWindowSize(window, mode->width, mode->height);
}

bool GetWindowFullscreen(GLFWwindow* window)
{
    return window && glfwGetWindowAttrib(window, GLFW_DECORATED) == GLFW_FALSE;
}
} // namespace TQ::Platform
