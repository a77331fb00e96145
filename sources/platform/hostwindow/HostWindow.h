#pragma once

#include <cstdint>
#include <map>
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
    // Takes the window out of its host onto the screen's root, covering the screen,
    // and remembers the host. False when the window has no host or the window
    // system refuses.
    virtual bool Detach(GLFWwindow* window) = 0;
    // Puts a detached window back into the host it was taken from, at the host's
    // size. False when none is remembered or the host has gone.
    virtual bool Reattach(GLFWwindow* window) = 0;
    // Whether the window sits on the screen's root after Detach.
    virtual bool IsDetached(GLFWwindow* window) = 0;

    // The process-wide implementation for this window system; tests may replace it.
    static HostWindow& Get();
    static void Set(std::shared_ptr<HostWindow> hostWindow);
};

// The X11 form: XReparentWindow and a resize to the host window's size, or to the
// screen's when detached.
class X11HostWindow : public HostWindow
{
public:
    bool Attach(GLFWwindow* window, uint64_t hostWindow) override;
    bool Detach(GLFWwindow* window) override;
    bool Reattach(GLFWwindow* window) override;
    bool IsDetached(GLFWwindow* window) override;

private:
    // The host each detached window came from.
    std::map<GLFWwindow*, uint64_t> m_parents;
};
} // namespace TQ::Platform
