#include "executiondriver/ExecutionDriver.h"

#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <GLFW/glfw3.h>

int ExecutionDriver::RunAsync(bool console, bool autoUpdate, bool crashDumps)
{
    ZVASSERT(m_mode == NotInitialized, "Execution Driver was already initialized");
    // One worker per driver: a second start leaves the running one alone.
    if (m_thread.joinable())
    {
        LogMessage(LogWarning, "The execution driver already runs a worker; it is not started again");
        return m_initialised ? 0 : 1;
    }
    m_mode = autoUpdate ? AsyncAuto : Async;
    return _RunAsync(console, true, autoUpdate, crashDumps);
}

int ExecutionDriver::_RunAsync(bool console, bool splash, bool autoUpdate, bool crashDumps)
{
    if (console)
        CreateConsole();
    m_thread = std::thread(&ExecutionDriver::Worker, this);
    m_initialised = false;
    m_job = [console, splash, this, autoUpdate, crashDumps] {
        (void)console;
        if (!m_initialised)
        {
            _Initialize(splash, crashDumps);
            {
                std::lock_guard<std::mutex> lock(m_initialisedMutex);
                m_initialised = true;
                m_initialisedCondition.notify_all();
            }
            // Automatic frames start by themselves once the engine is up.
            if (autoUpdate)
                RequestUpdate();
        }
        else
        {
            _Update();
            if (autoUpdate)
                RequestUpdate();
        }

        int state;
        {
            std::lock_guard<std::mutex> lock(m_windowStateMutex);
            state = m_windowState;
        }
        if (state == GoingToExit)
        {
            m_terminate = true;
            m_initialised = true;
            NotifyAll();
            // The application ends here, on the thread that owns its context; a
            // fresh one takes its place at the same address for the host.
            m_app->Free();
            m_app.reset();
            m_app.emplace();
        }
    };
    RequestUpdate();

    std::unique_lock<std::mutex> lock(m_initialisedMutex);
    for (;;)
    {
        if (m_initialised)
            return 0;
        if (m_terminate)
        {
            lock.unlock();
            std::lock_guard<std::mutex> done(m_requestMutex);
            m_doneCondition.notify_all();
            return 1;
        }
        m_initialisedCondition.wait(lock);
    }
}

void ExecutionDriver::Worker()
{
    for (;;)
    {
        if (m_terminate)
            break;
        {
            std::unique_lock<std::mutex> lock(m_requestMutex);
            bool stop = false;
            while (!m_updateRequested)
            {
                m_doneCondition.notify_all();
                if (m_terminate)
                {
                    stop = true;
                    break;
                }
                m_requestCondition.wait(lock);
            }
            if (stop)
                break;
            m_busy = true;
            m_updateRequested = false;
        }
        if (m_terminate)
        {
            std::lock_guard<std::mutex> lock(m_requestMutex);
            m_busy = false;
            m_doneCondition.notify_all();
            break;
        }
        m_job();
        {
            std::lock_guard<std::mutex> lock(m_requestMutex);
            m_busy = false;
            m_doneCondition.notify_all();
        }
    }
    ReleaseContext();
}

void ExecutionDriver::ReleaseContext()
{
    // A context stays bound to the thread that made it current; let go of it so
    // that the destructor can free the GPU objects on its own thread.
    if (m_window && glfwGetCurrentContext() == m_window)
    {
        glfwMakeContextCurrent(nullptr);
        TQ::SetGLEntryPointsLoaded(false);
    }
}

void ExecutionDriver::RequestUpdate()
{
    ZVASSERT(m_mode == Async || m_mode == AsyncAuto, "Execution Driver is not in async mode");
    _RequestUpdate();
}

void ExecutionDriver::_RequestUpdate()
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_updateRequested = true;
    m_requestCondition.notify_all();
}

void ExecutionDriver::Wait()
{
    ZVASSERT(m_mode == Async || m_mode == AsyncAuto, "Execution Driver is not in async mode, nothing to wait for");
    _Wait();
}

void ExecutionDriver::_Wait()
{
    bool terminate = false;
    {
        std::unique_lock<std::mutex> lock(m_requestMutex);
        while (m_updateRequested || m_busy)
        {
            if (m_terminate)
            {
                terminate = true;
                break;
            }
            m_doneCondition.wait(lock);
        }
    }
    if (terminate)
        _Terminate();
}

void ExecutionDriver::Terminate()
{
    ZVASSERT(m_mode == Async || m_mode == AsyncAuto, "Execution Driver is not in async mode, nothing to terminate");
    _Terminate();
}

void ExecutionDriver::NotifyAll()
{
    // Each under its own mutex, so that no waiter misses the news between its
    // check and its sleep.
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_doneCondition.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_initialisedMutex);
        m_initialisedCondition.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestCondition.notify_all();
    }
}

void ExecutionDriver::_Terminate()
{
    m_terminate = true;
    m_initialised = true;
    NotifyAll();
    if (m_thread.joinable())
    {
        // Joining from the worker itself throws std::system_error (resource deadlock).
        m_thread.join();
        m_thread = std::thread();
    }
    m_terminate = false;
    m_initialised = false;
    m_mode = NotInitialized;
}
