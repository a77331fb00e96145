#include "executiondriver/ExecutionDriver.h"

#include "tqframework/crashdump/CrashDump.h"
#include "tqframework/splashscreen/SplashScreen.h"

ExecutionDriver::ExecutionDriver()
{
    m_app.emplace();
}

ExecutionDriver::~ExecutionDriver() = default;

int ExecutionDriver::Initialize(bool)
{
    return 1;
}

int ExecutionDriver::RunAsync(bool, bool, bool)
{
    return 1;
}

void ExecutionDriver::Update() {}
void ExecutionDriver::RequestUpdate() {}
void ExecutionDriver::Wait() {}
void ExecutionDriver::Terminate() {}
void ExecutionDriver::BringForeground() {}
void ExecutionDriver::BringBackground() {}
void ExecutionDriver::Close() {}
bool ExecutionDriver::IsGoingToEnterForeground() { return false; }
bool ExecutionDriver::IsGoingToEnterBackground() { return false; }
bool ExecutionDriver::IsRunningForeground() { return false; }
bool ExecutionDriver::IsRunningBringBackground() { return false; }
bool ExecutionDriver::IsGoingToExit() { return false; }
void ExecutionDriver::SetCloseToBackground(bool) {}
void ExecutionDriver::SetIsChildWindow(bool) {}
void* ExecutionDriver::GetHWND() { return nullptr; }
