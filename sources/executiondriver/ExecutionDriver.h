#pragma once

#include "zvapplication/zvApplication.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CrashDump;
class SplashScreen;
struct GLFWwindow;

// Starts, runs and stops the engine for a host: it owns the application object, the
// desktop window with its OpenGL context, the splash screen and the crash handler,
// and runs frames either on the caller's thread (manual mode) or on a worker of its
// own that the host steers with requests (asynchronous modes).
class ExecutionDriver
{
public:
    enum Mode : int
    {
        NotInitialized = 0,
        Manual = 1,
        Async = 2,
        AsyncAuto = 3,
    };
    enum WindowState : int
    {
        NoWindowState = 0,
        RunningBackground = 1,
        GoingToEnterForeground = 2,
        GoingToEnterBackground = 3,
        RunningForeground = 4,
        GoingToExit = 5,
    };

    ExecutionDriver();
    ~ExecutionDriver();
    ExecutionDriver(const ExecutionDriver&) = delete;
    ExecutionDriver& operator=(const ExecutionDriver&) = delete;

    int Initialize(bool crashDumps = true);
    int RunAsync(bool console, bool autoUpdate, bool crashDumps = true);
    void Update();
    void RequestUpdate();
    void Wait();
    void Terminate();

    void BringForeground();
    void BringBackground();
    void Close();
    bool IsGoingToEnterForeground();
    bool IsGoingToEnterBackground();
    bool IsRunningForeground();
    bool IsRunningBringBackground();
    bool IsGoingToExit();

    void SetDecorated() { m_decorated = true; }
    void SetCloseToBackground(bool toBackground);
    void SetIsChildWindow(bool child);
    zvApplication* GetApp() { return &*m_app; }
    void* GetHWND();
    static void DoUpdateFinalize() {}

    Mode GetMode() const { return static_cast<Mode>(m_mode); }
    bool HasWindow() const { return m_hasWindow; }
    GLFWwindow* GetWindow() const { return m_window; }
    // Frames run so far, counted once per frame whatever the frame did.
    uint64_t GetFrameCount() const { return m_frameCount.load(); }

    // The window of the host into which the engine's window moves when the user
    // closes it (see SetCloseToBackground and SetIsChildWindow); 0 for none.
    void SetHostWindow(uint64_t hostWindow) { m_hostWindow = hostWindow; }
    uint64_t GetHostWindow() const { return m_hostWindow; }
    // Whether the window's Alt+P key is live: it is from the first time the window
    // comes to the foreground.
    bool IsHotKeyRegistered() const { return m_hotKeyRegistered; }

private:
    bool HasDrawCycle();
    int _Initialize(bool splash, bool crashDumps);
    int _RunAsync(bool console, bool splash, bool autoUpdate, bool crashDumps);
    void Worker();
    void _RequestUpdate();
    void _Wait();
    void _Terminate();
    void _Update();
    void CreateConsole();
    void UnwindMenus();
    void EnterForeground();
    void HideSplash();
    void NotifyAll();
    void ReleaseContext();

    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_updateRequested{false};
    std::atomic<bool> m_busy{false};
    std::mutex m_requestMutex;
    std::condition_variable m_requestCondition;
    std::condition_variable m_doneCondition;
    std::atomic<bool> m_initialised{false};
    std::condition_variable m_initialisedCondition;
    std::mutex m_initialisedMutex;
    std::thread m_thread;
    std::function<void()> m_job;
    // Held in place so that a reset after an exit request keeps the host's pointer valid.
    std::optional<zvApplication> m_app;
    std::unique_ptr<SplashScreen> m_splash;
    GLFWwindow* m_window = nullptr;
    double m_lastTime = 0.0;
    int m_windowState = NoWindowState;
    std::mutex m_windowStateMutex;
    std::unique_ptr<CrashDump> m_crashDump;
    bool m_decorated = false;
    bool m_hasWindow = true;
    int m_mode = NotInitialized;
    std::atomic<uint64_t> m_frameCount{0};
    uint64_t m_hostWindow = 0;
    bool m_hotKeyRegistered = false;
};
