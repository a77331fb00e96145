#include "executiondriver/ExecutionDriver.h"

#include "configsettings/ConfigManager.h"
#include "executiondriver/CrashPostMortem.h"
#include "executiondriver/ScreenDensity.h"
#include "executiondriver/WindowCallbacks.h"
#include "misc/MemoryStatus.h"
#include "misc/WorkingDirectory.h"
#include "platform/glwindow/GLWindow.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/crashdump/CrashDump.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/splashscreen/SplashScreen.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <string>

namespace
{
constexpr const char* kScissors = "----------------8<--------------------------8<-----------------";

// The NVX memory-information queries, in KiB.
constexpr GLenum kDedicatedVidmemNvx = 0x9047;
constexpr GLenum kTotalAvailableMemoryNvx = 0x9048;
constexpr GLenum kCurrentAvailableVidmemNvx = 0x9049;

void LogMemoryStatus()
{
    const MemoryStatus status = GetMemoryStatus();
    auto figure = [](uint64_t value) { return static_cast<long long>(value); };
    LogMessage(LogInfo, "-------------------------- RAM USAGE --------------------------");
    LogMessage(LogInfo, "There is\t%lld percent of memory in use.", figure(status.memoryLoad));
    LogMessage(LogInfo, "There are %lld total of physical memory.", figure(status.totalPhysical));
    LogMessage(LogInfo, "There are %lld free of physical memory.", figure(status.freePhysical));
    LogMessage(LogInfo, "There are %lld total of paging file.", figure(status.totalPageFile));
    LogMessage(LogInfo, "There are %lld free of paging file.", figure(status.freePageFile));
    LogMessage(LogInfo, "There are %lld total of virtual memory.", figure(status.totalVirtual));
    LogMessage(LogInfo, "There are %lld free of virtual memory.", figure(status.freeVirtual));
    LogMessage(LogInfo, "There are %lld free of extended memory.", figure(status.freeExtendedVirtual));
    LogMessage(LogInfo, "%s", kScissors);
}

// The version strings and the video memory of the current context. Drivers
// without the NVX queries report what the video-memory layer estimates as free.
void LogGraphicsContext()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    LogMessage(LogInfo, "OpenGL %s GLSL: %s", version ? version : "", glsl ? glsl : "");

    GLint dedicated = 0;
    GLint total = 0;
    GLint current = 0;
    if (CheckExtension("GL_NVX_gpu_memory_info"))
    {
        glGetIntegerv(kDedicatedVidmemNvx, &dedicated);
        glGetIntegerv(kTotalAvailableMemoryNvx, &total);
        glGetIntegerv(kCurrentAvailableVidmemNvx, &current);
    }
    else
    {
        Platform::VideoMemoryQuery& query = Platform::VideoMemoryQuery::Default();
        query.Detect();
        current = query.QueryFreeKiB()[0];
    }
    LogMessage(LogInfo, "-------------------------- VRAM USAGE --------------------------");
    LogMessage(LogInfo, "TGPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX\t %d kb.", dedicated);
    LogMessage(LogInfo, "GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX %d Kb", total);
    LogMessage(LogInfo, "GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX %d Kb", current);
    LogMessage(LogInfo, "%s", kScissors);
}

ScreenDensity PrimaryMonitorDensity()
{
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode)
        return ScreenDensity{};
    int widthMm = 0;
    int heightMm = 0;
    glfwGetMonitorPhysicalSize(monitor, &widthMm, &heightMm);
    return ScreenDensity::FromMonitor(mode->width, mode->height, widthMm, heightMm);
}
} // namespace

int ExecutionDriver::Initialize(bool crashDumps)
{
    ZVASSERT(m_mode == NotInitialized, "Execution Driver was previously initialized");
    m_mode = Manual;
    return _Initialize(true, crashDumps);
}

int ExecutionDriver::_Initialize(bool splash, bool crashDumps)
{
    LogMessage(LogInfo, "Working directory: %s", GetWorkingDirectory().c_str());
    m_app->SetupFileSystem();
    const std::string crashFolder =
        TQ::FileSystem::GetAbsolutePath("CrashDumps", TQ::Location::Documents).string();

    if (crashDumps && !m_crashDump)
    {
        m_crashDump = std::make_unique<CrashDump>();
        CrashDump::SetPathForSavingCrashDumps(crashFolder);
        CrashDump::SetBuildNumber(m_app->GetBuildNumber(), m_app->GetGitDescribe());
        // The process then ends with the crash's status, which tells the host what happened.
        CrashDump::AddPostMortem([this] { RunCrashPostMortem(*m_app, m_window); });
    }

    LogMemoryStatus();

    if (splash)
    {
        m_splash = std::make_unique<SplashScreen>();
        m_splash->Show();
    }

    glfwSetErrorCallback(&GLFWErrorCallback);
    LogMessage(LogInfo, "Compiled against GLFW %d.%d.%d", GLFW_VERSION_MAJOR, GLFW_VERSION_MINOR,
               GLFW_VERSION_REVISION);

    if (glfwInit() != GLFW_TRUE)
    {
        LogMessage(LogError, "Failed to initialize GLFW");
        ZVLOG_LOCATION();
        m_hasWindow = false;
        return 1;
    }

    // Also clears the hints the splash screen may have left behind.
    TQ::Platform::ApplyContextWindowHints();
    glfwWindowHint(GLFW_DECORATED, m_decorated ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);

    const ScreenDensity density = PrimaryMonitorDensity();
    m_app->SetDPI(density.AppDpiX(), density.AppDpiY());

    m_window = glfwCreateWindow(density.WindowWidth(), density.WindowHeight(), "Zovista", nullptr, nullptr);
    if (!m_window)
    {
        glfwTerminate();
        LogMessage(LogError, "Failed to create window");
        ZVLOG_LOCATION();
        m_hasWindow = false;
    }
    else if (m_hasWindow)
    {
        glfwSetWindowUserPointer(m_window, this);
        glfwMakeContextCurrent(m_window);
    }

    // The entry points resolve through the current context.
    const bool haveContext = m_hasWindow && m_window && glfwGetCurrentContext() == m_window;
    if (!haveContext || epoxy_gl_version() == 0)
    {
        LogMessage(LogError, "failed to initialize OpenGL");
        ZVLOG_LOCATION();
    }
    else
    {
        TQ::SetGLEntryPointsLoaded(true);
        LogGraphicsContext();
        glEnable(GL_FRAMEBUFFER_SRGB);
    }

    if (m_hasWindow)
    {
        InstallWindowCallbacks(m_window);
        glfwSwapInterval(0);
    }

    m_app->SetHasGlfw(m_hasWindow);
    if (m_app->Init() != 0)
        return 1;
    if (m_hasWindow)
        m_app->InjectHWND(GetHWND());

    ConfigManager::SetBoolVariable("childWindow", false);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    return 0;
}
