#pragma once

struct GLFWwindow;

// The callbacks of the desktop window. GLFW calls them on the frame thread, inside
// the frame's event poll; each finds the driver through the window's user pointer.

// Logs every GLFW error; a missing graphics API also tells the user that the
// engine goes on without drawing.
void GLFWErrorCallback(int code, const char* description);

// The window's close button sends the engine to the background.
void GLFWCloseCallback(GLFWwindow* window);
// The window's close button moves the window back into the host's window.
void AttachToHostWindow(GLFWwindow* window);

// Installs the window's event callbacks: the desktop input (keys with the Alt+P
// hot key, text, mouse, wheel), iconify and file drops.
void InstallWindowCallbacks(GLFWwindow* window);
