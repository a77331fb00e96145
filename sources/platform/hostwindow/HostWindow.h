#pragma once

#include <cstdint>
#include <memory>

struct GLFWwindow;

namespace TQ::Platform
{
// Moves the engine's window into a window of the host program, so that the host
// shows the engine inside its own user interface.
class HostWindow
{
public:
    virtual ~HostWindow() = default;

    // Makes the window a child of the host window and sizes it to fill the host's
    // client area. False, with the window left where it was, when the host window
    // does not exist or the window system refuses.
    virtual bool Attach(GLFWwindow* window, uint64_t hostWindow) = 0;

    // The process-wide implementation for this window system; tests may replace it.
    static HostWindow& Get();
    static void Set(std::shared_ptr<HostWindow> hostWindow);
};

// The X11 form: XReparentWindow and a resize to the host window's size.
class X11HostWindow : public HostWindow
{
public:
    bool Attach(GLFWwindow* window, uint64_t hostWindow) override;
};
} // namespace TQ::Platform
