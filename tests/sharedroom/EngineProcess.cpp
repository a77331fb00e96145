#include "EngineProcess.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace ZvTest
{
namespace
{
// Starts the program with the arguments and the environment; the child's standard
// output and error go to the file when one is named, and the descriptor keepOpen
// stays open in it. -1 when it could not start.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& output, int keepOpen = -1)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const int out = output.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                   : open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0)
    {
        if (out >= 0)
            close(out);
        if (in >= 0)
            close(in);
        return -1;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        // Only calls that are safe after a fork from here on.
        if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0)
            _exit(126);
        if (keepOpen >= 0)
            fcntl(keepOpen, F_SETFD, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out);
    close(in);
    return child;
}

// Waits up to the limit for the child; its status as Stop gives it, or -1.
int WaitFor(pid_t child, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    do
    {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (ended < 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

// Asks the process to end, then forces it; its status.
int End(pid_t child)
{
    kill(child, SIGTERM);
    int status = WaitFor(child, std::chrono::seconds(10));
    if (status == -1)
    {
        kill(child, SIGKILL);
        status = WaitFor(child, std::chrono::seconds(10));
    }
    return status;
}

std::vector<std::string> ParentEnvironment()
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    return environment;
}

// The environment with the variable set to the value.
void Put(std::vector<std::string>& environment, const std::string& name, const std::string& value)
{
    const std::string prefix = name + "=";
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& variable) { return variable.rfind(prefix, 0) == 0; }),
                      environment.end());
    environment.push_back(prefix + value);
}

std::string XmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// The largest mapped window directly under the root.
Window LargestWindow(Display* display)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window best = 0;
    long bestArea = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.c_class != InputOutput)
            continue;
        const long area = long(attributes.width) * long(attributes.height);
        if (area > bestArea)
        {
            bestArea = area;
            best = children[i];
        }
    }
    if (children)
        XFree(children);
    return best;
}

bool SendKey(Display* display, Window window, unsigned long keySymbol, bool press)
{
    XKeyEvent event{};
    event.type = press ? KeyPress : KeyRelease;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, keySymbol);
    const long mask = press ? KeyPressMask : KeyReleaseMask;
    const bool sent = XSendEvent(display, window, True, mask, reinterpret_cast<XEvent*>(&event)) != 0;
    XFlush(display);
    return sent;
}

// One notch of the wheel over the middle of the window: X reports it as a press and
// a release of button 4 (away) or 5 (towards).
bool SendWheelNotch(Display* display, Window window, bool away)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    bool sent = true;
    for (const bool press : {true, false})
    {
        XButtonEvent event{};
        event.type = press ? ButtonPress : ButtonRelease;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow(display);
        event.subwindow = None;
        event.time = CurrentTime;
        event.x = attributes.width / 2;
        event.y = attributes.height / 2;
        event.button = away ? Button4 : Button5;
        event.same_screen = True;
        const long mask = press ? ButtonPressMask : ButtonReleaseMask;
        sent = XSendEvent(display, window, True, mask, reinterpret_cast<XEvent*>(&event)) != 0 && sent;
    }
    XFlush(display);
    return sent;
}
} // namespace

double MeanDifference(const ScreenPicture& a, const ScreenPicture& b, int x, int y, int width, int height)
{
    if (a.width != b.width || a.height != b.height || a.Empty() || b.Empty())
        return -1.0;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + width, a.width);
    const int y1 = std::min(y + height, a.height);
    if (x1 <= x0 || y1 <= y0)
        return 0.0;
    double sum = 0.0;
    for (int row = y0; row < y1; ++row)
        for (int column = x0; column < x1; ++column)
            for (int channel = 0; channel < 3; ++channel)
            {
                const size_t i = (size_t(row) * size_t(a.width) + size_t(column)) * 3 + size_t(channel);
                sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
            }
    return sum / (double(x1 - x0) * double(y1 - y0) * 3.0);
}

VirtualScreen::~VirtualScreen()
{
    if (m_server > 0)
        End(m_server);
}

bool VirtualScreen::Start(int width, int height)
{
    int number[2];
    if (pipe2(number, O_CLOEXEC) != 0)
        return false;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_server = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(number[1]), "-screen", "0", size, "-nolisten",
                      "tcp", "-noreset"},
                     ParentEnvironment(), std::string(), number[1]);
    close(number[1]);
    // The server writes its display number once it accepts clients.
    std::string text;
    char c = 0;
    while (read(number[0], &c, 1) == 1 && c != '\n')
        text += c;
    close(number[0]);
    if (m_server <= 0 || text.empty())
        return false;
    m_name = ":" + text;
    return true;
}

ScreenPicture VirtualScreen::Grab() const
{
    ScreenPicture picture;
    Display* display = XOpenDisplay(m_name.c_str());
    if (!display)
        return picture;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (image)
    {
        picture.width = attributes.width;
        picture.height = attributes.height;
        picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
                out[0] = uint8_t((pixel & image->red_mask) >> 16);
                out[1] = uint8_t((pixel & image->green_mask) >> 8);
                out[2] = uint8_t(pixel & image->blue_mask);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

bool VirtualScreen::HoldKey(unsigned long keySymbol, std::chrono::milliseconds time) const
{
    Display* display = XOpenDisplay(m_name.c_str());
    if (!display)
        return false;
    const Window window = LargestWindow(display);
    bool sent = window != 0 && SendKey(display, window, keySymbol, true);
    std::this_thread::sleep_for(time);
    sent = window != 0 && SendKey(display, window, keySymbol, false) && sent;
    XCloseDisplay(display);
    return sent;
}

bool VirtualScreen::ScrollHoldingKey(unsigned long keySymbol, int notches) const
{
    Display* display = XOpenDisplay(m_name.c_str());
    if (!display)
        return false;
    const Window window = LargestWindow(display);
    bool sent = window != 0 && SendKey(display, window, keySymbol, true);
    // A few frames see the key down before the wheel turns, and after.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int notch = 0; notch < std::abs(notches) && sent; ++notch)
    {
        sent = SendWheelNotch(display, window, notches > 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sent = window != 0 && SendKey(display, window, keySymbol, false) && sent;
    XCloseDisplay(display);
    return sent;
}

EngineProcess::EngineProcess(const boost::filesystem::path& folder, const std::string& program)
    : m_folder(folder), m_program(program)
{
    for (const char* name : {"home", "config", "data", "state", "cache", "tmp"})
        boost::filesystem::create_directories(m_folder / name);
    boost::filesystem::create_directories(m_folder / "data" / "Zovista");
}

EngineProcess::~EngineProcess()
{
    Stop();
}

void EngineProcess::SetSetting(const std::string& type, const std::string& name, const std::string& value)
{
    m_settings[name] = {type, value};
}

void EngineProcess::WriteSettings() const
{
    boost::filesystem::ofstream file(m_folder / "data" / "Zovista" / "config.xml");
    file << "<?xml version=\"1.0\"?>\n<config>\n";
    for (const auto& [name, setting] : m_settings)
        file << "\t<" << setting.first << " name=\"" << XmlEscaped(name) << "\" value=\"" << XmlEscaped(setting.second)
             << "\" />\n";
    file << "</config>\n";
}

std::vector<std::string> EngineProcess::Environment(const std::string& display) const
{
    std::vector<std::string> environment = ParentEnvironment();
    Put(environment, "HOME", (m_folder / "home").string());
    Put(environment, "XDG_CONFIG_HOME", (m_folder / "config").string());
    Put(environment, "XDG_DATA_HOME", (m_folder / "data").string());
    Put(environment, "XDG_STATE_HOME", (m_folder / "state").string());
    Put(environment, "XDG_CACHE_HOME", (m_folder / "cache").string());
    Put(environment, "TMPDIR", (m_folder / "tmp").string());
    Put(environment, "ZV_IPC_FOLDER", ChannelFolder().string());
    if (!display.empty())
        Put(environment, "DISPLAY", display);
    // The software GL driver is unloaded at exit with state the leak checker cannot
    // attribute; the engine's own code is leak-checked in-process elsewhere.
    Put(environment, "ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:intercept_tls_get_addr=0");
    return environment;
}

bool EngineProcess::StartView(const std::string& display, const boost::filesystem::path& project)
{
    if (m_child > 0)
        return false;
    WriteSettings();
    m_child = Spawn({m_program, "view", project.string()}, Environment(display), (m_folder / "output.txt").string());
    return m_child > 0;
}

std::string EngineProcess::CommandOutput() const
{
    boost::filesystem::ifstream file(m_folder / "commands.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string EngineProcess::Output() const
{
    boost::filesystem::ifstream file(m_folder / "output.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool EngineProcess::WaitForOutput(const std::string& text, std::chrono::seconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (Output().find(text) != std::string::npos)
            return true;
        if (m_child <= 0 || kill(m_child, 0) != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool EngineProcess::IsRunning()
{
    if (m_child <= 0)
        return false;
    int status = 0;
    const pid_t ended = waitpid(m_child, &status, WNOHANG);
    if (ended == 0)
        return true;
    if (ended != m_child)
        m_status = -1;
    else
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    m_child = -1;
    return false;
}

int EngineProcess::Stop()
{
    if (m_child > 0)
    {
        m_status = End(m_child);
        m_child = -1;
    }
    return m_status;
}

int EngineProcess::RunCommand(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command = {m_program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = Spawn(command, Environment(std::string()), (m_folder / "commands.txt").string());
    if (child <= 0)
        return -1;
    const int status = WaitFor(child, std::chrono::seconds(30));
    return status == -1 ? End(child) : status;
}
} // namespace ZvTest
