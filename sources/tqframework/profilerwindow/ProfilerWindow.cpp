#include "tqframework/profilerwindow/ProfilerWindow.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/profiler/ProfilerLog.h"
#include "tqframework/profilerwindow/ProfilerPanels.h"
#include "tqframework/profilerwindow/ProfilerSettingsFile.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace
{
std::atomic<int> s_liveWindows{0};

constexpr int kPreferredWidth = 1800;
constexpr int kPreferredHeight = 950;
// Share of the screen's work area the window may take at most, leaving room for
// the window manager's frame and the task bar.
constexpr float kLargestShare = 0.9f;

// Computed once per process, kept for the GUI library, which holds on to the name.
const std::string& SettingsPath()
{
    static const std::string s_path = ProfilerSettingsFile::DefaultPath().string();
    return s_path;
}
} // namespace

void Profiler::OpenWindow()
{
    ProfilerWindow::Instance().Open();
}

void Profiler::CloseWindow()
{
    ProfilerWindow::Instance().Close();
}

ProfilerWindow& ProfilerWindow::Instance()
{
    static ProfilerWindow* s_instance = new ProfilerWindow();
    return *s_instance;
}

void ProfilerWindow::Open()
{
    Close();
    const Frame frame = FrameOnScreen();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thread = std::make_shared<std::thread>([this, frame] { Run(frame); });
}

// The preferred size where the primary screen has room for it, else shrunk to fit,
// centred in the screen's work area.
ProfilerWindow::Frame ProfilerWindow::FrameOnScreen()
{
    Frame frame;
    frame.width = kPreferredWidth;
    frame.height = kPreferredHeight;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor)
        return frame;
    int x = 0, y = 0, width = 0, height = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
    if (width <= 0 || height <= 0)
        return frame;
    frame.width = std::min(kPreferredWidth, std::max(1, int(float(width) * kLargestShare)));
    frame.height = std::min(kPreferredHeight, std::max(1, int(float(height) * kLargestShare)));
    frame.x = x + (width - frame.width) / 2;
    frame.y = y + (height - frame.height) / 2;
    frame.placed = true;
    return frame;
}

void ProfilerWindow::Close()
{
    std::shared_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_window)
        {
            glfwSetMouseButtonCallback(m_window, nullptr);
            glfwSetScrollCallback(m_window, nullptr);
            glfwSetKeyCallback(m_window, nullptr);
            glfwSetCharCallback(m_window, nullptr);
            glfwSetWindowShouldClose(m_window, GLFW_TRUE);
        }
        thread = m_thread;
    }
    if (thread && thread->joinable())
    {
        thread->join();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread == thread)
            m_thread.reset();
    }
}

bool ProfilerWindow::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window != nullptr;
}

GLFWwindow* ProfilerWindow::GetWindow() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window;
}

int ProfilerWindow::LiveWindows()
{
    return s_liveWindows.load();
}

void ProfilerWindow::Queue(const InputEvent& event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
}

void ProfilerWindow::DeliverQueuedEvents(GLFWwindow* window)
{
    std::vector<InputEvent> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        events.swap(m_events);
    }
    for (const InputEvent& event : events)
    {
        switch (event.kind)
        {
        case InputEvent::MouseButton:
            ImGui_ImplGlfw_MouseButtonCallback(window, event.a, event.b, event.c);
            break;
        case InputEvent::Scroll:
            ImGui_ImplGlfw_ScrollCallback(window, event.x, event.y);
            break;
        case InputEvent::Key:
            ImGui_ImplGlfw_KeyCallback(window, event.a, event.b, event.c, event.d);
            break;
        case InputEvent::Char:
            ImGui_ImplGlfw_CharCallback(window, static_cast<unsigned int>(event.a));
            break;
        }
    }
}

void ProfilerWindow::OnMouseButton(GLFWwindow* window, int button, int action, int mods)
{
    static_cast<ProfilerWindow*>(glfwGetWindowUserPointer(window))
        ->Queue({InputEvent::MouseButton, button, action, mods, 0, 0.0, 0.0});
}

void ProfilerWindow::OnScroll(GLFWwindow* window, double x, double y)
{
    static_cast<ProfilerWindow*>(glfwGetWindowUserPointer(window))->Queue({InputEvent::Scroll, 0, 0, 0, 0, x, y});
}

void ProfilerWindow::OnKey(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    // The key that opens the window closes it where it has the focus; its thread ends
    // the window and is joined by the next Open or Close.
    constexpr int kModifiers = GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER;
    if (key == GLFW_KEY_P && action == GLFW_PRESS && (mods & kModifiers) == GLFW_MOD_ALT)
    {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        return;
    }
    static_cast<ProfilerWindow*>(glfwGetWindowUserPointer(window))
        ->Queue({InputEvent::Key, key, scancode, action, mods, 0.0, 0.0});
}

void ProfilerWindow::OnChar(GLFWwindow* window, unsigned int codepoint)
{
    static_cast<ProfilerWindow*>(glfwGetWindowUserPointer(window))
        ->Queue({InputEvent::Char, static_cast<int>(codepoint), 0, 0, 0, 0.0, 0.0});
}

void ProfilerWindow::Run(Frame frame)
{
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(frame.width, frame.height, "Zovista profiler", nullptr, nullptr);
    if (!window)
    {
        // No window library or no usable driver: nothing to draw on.
        LogMessage(LogWarning, "The profiler window could not be created");
        return;
    }
    ++s_liveWindows;
    if (frame.placed)
        glfwSetWindowPos(window, frame.x, frame.y);
    glfwMakeContextCurrent(window);
    std::printf("OpenGL %s GLSL: %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));

    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL3_Init(nullptr);

    ProfilerSettingsFile::Prepare(SettingsPath());
    ImGui::GetIO().IniFilename = SettingsPath().c_str();
    ProfilerPanels::ApplyTheme();

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        glfwSetWindowUserPointer(window, this);
        glfwSetMouseButtonCallback(window, &OnMouseButton);
        glfwSetScrollCallback(window, &OnScroll);
        glfwSetKeyCallback(window, &OnKey);
        glfwSetCharCallback(window, &OnChar);
        m_window = window;
    }

    glfwSwapInterval(1);
    while (!glfwWindowShouldClose(window))
    {
        DeliverQueuedEvents(window);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        ProfilerPanels::DrawStats();
        ProfilerPanels::DrawGraphs();
        ProfilerPanels::DrawThreadPools();
        ProfilerLog::Instance().Draw("Logs");

        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(window);
    }

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_window = nullptr;
        m_events.clear();
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    // Saves the settings file before the context goes.
    ImGui::DestroyContext(context);
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window);
    --s_liveWindows;
}
