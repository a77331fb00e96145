#include "platform/hostwindow/HostWindow.h"

#include <gtest/gtest.h>

// Xlib's macros last: they clash with names in the headers above.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace
{
class HostWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(glfwInit(), GLFW_TRUE);
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        m_window = glfwCreateWindow(200, 100, "engine", nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        // The host is another client of the display, as a host program would be.
        m_hostDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(m_hostDisplay, nullptr);
        m_host = XCreateSimpleWindow(m_hostDisplay, DefaultRootWindow(m_hostDisplay), 10, 10, 640, 360, 0, 0, 0);
        XSync(m_hostDisplay, False);
    }

    void TearDown() override
    {
        if (m_window)
            glfwDestroyWindow(m_window);
        glfwTerminate();
        if (m_hostDisplay)
        {
            XDestroyWindow(m_hostDisplay, m_host);
            XCloseDisplay(m_hostDisplay);
        }
    }

    Window ParentOf(Window window)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(m_hostDisplay, window, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        return parent;
    }

    GLFWwindow* m_window = nullptr;
    Display* m_hostDisplay = nullptr;
    Window m_host = 0;
};
} // namespace

TEST_F(HostWindowTest, TheWindowMovesIntoTheHostAndFillsIt)
{
    TQ::Platform::X11HostWindow hostWindow;
    ASSERT_TRUE(hostWindow.Attach(m_window, m_host));

    const Window engine = glfwGetX11Window(m_window);
    EXPECT_EQ(ParentOf(engine), m_host);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(m_hostDisplay, engine, &attributes), 0);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 360);
}

TEST_F(HostWindowTest, AHostThatDoesNotExistLeavesTheWindowWhereItWas)
{
    TQ::Platform::X11HostWindow hostWindow;
    const Window engine = glfwGetX11Window(m_window);
    const Window before = ParentOf(engine);

    // A destroyed window's id, and no window at all: refused without ending the process.
    const Window gone = XCreateSimpleWindow(m_hostDisplay, DefaultRootWindow(m_hostDisplay), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(m_hostDisplay, gone);
    XSync(m_hostDisplay, False);
    EXPECT_FALSE(hostWindow.Attach(m_window, gone));
    EXPECT_FALSE(hostWindow.Attach(m_window, 0));
    EXPECT_FALSE(hostWindow.Attach(nullptr, m_host));
    EXPECT_EQ(ParentOf(engine), before);
    // The window system still answers afterwards.
    EXPECT_TRUE(hostWindow.Attach(m_window, m_host));
}

TEST_F(HostWindowTest, DetachingCoversTheScreenAndReattachingReturnsToTheSameHost)
{
    TQ::Platform::X11HostWindow hostWindow;
    const Window engine = glfwGetX11Window(m_window);
    // A window of no host has nothing to come back to.
    EXPECT_FALSE(hostWindow.Detach(m_window));
    EXPECT_FALSE(hostWindow.Reattach(m_window));
    ASSERT_TRUE(hostWindow.Attach(m_window, m_host));

    ASSERT_TRUE(hostWindow.Detach(m_window));
    EXPECT_TRUE(hostWindow.IsDetached(m_window));
    EXPECT_EQ(ParentOf(engine), DefaultRootWindow(m_hostDisplay));
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(m_hostDisplay, engine, &attributes), 0);
    const Screen* screen = DefaultScreenOfDisplay(m_hostDisplay);
    EXPECT_EQ(attributes.width, WidthOfScreen(screen));
    EXPECT_EQ(attributes.height, HeightOfScreen(screen));

    ASSERT_TRUE(hostWindow.Reattach(m_window));
    EXPECT_FALSE(hostWindow.IsDetached(m_window));
    EXPECT_EQ(ParentOf(engine), m_host);
    ASSERT_NE(XGetWindowAttributes(m_hostDisplay, engine, &attributes), 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 360);

    // A host that went while the window was out keeps it out, with a warning.
    ASSERT_TRUE(hostWindow.Detach(m_window));
    XDestroyWindow(m_hostDisplay, m_host);
    XSync(m_hostDisplay, False);
    m_host = XCreateSimpleWindow(m_hostDisplay, DefaultRootWindow(m_hostDisplay), 0, 0, 8, 8, 0, 0, 0);
    EXPECT_FALSE(hostWindow.Reattach(m_window));
    EXPECT_EQ(ParentOf(engine), DefaultRootWindow(m_hostDisplay));
}
