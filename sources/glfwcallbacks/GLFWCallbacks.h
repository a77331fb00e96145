#pragma once

#include <cstdint>

struct GLFWwindow;
class zvApplication;

// The desktop window's input callbacks. GLFW calls them inside the frame's event
// poll, on the frame thread; each turns its event into the framework's input event
// and hands it to the application that the window's owner names. A null window or
// one without an application is ignored.

// What the callbacks reach through a window: the application that takes its input,
// and whether the window's owner has registered the hot key.
struct WindowInputTarget
{
    zvApplication* app = nullptr;
    bool hotKeyRegistered = false;
};
// How the window's owner finds the target of one of its windows.
using WindowInputLookup = WindowInputTarget (*)(GLFWwindow* window);

// GLFW key numbers to the framework's key codes; -1 for keys that produce no key
// event (their text still arrives as characters).
int32_t MapGLFWKey(int glfwKey);
// Release 2, press 1, repeat 4.
int32_t MapGLFWKeyAction(int glfwAction);
// Left 0, right 1, middle 2, any other -1.
int32_t MapGLFWMouseButton(int glfwButton);
// Release 2, press 1, any other -1.
int32_t MapGLFWButtonAction(int glfwAction);

// Alt+P, once the driver has registered it as its hot key, shows the profiler and
// is not a key event; every other mapped key goes to zvApplication::OnKeyPressed.
void GLFWKeyCallback(GLFWwindow* window, int key, int scanCode, int action, int modifiers);
void GLFWCharCallback(GLFWwindow* window, unsigned int codePoint);
void GLFWMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers);
void GLFWCursorPosCallback(GLFWwindow* window, double x, double y);
// Only the vertical wheel: a horizontal gesture scrolls by 0.
void GLFWScrollCallback(GLFWwindow* window, double xOffset, double yOffset);
void GLFWIconifyCallback(GLFWwindow* window, int iconified);

// Installs the six callbacks above on the window, finding their target through the
// lookup (one lookup serves the process: the callbacks are plain functions).
void InstallInputCallbacks(GLFWwindow* window, WindowInputLookup lookup);
