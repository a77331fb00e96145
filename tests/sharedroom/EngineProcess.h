#pragma once

#include <boost/filesystem/path.hpp>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZvTest
{
// What a screen showed: RGB rows, top row first.
struct ScreenPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool Empty() const { return rgb.empty(); }
};

// The mean difference per channel (0 to 255) of the rectangle (top-left corner and
// size, clipped) in two pictures of one size; -1 when their sizes differ.
double MeanDifference(const ScreenPicture& a, const ScreenPicture& b, int x, int y, int width, int height);

// A virtual X screen of its own (Xvfb), on a display number the server chose.
class VirtualScreen
{
public:
    VirtualScreen() = default;
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Starts the server with a screen of that size; false when it did not come up.
    bool Start(int width, int height);
    // ":N".
    const std::string& Name() const { return m_name; }
    // The whole screen as it shows now; empty when it cannot be read.
    ScreenPicture Grab() const;
    // Presses the key (an X key symbol) in the largest window on the screen, holds it
    // for the time and lets it go, as a person at the keyboard does.
    bool HoldKey(unsigned long keySymbol, std::chrono::milliseconds time) const;
    // Holds the key down in that window while turning the mouse wheel by the notches
    // (positive away from the person, negative towards), then lets the key go.
    bool ScrollHoldingKey(unsigned long keySymbol, int notches) const;

private:
    pid_t m_server = -1;
    std::string m_name;
};

// The zovista program as a user runs it, in a process of its own: its own home,
// configuration, data, state, temporary and local-channel folders under one folder,
// its settings written into its configuration file before it starts, its output in
// folder/output.txt.
class EngineProcess
{
public:
    // Makes the folders; the program is the zovista executable.
    EngineProcess(const boost::filesystem::path& folder, const std::string& program);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Settings of the user's configuration file, by type ("int", "string", ...) and name.
    void SetSetting(const std::string& type, const std::string& name, const std::string& value);

    // Starts `zovista view <project>` on the display; false when it could not start.
    bool StartView(const std::string& display, const boost::filesystem::path& project);
    // Waits until the output holds the text or the process has ended.
    bool WaitForOutput(const std::string& text, std::chrono::seconds limit) const;
    std::string Output() const;
    bool IsRunning();
    // Ends the process (asked first, then forced); its exit status, or the signal as
    // 128 plus its number.
    int Stop();

    // Runs `zovista <arguments>` with this user's environment, as a desktop link
    // handler of this user does, and gives its exit status.
    int RunCommand(const std::vector<std::string>& arguments) const;
    // What the commands run so have written, both streams, all runs one after another.
    std::string CommandOutput() const;
    // The local channel's folder of this engine.
    boost::filesystem::path ChannelFolder() const { return m_folder / "ipc"; }

private:
    std::vector<std::string> Environment(const std::string& display) const;
    void WriteSettings() const;

    boost::filesystem::path m_folder;
    std::string m_program;
    std::map<std::string, std::pair<std::string, std::string>> m_settings;
    pid_t m_child = -1;
    int m_status = -1;
};
} // namespace ZvTest
