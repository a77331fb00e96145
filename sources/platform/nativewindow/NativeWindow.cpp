#include "platform/nativewindow/NativeWindow.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <cstdint>

namespace TQ::Platform
{
void* GetNativeWindowHandle(GLFWwindow* window)
{
    if (!window)
        return nullptr;
    const Window id = glfwGetX11Window(window);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}
} // namespace TQ::Platform
