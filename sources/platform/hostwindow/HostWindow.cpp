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

namespace
{
// Holds the error handler for one exchange with the X server: ids from the host
// may be stale, and Xlib's default handler would end the process.
class CollectedXErrors
{
public:
    explicit CollectedXErrors(Display* display) : m_display(display), m_lock(s_errorMutex)
    {
        XSync(m_display, False);
        s_xError = 0;
        m_previous = XSetErrorHandler(&CollectXError);
    }
    ~CollectedXErrors()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool Failed() const { return s_xError != 0; }

private:
    static inline std::mutex s_errorMutex;
    Display* m_display;
    std::lock_guard<std::mutex> m_lock;
    XErrorHandler m_previous = nullptr;
};
} // namespace

bool X11HostWindow::Attach(GLFWwindow* window, uint64_t hostWindow)
{
    if (!window || hostWindow == 0)
        return false;
    Display* display = glfwGetX11Display();
    const Window child = glfwGetX11Window(window);
    if (!display || child == 0)
        return false;

    CollectedXErrors errors(display);

    bool attached = false;
    XWindowAttributes host{};
    if (XGetWindowAttributes(display, static_cast<Window>(hostWindow), &host) != 0 && s_xError == 0)
    {
        XReparentWindow(display, child, static_cast<Window>(hostWindow), 0, 0);
        XResizeWindow(display, child, static_cast<unsigned>(host.width), static_cast<unsigned>(host.height));
        XSync(display, False);
        attached = !errors.Failed();
    }

    if (!attached)
        LogMessage(LogWarning, "Could not place the window into the host window 0x%llx",
                   static_cast<unsigned long long>(hostWindow));
    return attached;
}

bool X11HostWindow::Detach(GLFWwindow* window)
{
    Display* display = window ? glfwGetX11Display() : nullptr;
    const Window child = window ? glfwGetX11Window(window) : 0;
    if (!display || child == 0)
        return false;

    CollectedXErrors errors(display);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, child, &root, &parent, &children, &count) == 0 || errors.Failed())
        return false;
    if (children)
        XFree(children);
    if (parent == 0 || parent == root)
        return false;

    const Screen* screen = DefaultScreenOfDisplay(display);
    XReparentWindow(display, child, root, 0, 0);
    XResizeWindow(display, child, static_cast<unsigned>(WidthOfScreen(screen)),
                  static_cast<unsigned>(HeightOfScreen(screen)));
    XSync(display, False);
    if (errors.Failed())
    {
        LogMessage(LogWarning, "Could not take the window out of its host window");
        return false;
    }
    m_parents[window] = static_cast<uint64_t>(parent);
    return true;
}

bool X11HostWindow::Reattach(GLFWwindow* window)
{
    const auto found = m_parents.find(window);
    if (found == m_parents.end())
        return false;
    const uint64_t parent = found->second;
    m_parents.erase(found);
    return Attach(window, parent);
}

bool X11HostWindow::IsDetached(GLFWwindow* window)
{
    return m_parents.count(window) != 0;
}
} // namespace TQ::Platform
