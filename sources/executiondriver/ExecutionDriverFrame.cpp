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
} // namespace

void ExecutionDriver::_Update()
{
    m_frameCount.fetch_add(1);
    if (m_splash)
    {
        m_splash->Hide();
        m_splash.reset();
    }
    if (!m_hasWindow || !m_window)
        return;

    const double now = glfwGetTime();
    const double dt = now - m_lastTime;
    m_lastTime = now;

    glfwPollEvents();
    m_app->Update(static_cast<float>(dt));

    if (IsGoingToEnterForeground())
    {
        UnwindMenus();
        m_app->OnShow();
    }

    {
        std::lock_guard<std::mutex> lock(m_windowStateMutex);
        if (m_windowState == GoingToEnterForeground)
        {
            m_windowState = RunningForeground;
            EnterForeground();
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
        TQ::ScreenBufferSizes sizes{};
        glfwGetFramebufferSize(m_window, &sizes.framebufferWidth, &sizes.framebufferHeight);
        glfwGetWindowSize(m_window, &sizes.windowWidth, &sizes.windowHeight);
        m_app->SetScreenViewportSize(sizes);
        m_app->DrawAll();
        glfwSwapBuffers(m_window);
    }
    else
    {
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    }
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
