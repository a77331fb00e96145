#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct GLFWwindow;

// The profiler's desktop window: statistics, graphs, one panel per thread pool and
// the log, drawn with Dear ImGui on a thread of its own with its own context, so
// it keeps drawing while the main window is busy. Its input arrives through the
// window library's event polling on the frame thread (polling from a second thread
// would run the main window's callbacks there); the callbacks queue the events and
// the window's thread hands them to the GUI library.
class ProfilerWindow
{
public:
    static ProfilerWindow& Instance();

    // Closes and joins an open window, then starts a new one.
    void Open();
    // Asks an open window to close and joins its thread. From the window's own
    // thread the join fails with std::system_error.
    void Close();

    bool IsOpen() const;
    // The open window, or null.
    GLFWwindow* GetWindow() const;
    // Windows created and not yet destroyed; at most one.
    static int LiveWindows();

private:
    struct InputEvent
    {
        enum Kind
        {
            MouseButton,
            Scroll,
            Key,
            Char
        } kind;
        int a = 0;
        int b = 0;
        int c = 0;
        int d = 0;
        double x = 0.0;
        double y = 0.0;
    };

    // Where the window opens: its size and, where the screen is known, its place.
    struct Frame
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool placed = false;
    };

    ProfilerWindow() = default;
    // The window's frame on the primary screen; asked on the frame thread, where the
    // window library answers questions about screens.
    static Frame FrameOnScreen();
    void Run(Frame frame);
    void Queue(const InputEvent& event);
    void DeliverQueuedEvents(GLFWwindow* window);

    static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void OnScroll(GLFWwindow* window, double x, double y);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void OnChar(GLFWwindow* window, unsigned int codepoint);

    mutable std::mutex m_mutex;
    std::shared_ptr<std::thread> m_thread;
    GLFWwindow* m_window = nullptr;
    std::vector<InputEvent> m_events;
};
