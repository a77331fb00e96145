#pragma once

#include <string>

namespace TQ::Platform
{
// The context every engine window asks for: OpenGL 4.5 compatibility profile,
// 8-bit colour channels, 24-bit depth, 8-bit stencil, sRGB-capable, double-buffered.
// Resets the other window hints to their defaults first; call after GLFW starts.
void ApplyContextWindowHints();

// A desktop window with an OpenGL 4.5 compatibility-profile context (24-bit depth,
// 8-bit stencil, sRGB-capable, double-buffered). Hidden windows serve tests and
// off-screen work. While one is open and current, the GL entry points count as
// loaded (TQ::GLEntryPointsLoaded).
class GLWindow
{
public:
    struct Options
    {
        int width = 64;
        int height = 64;
        bool visible = false;
        bool decorated = true;
        std::string title = "Zovista";
    };

    GLWindow() = default;
    ~GLWindow();

    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Opens the window and makes its context current on the calling thread. Logs
    // and returns false when the driver offers no such context.
    bool Create(const Options& options);
    void Destroy();
    bool Valid() const { return m_window != nullptr; }

    void MakeCurrent();
    void SwapBuffers();
    // The GLFWwindow, for the input callbacks that need it.
    void* GetNativeHandle() const { return m_window; }

private:
    void* m_window = nullptr;
};
} // namespace TQ::Platform
