#pragma once

struct GLFWwindow;

namespace TQ::Platform
{
// Full screen as a borderless window over the primary screen; leaving it brings the
// frame back, still over the whole screen at (0, 0).
void SetWindowFullscreen(GLFWwindow* window, bool on);
// Whether the window is shown without its frame.
bool GetWindowFullscreen(GLFWwindow* window);
} // namespace TQ::Platform
