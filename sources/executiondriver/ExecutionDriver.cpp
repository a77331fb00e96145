#include "executiondriver/ExecutionDriver.h"

#include "configsettings/ConfigManager.h"
#include "executiondriver/WindowCallbacks.h"
#include "platform/consoleattach/ConsoleAttach.h"
#include "platform/nativewindow/NativeWindow.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqassert.h"
#include "tqframework/crashdump/CrashDump.h"
#include "tqframework/splashscreen/SplashScreen.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <iostream>

ExecutionDriver::ExecutionDriver()
{
    m_app.emplace();
}

ExecutionDriver::~ExecutionDriver()
{
    _Terminate();
    // The worker has let go of the context; the application's GPU objects go with
    // it current here.
    if (m_hasWindow && m_window)
    {
        glfwMakeContextCurrent(m_window);
        TQ::SetGLEntryPointsLoaded(true);
    }
    // An application that ended with its window was freed on its frame thread.
    if (m_app->GetCore())
        m_app->Free();
    m_crashDump.reset();
    if (m_hasWindow && m_window)
    {
        glfwSetWindowUserPointer(m_window, nullptr);
        glfwMakeContextCurrent(nullptr);
        TQ::SetGLEntryPointsLoaded(false);
        glfwDestroyWindow(m_window);
        m_window = nullptr;
    }
    m_splash.reset();
    glfwTerminate();
}

void ExecutionDriver::Update()
{
    ZVASSERT(m_mode == Manual, "\"Update\" should not be called if in async mode");
    if (m_mode == Manual)
        _Update();
}

bool ExecutionDriver::HasDrawCycle()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    return m_windowState == RunningForeground;
}

void ExecutionDriver::BringForeground()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    m_windowState = GoingToEnterForeground;
}

void ExecutionDriver::BringBackground()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    m_windowState = GoingToEnterBackground;
}

void ExecutionDriver::Close()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    m_windowState = GoingToExit;
}

bool ExecutionDriver::IsGoingToEnterForeground()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    return m_windowState == GoingToEnterForeground;
}

bool ExecutionDriver::IsGoingToEnterBackground()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    return m_windowState == GoingToEnterBackground;
}

bool ExecutionDriver::IsRunningForeground()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    return m_windowState == RunningForeground;
}

bool ExecutionDriver::IsRunningBringBackground()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    return m_windowState == RunningBackground;
}

bool ExecutionDriver::IsGoingToExit()
{
    std::lock_guard<std::mutex> lock(m_windowStateMutex);
    return m_windowState == GoingToExit;
}

void ExecutionDriver::SetCloseToBackground(bool toBackground)
{
    if (!m_hasWindow || !m_window)
        return;
    glfwSetWindowCloseCallback(m_window, toBackground ? &GLFWCloseCallback : &AttachToHostWindow);
}

void ExecutionDriver::SetIsChildWindow(bool child)
{
    if (m_hasWindow && m_window)
        glfwSetWindowCloseCallback(m_window, child ? nullptr : &AttachToHostWindow);
    ConfigManager::SetBoolVariable("childWindow", child);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}

void* ExecutionDriver::GetHWND()
{
    if (!m_hasWindow)
        return nullptr;
    return TQ::Platform::GetNativeWindowHandle(m_window);
}

void ExecutionDriver::CreateConsole()
{
    TQ::Platform::AttachConsole();
    std::cout.clear();
    std::wcout.clear();
    std::cerr.clear();
    std::wcerr.clear();
    std::cin.clear();
    std::wcin.clear();
    std::ios::sync_with_stdio(true);
}
