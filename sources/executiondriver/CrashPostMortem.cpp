#include "executiondriver/CrashPostMortem.h"

#include "core/Core.h"
#include "foundation/roimanager/ROIManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "zvapplication/zvApplication.h"

#include <GLFW/glfw3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
constexpr std::chrono::seconds kFilePatience{5};

void WriteProjectFiles(Core& core)
{
    for (VoxelProject* project : {core.GetCurrentProject(), core.GetAttachedProject()})
    {
        if (!project)
            continue;
        if (const std::shared_ptr<ROIManager> regions = project->GetROIManager())
            regions->ReleaseMaskFile();
    }
}
} // namespace

void RunCrashPostMortem(zvApplication& app, GLFWwindow* window)
{
    if (window && glfwGetCurrentContext() == window)
    {
        app.CloseOpenedProject();
        app.Free();
        glfwTerminate();
        return;
    }

    Core* core = app.GetCore();
    if (!core)
        return;
    static std::atomic<bool> s_written{false};
    try
    {
        std::thread([core] {
            WriteProjectFiles(*core);
            s_written.store(true);
        }).detach();
    }
    catch (...)
    {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kFilePatience;
    while (!s_written.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
