#pragma once

#include "utilities/FrameThread.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class IDisplayViews;

// Puts both hands back on their default tools.
class IDefaultToolSelector
{
public:
    virtual ~IDefaultToolSelector() = default;
    virtual void SelectDefaultTools() = 0;
};

// One project of the volume library as the exhibit rotation sees it.
struct ExhibitEntry
{
    std::string name;
    std::string path;
    std::string notes;
};

// What the screen saver reads and drives of the application: the headset, the
// key frames, the studio camera, the current project and the volume library.
class IScreenSaverHost
{
public:
    virtual ~IScreenSaverHost() = default;

    // The VR device in use: whether someone wears it, and the head in tracking space.
    virtual bool IsHeadsetWorn() const = 0;
    virtual glm::vec3 GetHeadPosition() const = 0;
    // A headset is in use (the VR selector draws for its eyes).
    virtual bool ShouldUseVirtualDisplay() const = 0;
    // Camera and room back to the start pose.
    virtual void ResetCameraTransformation() = 0;
    virtual void SetPlayIntroSequence(bool play) = 0;
    virtual void SetDroneEnabled(bool on) = 0;
    // The current project: its name ("" without one), its default place in the room,
    // and foveated rendering when it is a volume project.
    virtual bool HasProject() const = 0;
    virtual std::string GetProjectName() const = 0;
    virtual void ResetProjectPosition() = 0;
    virtual void SetFoveated(bool on) = 0;
    // The volume library in its order, and whether a path names a project.
    virtual std::vector<ExhibitEntry> GetLibraryEntries() const = 0;
    virtual bool IsAProjectFile(const std::string& path) const = 0;
    // Opens the named project through a card restore.
    virtual void OpenProject(const std::string& name) = 0;
};

// The exhibit mode for unattended shows and its screen saver: while exhibit mode is
// on the application calls Update every frame; a headset left still for 15 seconds
// starts the intro and a rotation through the library's exhibit projects, and a
// move of the head stops it. Frame thread only, except the exhibit switch and the
// two questions, which the host may call from its own thread.
class ScreenSaver
{
public:
    // Still this long (seconds) within kRestRadius of the resting head starts it.
    static constexpr float kIdleSeconds = 15.0f;
    static constexpr float kRestRadius = 0.005f;
    // A move beyond this wakes it.
    static constexpr float kWakeRadius = 0.05f;
    // Each exhibit shows this long (seconds).
    static constexpr float kExhibitSeconds = 38.0f;
    // The configuration string of comma-separated keywords that exhibit notes carry.
    static constexpr const char* kKeywordsVariable = "exhibitModeKeywords";

    // Built on the frame's thread.
    ScreenSaver(IDisplayViews& views, IScreenSaverHost& host);

    // The application hands its toolchain over once it has built it.
    void SetToolchain(std::shared_ptr<IDefaultToolSelector> toolchain) { m_toolchain = std::move(toolchain); }
    // On: the default tools on both hands and views 1 and 4 hidden, every time it is
    // switched on. Off stores the flag only; the screen saver's own state stays. The
    // flag changes at once; from a thread other than the frame's, the tools and views
    // change at the start of the next frame.
    void SetIsExhibitMode(bool on);
    bool GetIsExhibitMode() const { return m_isExhibitMode.load(); }
    // The screen saver runs.
    bool GetIsScreenSaverOn() const { return m_isActive.load(); }
    // At the start of every frame: notes the frame's thread and carries out the
    // switches that another thread asked for since the last frame, in their order.
    void RunDeferredWork();

    // dt in seconds.
    void Update(float dt);
    float GetHeadDistance() const;
    // Opens the library's next exhibit after the current project; nothing when the
    // library holds none other.
    void PlayNextExhibit();

    // The keyword setting split at commas, each piece trimmed of white space.
    static std::vector<std::string> SplitKeywords(const std::string& setting);

private:
    void Start();
    void Wake();
    // The default tools on both hands, views 1 and 4 hidden; frame thread.
    void ShowExhibitTools();

    IDisplayViews& m_views;
    IScreenSaverHost& m_host;
    std::shared_ptr<IDefaultToolSelector> m_toolchain;
    std::atomic<bool> m_isExhibitMode{false};
    FrameThread m_frameThread;
    // Switches on from another thread that the next frame carries out.
    std::atomic<int> m_pendingSwitches{0};
    bool m_loggedNoToolchain = false;
    glm::vec3 m_restingHead = glm::vec3(0.0f);
    float m_activeTime = 0.0f;
    float m_idleTime = 0.0f;
    std::atomic<bool> m_isActive{false};
    bool m_lastHeadsetWorn = false;
};
