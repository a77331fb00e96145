#include "executiondriver/ExecutionDriver.h"

#include "configsettings/ConfigManager.h"
#include "executiondriver/DriverTestSupport.h"
#include "executiondriver/gl/WindowTestSupport.h"
#include "executiondriver/ScreenDensity.h"
#include "platform/hostwindow/HostWindow.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// Xlib's macros last: they clash with names in the headers above.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

// Drivers with their window on the test display.
class ExecutionDriverWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZvTest::PrepareDriverEnvironment();
        ASSERT_TRUE(ZvTest::KeepDisplayAndGLDriver());
    }

    static bool Visible(GLFWwindow* window) { return glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE; }

    // What the window manager's close button sends.
    static void SendCloseRequest(GLFWwindow* window)
    {
        Display* display = glfwGetX11Display();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = glfwGetX11Window(window);
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        XSync(display, False);
    }
};

TEST_F(ExecutionDriverWindowTest, StartUpCreatesTheHiddenWindowForTheMonitor)
{
    ZvTest::LogCapture log;
    ExecutionDriver driver;
    ASSERT_EQ(driver.Initialize(false), 0);
    ASSERT_TRUE(driver.HasWindow());
    GLFWwindow* window = driver.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Visible(window));
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_DECORATED), GLFW_FALSE);
    EXPECT_EQ(glfwGetWindowUserPointer(window), &driver);
    EXPECT_EQ(glfwGetCurrentContext(), window);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(driver.GetHWND()), glfwGetX11Window(window));

    // The size and the text density follow the primary monitor.
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    int widthMm = 0;
    int heightMm = 0;
    glfwGetMonitorPhysicalSize(monitor, &widthMm, &heightMm);
    const ScreenDensity density = ScreenDensity::FromMonitor(mode->width, mode->height, widthMm, heightMm);
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, density.WindowWidth());
    EXPECT_EQ(height, density.WindowHeight());
    EXPECT_EQ(driver.GetApp()->GetDPI(), glm::ivec2(density.AppDpiX(), density.AppDpiY()));

    const std::string version = "Compiled against GLFW " + std::to_string(GLFW_VERSION_MAJOR) + "." +
                                std::to_string(GLFW_VERSION_MINOR) + "." + std::to_string(GLFW_VERSION_REVISION);
    EXPECT_TRUE(log.Contains(version));
    EXPECT_TRUE(log.Contains("Working directory: "));
    EXPECT_TRUE(log.Contains("OpenGL "));
    EXPECT_TRUE(log.Contains("VRAM USAGE"));
    EXPECT_FALSE(log.Contains("failed to initialize OpenGL"));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("childWindow"));
}

TEST_F(ExecutionDriverWindowTest, DecoratedWhenAskedBeforeStartUp)
{
    ExecutionDriver driver;
    driver.SetDecorated();
    ASSERT_EQ(driver.Initialize(false), 0);
    EXPECT_EQ(glfwGetWindowAttrib(driver.GetWindow(), GLFW_DECORATED), GLFW_TRUE);
}

TEST_F(ExecutionDriverWindowTest, BringForegroundShowsTheWindowOnTheNextFrame)
{
    ExecutionDriver driver;
    ASSERT_EQ(driver.Initialize(false), 0);
    driver.Update();
    EXPECT_FALSE(Visible(driver.GetWindow()));
    EXPECT_FALSE(driver.IsHotKeyRegistered());

    driver.BringForeground();
    EXPECT_TRUE(driver.IsGoingToEnterForeground());
    driver.Update();
    EXPECT_TRUE(driver.IsRunningForeground());
    EXPECT_TRUE(Visible(driver.GetWindow()));
    EXPECT_TRUE(driver.IsHotKeyRegistered());
    // Drawing started in that frame: the application got the window's sizes.
    const TQ::ScreenBufferSizes& sizes = driver.GetApp()->GetScreenViewportSize();
    int width = 0;
    int height = 0;
    glfwGetWindowSize(driver.GetWindow(), &width, &height);
    EXPECT_EQ(sizes.windowWidth, width);
    EXPECT_EQ(sizes.windowHeight, height);
    EXPECT_GT(sizes.framebufferWidth, 0);

    driver.BringBackground();
    driver.Update();
    EXPECT_TRUE(driver.IsRunningBringBackground());
    EXPECT_FALSE(Visible(driver.GetWindow()));
}

TEST_F(ExecutionDriverWindowTest, ClosingTheWindowHidesItAndEndsOrBackgroundsTheEngine)
{
    struct Case
    {
        bool childWindow;
        bool (ExecutionDriver::*expected)();
    };
    const Case cases[] = {
        {true, &ExecutionDriver::IsRunningBringBackground},
        {false, &ExecutionDriver::IsGoingToExit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.childWindow ? "child window" : "own window");
        ExecutionDriver driver;
        ASSERT_EQ(driver.Initialize(false), 0);
        driver.BringForeground();
        driver.Update();
        ASSERT_TRUE(driver.IsRunningForeground());

        ConfigManager::SetBoolVariable("childWindow", c.childWindow);
        glfwSetWindowShouldClose(driver.GetWindow(), GLFW_TRUE);
        driver.Update();
        EXPECT_TRUE((driver.*c.expected)());
        EXPECT_FALSE(Visible(driver.GetWindow()));
        EXPECT_EQ(glfwWindowShouldClose(driver.GetWindow()), GLFW_FALSE);
    }
    ConfigManager::SetBoolVariable("childWindow", false);
}

TEST_F(ExecutionDriverWindowTest, CloseButtonCanSendTheEngineToTheBackground)
{
    ExecutionDriver driver;
    ASSERT_EQ(driver.Initialize(false), 0);
    driver.SetCloseToBackground(true);
    driver.BringForeground();
    driver.Update();
    ASSERT_TRUE(driver.IsRunningForeground());

    SendCloseRequest(driver.GetWindow());
    driver.Update();
    EXPECT_TRUE(driver.IsRunningBringBackground());
    EXPECT_FALSE(Visible(driver.GetWindow()));
}

TEST_F(ExecutionDriverWindowTest, CloseButtonCanMoveTheWindowIntoTheHostWindow)
{
    ExecutionDriver driver;
    ASSERT_EQ(driver.Initialize(false), 0);
    Display* display = glfwGetX11Display();
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0);
    XSync(display, False);
    driver.SetHostWindow(host);
    driver.SetIsChildWindow(false);
    driver.BringForeground();
    driver.Update();

    SendCloseRequest(driver.GetWindow());
    driver.Update();
    // The close became a move: the engine keeps running, inside the host.
    EXPECT_TRUE(driver.IsRunningForeground());
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(display, glfwGetX11Window(driver.GetWindow()), &root, &parent, &children, &count), 0);
    if (children)
        XFree(children);
    EXPECT_EQ(parent, host);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, glfwGetX11Window(driver.GetWindow()), &attributes);
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 240);

    // A child window has no close action of its own.
    driver.SetIsChildWindow(true);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("childWindow"));
    SendCloseRequest(driver.GetWindow());
    driver.Update();
    EXPECT_TRUE(driver.IsRunningBringBackground());
    driver.SetIsChildWindow(false);
}

TEST_F(ExecutionDriverWindowTest, ARequestDuringAFrameYieldsOneMoreFrame)
{
    ExecutionDriver driver;
    ASSERT_EQ(driver.RunAsync(false, false, false), 0);
    ASSERT_TRUE(driver.HasWindow());
    // A background frame sleeps 10 ms: ask again while it runs.
    driver.RequestUpdate();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (driver.GetFrameCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    driver.RequestUpdate();
    driver.Wait();
    EXPECT_EQ(driver.GetFrameCount(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(driver.GetFrameCount(), 2u);

    // The window obeys the host from the worker's frames too.
    driver.BringForeground();
    driver.RequestUpdate();
    driver.Wait();
    EXPECT_TRUE(driver.IsRunningForeground());
    driver.Terminate();
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
}

TEST_F(ExecutionDriverWindowTest, ClosingTheWindowInAutoModeEndsTheWorker)
{
    ExecutionDriver driver;
    zvApplication* app = driver.GetApp();
    ASSERT_EQ(driver.RunAsync(false, true, false), 0);
    driver.BringForeground();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!driver.IsRunningForeground() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(driver.IsRunningForeground());

    driver.Close();
    driver.Wait();
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
    EXPECT_EQ(driver.GetApp(), app);
}
