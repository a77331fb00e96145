#include "ViewCommand.h"

#include "ConsoleLog.h"

#include "ProjectSession.h"

#include "core/Core.h"
#include "executiondriver/ExecutionDriver.h"
#include "hostcallback/HostCallback.h"
#include "projects/voxelproject/VoxelProject.h"
#include "taskmanager/taskmanager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
struct ViewOptions
{
    std::string project;
    std::string mode; // empty: the project's own render settings
};

bool ParseOptions(const std::vector<std::string>& arguments, ViewOptions& options, std::string& error)
{
    std::map<std::string, std::string> values;
    if (!ParseProjectArguments(arguments, {"--mode"}, options.project, values, error))
        return false;
    options.mode = values["--mode"];
    // A bad mode is refused before the window opens.
    return options.mode.empty() || CheckRenderModeName(options.mode, error);
}

// A host's request to close the application (the local channel's shut-down) ends
// the view as its window's close button does.
class CloseTheWindow : public IHostCallback
{
public:
    explicit CloseTheWindow(ExecutionDriver* driver) : m_driver(driver) {}
    void PerformVoidCallback() override
    {
        m_requested = true;
        m_driver->Close();
    }
    bool Requested() const { return m_requested; }

private:
    ExecutionDriver* m_driver;
    std::atomic<bool> m_requested{false};
};

// What the frame thread reports back to the command's thread.
struct Progress
{
    std::atomic<int> state{0}; // 0 waiting, 1 open, -1 failed
    std::string error;
};

// Runs on the frame thread once per frame until the project stands open, then
// applies the render mode.
void WatchOpening(ExecutionDriver* driver, std::shared_ptr<Progress> progress, std::string mode)
{
    Core* core = driver->GetApp()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const std::string failure = project ? DescribeFailedOpening(*project) : std::string();
    if (!failure.empty())
    {
        progress->error = failure;
        progress->state = -1;
        driver->Close();
        return;
    }
    if (!project || !project->IsOpen())
    {
        TaskManager::GetInstance().PushMainThreadJob(
            new MainThreadJob([driver, progress, mode]() { WatchOpening(driver, progress, mode); }));
        return;
    }
    std::string error;
    if (!mode.empty() && !SelectRenderMode(*project, mode, error))
    {
        progress->error = error;
        progress->state = -1;
        driver->Close();
        return;
    }
    // Said once the project stands open: a project that fails to open is not shown.
    std::printf("Showing %s; close the window to end.\n", project->GetPathToProjectFile().string().c_str());
    std::fflush(stdout);
    progress->state = 1;
}
} // namespace

int RunView(const std::vector<std::string>& arguments)
{
    const std::string usage = std::string("usage: zovista view <project> [--mode ") + RenderModeNames() + "]";
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    {
        std::printf("%s\n", usage.c_str());
        return EXIT_SUCCESS;
    }
    ViewOptions options;
    std::string error;
    if (!ParseOptions(arguments, options, error))
        return ReportFailure("view", error + "\n" + usage);
    if (!ProjectPathUsable(options.project, error))
        return ReportFailure("view", error);

    ExecutionDriver driver;
    driver.SetDecorated();
    // Given before the engine starts: a script may ask it to shut down as soon as its
    // channel listens.
    CloseTheWindow closing(&driver);
    driver.GetApp()->SetCloseCallback(&closing);
    driver.RunAsync(false, true);
    if (!driver.HasWindow() || !driver.GetApp()->GetCore())
    {
        driver.Terminate();
        return ReportFailure("view", "no window with an OpenGL context could be opened (is a display available?)");
    }

    // Host calls reach the application on its frame thread, between two frames.
    auto progress = std::make_shared<Progress>();
    ExecutionDriver* frames = &driver;
    const std::string project = options.project;
    const std::string mode = options.mode;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([frames, progress, project, mode]() {
        if (!frames->GetApp()->OpenProjectByPath(project))
        {
            progress->error = "\"" + project + "\" is not a project file";
            progress->state = -1;
            frames->Close();
            return;
        }
        WatchOpening(frames, progress, mode);
    }));
    driver.BringForeground();
    // Showing the window replaces a request to close it that came before: one that did
    // (a shut-down, a project that would not open) is made again.
    if (closing.Requested() || progress->state < 0)
        driver.Close();
    driver.Wait();
    if (driver.GetMode() != ExecutionDriver::NotInitialized)
        driver.Terminate();
    if (progress->state < 0)
        return ReportFailure("view", progress->error);
    return EXIT_SUCCESS;
}
