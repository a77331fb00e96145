#pragma once

struct GLFWwindow;

namespace TQ::Platform
{
// The window system's handle of a GLFW window (the X11 window id), as the engine
// hands it to the application and the host; null for no window.
void* GetNativeWindowHandle(GLFWwindow* window);
} // namespace TQ::Platform
