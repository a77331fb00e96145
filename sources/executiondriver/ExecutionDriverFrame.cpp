#include "executiondriver/ExecutionDriver.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "menustates/MenuStateMachine.h"
#include "platform/windowicon/WindowIcon.h"
#include "tqframework/splashscreen/SplashScreen.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <thread>

namespace
{
// Enough for any menu stack the application builds; a stack that stays open
// after this many pops is left for the user.
constexpr int kMaxMenuPops = 10;

TQ::ScreenBufferSizes WindowSizes(GLFWwindow* window)
{
    TQ::ScreenBufferSizes sizes{};
    glfwGetFramebufferSize(window, &sizes.framebufferWidth, &sizes.framebufferHeight);
    glfwGetWindowSize(window, &sizes.windowWidth, &sizes.windowHeight);
    return sizes;
}
} // namespace

void ExecutionDriver::_Update()
{
    m_frameCount.fetch_add(1);
    if (!m_hasWindow || !m_window)
    {
        HideSplash();
        return;
    }

    const double now = glfwGetTime();
    const double dt = now - m_lastTime;
    m_lastTime = now;

    glfwPollEvents();
    // The frame's update already knows the size it is drawn at: what lays itself out
    // for the window (the device panel) stands in place from the first frame on, and
    // in the first frame after a resize.
    if (HasDrawCycle() || IsGoingToEnterForeground())
        m_app->SetScreenViewportSize(WindowSizes(m_window));
    m_app->Update(static_cast<float>(dt));

    if (IsGoingToEnterForeground())
    {
        UnwindMenus();
        m_app->OnShow();
    }

    bool showing = false;
    {
        std::lock_guard<std::mutex> lock(m_windowStateMutex);
        if (m_windowState == GoingToEnterForeground)
        {
            m_windowState = RunningForeground;
            showing = true;
        }
        if (glfwWindowShouldClose(m_window) || m_windowState == GoingToEnterBackground)
        {
            const bool backgroundAsked = m_windowState == GoingToEnterBackground;
            glfwSetWindowShouldClose(m_window, GLFW_FALSE);
            glfwHideWindow(m_window);
            m_windowState =
                ConfigManager::GetBoolVariable("childWindow") || backgroundAsked ? RunningBackground : GoingToExit;
        }
    }

    if (HasDrawCycle())
    {
        m_app->SetScreenViewportSize(WindowSizes(m_window));
        m_app->DrawAll();
        // A window that comes up shows its first frame at once: the frame is drawn
        // before the window shows, so that no empty window stands over the start-up
        // picture while the first frame takes its time.
        if (showing)
            EnterForeground();
        glfwSwapBuffers(m_window);
    }
    else
    {
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    }
    // The start-up picture stays until the first frame is on the screen.
    HideSplash();
}

void ExecutionDriver::HideSplash()
{
    if (!m_splash)
        return;
    m_splash->Hide();
    m_splash.reset();
}

void ExecutionDriver::EnterForeground()
{
    glfwShowWindow(m_window);
    TQ::Platform::SetWindowIcon(m_window);
    m_hotKeyRegistered = true;
}

// Menus left open while the window was away close before it shows again.
void ExecutionDriver::UnwindMenus()
{
    Core* core = m_app->GetCore();
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    if (!menus)
        return;
    for (int pops = 0; pops < kMaxMenuPops && menus->AreMenusOpen() && menus->GetDepth() > 1; ++pops)
        menus->PopState();
}
