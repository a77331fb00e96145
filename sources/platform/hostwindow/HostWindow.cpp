#include "platform/hostwindow/HostWindow.h"

#include "tqframework/logging/Logging.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <mutex>

namespace TQ::Platform
{
namespace
{
std::mutex s_mutex;
std::shared_ptr<HostWindow> s_hostWindow;

// The id comes from the host; a stale one must not end the process through
// Xlib's default error handler, so errors are collected while attaching.
int s_xError = 0;
int CollectXError(Display*, XErrorEvent* event)
{
    s_xError = event->error_code;
    return 0;
}
} // namespace

HostWindow& HostWindow::Get()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_hostWindow)
        s_hostWindow = std::make_shared<X11HostWindow>();
    return *s_hostWindow;
}

void HostWindow::Set(std::shared_ptr<HostWindow> hostWindow)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_hostWindow = std::move(hostWindow);
}

bool X11HostWindow::Attach(GLFWwindow* window, uint64_t hostWindow)
{
    if (!window || hostWindow == 0)
        return false;
    Display* display = glfwGetX11Display();
    const Window child = glfwGetX11Window(window);
    if (!display || child == 0)
        return false;

    static std::mutex s_errorMutex;
    std::lock_guard<std::mutex> lock(s_errorMutex);
    XSync(display, False);
    s_xError = 0;
    XErrorHandler previous = XSetErrorHandler(&CollectXError);

    bool attached = false;
    XWindowAttributes host{};
    if (XGetWindowAttributes(display, static_cast<Window>(hostWindow), &host) != 0 && s_xError == 0)
    {
        XReparentWindow(display, child, static_cast<Window>(hostWindow), 0, 0);
        XResizeWindow(display, child, static_cast<unsigned>(host.width), static_cast<unsigned>(host.height));
        XSync(display, False);
        attached = s_xError == 0;
    }
    XSync(display, False);
    XSetErrorHandler(previous);

    if (!attached)
        LogMessage(LogWarning, "Could not place the window into the host window 0x%llx",
                   static_cast<unsigned long long>(hostWindow));
    return attached;
}
} // namespace TQ::Platform
