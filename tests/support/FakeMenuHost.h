#pragma once

#include "support/FakeMenuDisplay.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuState.h"
#include "tqframework/events/EventManager.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <memory>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZvTest
{
// A tool menu page that records what the menus do with it.
class FakeToolPage : public IMenuToolPage, public TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
public:
    GUIElement* LoadMenu() override
    {
        ++loads;
        return makePage ? makePage() : nullptr;
    }
    GUIElement* ReloadMenu() override
    {
        ++reloads;
        return makePage ? makePage() : nullptr;
    }
    void OnToolReset() override { ++resets; }
    bool UsesChannel32() const override { return channel32; }
    bool UsesMenuChannel() const override { return menuChannel; }
    void AttachReceivers(TQ::EventManager& manager, uint64_t mask) override
    {
        manager.AddReceiver<TQ::BasicEvents::GUIAction>(this, mask);
        attachedMask = mask;
        SetEventReceiverPaused(false);
    }
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { heard.push_back(event.action); }
    void UpdatePage(float /*seconds*/, bool shown) override { updates.push_back(shown); }

    std::function<GUIElement*()> makePage;
    bool channel32 = false;
    bool menuChannel = false;
    int loads = 0;
    int reloads = 0;
    int resets = 0;
    uint64_t attachedMask = 0;
    std::vector<std::string> heard;
    // Whether the page showed, for each update it was given.
    std::vector<bool> updates;
};

// Records what the menus ask of the application; input listeners can be fired.
class FakeMenuHost : public IMenuHost, public IProjectViewHost
{
public:
    struct Listener
    {
        const void* owner;
        int code;
        int mask;
        InputCallback callback;
        bool enabled = true;
    };

    bool HasCurrentProject() const override { return projectOpen; }
    TQ::EventManager* GetEventManager() override { return &events; }
    void AddInputListener(const void* owner, int code, int mask, InputCallback callback) override
    {
        listeners.push_back({owner, code, mask, std::move(callback)});
    }
    void SetInputListenersEnabled(const void* owner, bool enabled) override
    {
        for (Listener& listener : listeners)
            if (listener.owner == owner)
                listener.enabled = enabled;
    }
    void RemoveInputListeners(const void* owner) override
    {
        std::erase_if(listeners, [owner](const Listener& listener) { return listener.owner == owner; });
    }
    // Fires the enabled listeners of a key; false when none took it.
    bool Key(int code, int mask)
    {
        bool taken = false;
        for (Listener& listener : std::vector<Listener>(listeners))
            if (listener.code == code && listener.mask == mask && listener.enabled)
            {
                listener.callback();
                taken = true;
            }
        return taken;
    }

    int GetClientState() const override { return clientState; }
    int GetClientUserId() const override { return userId; }
    uint16_t GetSharedNarrationMenuState() const override { return sharedNarrationMenu; }
    uint32_t GetSharedAreMenusOpen() const override { return sharedMenusOpen; }
    void UpdateNarrationMenuState(uint16_t value) override { sentMenuStates.push_back(value); }
    void UpdateAreMenusOpen(uint32_t mask, bool open) override { sentMenusOpen.push_back({mask, open}); }
    bool IsDemoMode() const override { return demoMode; }
    void ResetVirtualDisplayPosition() override { log.push_back("ResetDisplay"); }
    void HideVirtualDisplayView(int view) override
    {
        visibleViews.erase(view);
        log.push_back("HideView " + std::to_string(view));
    }
    std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) override
    {
        ++menusCreated;
        return menuFactory ? menuFactory(type, machine) : nullptr;
    }

    void EndDemoMode() override
    {
        demoMode = false;
        log.push_back("EndDemoMode");
    }
    void SetVirtualDisplayScreenRect(int x, int y, int width, int height) override
    {
        displayScreenRect = {x, y, width, height};
    }
    void SetVirtualDisplayEnabled(bool enabled) override { displayEnabled = enabled; }
    bool IsVirtualDisplayViewVisible(int view) const override { return visibleViews.count(view) != 0; }
    void ShowVirtualDisplayView(int view) override { visibleViews.insert(view); }
    bool IsVirtualDisplayViewLocked(int view) const override { return lockedViews.count(view) != 0; }
    bool IsVirtualDisplayLocationLocked() const override { return locationLocked; }
    bool IsToolListPrimary() const override { return toolListPrimary; }
    glm::ivec2 GetVirtualDisplaySurfaceSize(int) const override { return surfaceSize; }
    float GetVirtualDisplayPixelDensity() const override { return pixelDensity; }
    void SetVirtualDisplayPromptHeight(float height) override { promptHeight = height; }
    IMenuDisplay* GetMenuDisplay() override { return realDisplay ? realDisplay : &display; }
    IMenuDisplay* GetNarrationDisplay() override { return &narrationDisplay; }
    glm::mat4 GetSharedNarrationMenuTransform() const override { return sharedNarrationTransform; }
    void UpdateNarrationMenuTransform(const glm::mat4& value) override { sentNarrationTransforms.push_back(value); }
    int GetSharedRecordVersion() const override { return recordVersion; }
    glm::mat4 GetSharedHandTransform(int user, int index) const override
    {
        const auto found = userHands.find(user);
        if (found != userHands.end())
            return found->second[static_cast<size_t>(index & 1)];
        return user == handUser ? handTransforms[index & 1] : glm::mat4(1.0f);
    }
    std::vector<std::string> GetSharedToolNames(bool hand) const override { return toolNames[hand ? 1 : 0]; }
    const TQ::VRWorldTransform* GetVRWorldTransform() const override { return worldTransform; }
    bool IsKeyFrameCapturing() const override { return keyFrameCapturing; }
    void DrawLine(const glm::vec3& from, const glm::vec3& to, float size, const glm::ivec3& rgb) override
    {
        lines.push_back({from, to, size, rgb});
    }
    void SetNarrationDisplayViewVisible(int view, bool visible) override
    {
        if (visible)
            narrationViews.insert(view);
        else
            narrationViews.erase(view);
    }
    void SetNarrationToolListPrimary(bool primary) override { narrationToolListPrimary = primary; }
    uint32_t GetSharedMenuPanelVisibility() const override { return sharedPanelVisibility; }
    void UpdateMenuPanelVisibility(uint32_t mask) override { sentPanelVisibility.push_back(mask); }
    int GetNarrationPlayerState() const override { return playerState; }
    float GetUserGain(int) const override { return userGain; }
    int GetQuickSelectSlot(bool hand) const override { return quickSelectSlot[hand ? 1 : 0]; }
    void RefreshRestrictedTools() override { ++restrictedRefreshes; }
    std::vector<std::string> GetRestrictedTools() const override { return restrictedTools; }
    std::string GetActiveToolName(bool hand) const override { return activeTools[hand ? 1 : 0]; }
    TQ::EventReceiverBase* GetToolMenuReceiver(bool hand, const std::string& tool) override
    {
        const auto found = toolMenuReceivers.find({hand, tool});
        return found == toolMenuReceivers.end() ? nullptr : found->second;
    }

    bool FindMenuTool(bool, const std::string& name, bool, MenuTool& tool) override
    {
        const auto found = tools.find(name);
        if (found == tools.end())
            return false;
        tool = found->second;
        return true;
    }
    bool SetMenuTool(bool hand, const std::string& name, MenuTool& tool) override
    {
        if (!FindMenuTool(hand, name, true, tool))
            return false;
        activeTools[hand ? 1 : 0] = name;
        log.push_back(std::string(hand ? "SetTool R " : "SetTool L ") + name);
        return true;
    }
    void SelectMenuToolSlot(bool hand, int slot) override
    {
        log.push_back(std::string(hand ? "SelectSlot R " : "SelectSlot L ") + std::to_string(slot));
        if (onSelectSlot)
            onSelectSlot(hand, slot);
    }
    void CycleMenuToolSlot(bool hand) override { log.push_back(hand ? "CycleSlot R" : "CycleSlot L"); }
    std::vector<std::string> ListMenuTools() const override { return toolOrder; }
    void GrabMenuHandle(int controller) override { log.push_back("Grab " + std::to_string(controller)); }
    void SetMenuHandleDragged(bool dragged) override { log.push_back(dragged ? "Dragged" : "Released"); }
    void TransitionToolMenu(bool hand, bool open, int slot) override
    {
        log.push_back(std::string("Transition ") + (hand ? "R " : "L ") + (open ? "open " : "close ") +
                      std::to_string(slot));
    }
    void SetToolListPrimary(bool primary) override { toolListPrimary = primary; }
    void SetVirtualDisplayViewLocked(int view, bool locked) override
    {
        if (locked)
            lockedViews.insert(view);
        else
            lockedViews.erase(view);
    }
    void SetVirtualDisplayLocationLocked(bool locked) override { locationLocked = locked; }
    void PauseNarration() override { log.push_back("PauseNarration"); }
    void ResumeNarration() override { log.push_back("ResumeNarration"); }
    void StopNarration() override { log.push_back("StopNarration"); }
    void ShowHudMessage(const std::string& text, int milliseconds) override
    {
        log.push_back("Hud " + text + " " + std::to_string(milliseconds));
    }
    int GetPresentationState() const override { return presentationState; }
    void PlayNextPresentationItem() override { log.push_back("NextItem"); }
    void PlayPreviousPresentationItem() override { log.push_back("PreviousItem"); }
    void StopPresentation() override { log.push_back("StopPresentation"); }
    void SetUserGain(int, float gain) override { userGain = gain; }
    bool SaveProjectSettings() override
    {
        log.push_back("SaveSettings");
        return saveSucceeds;
    }
    void ClearCaptureReceiver() override { log.push_back("ClearCapture"); }
    void PublishNoProject() override { log.push_back("PublishNoProject"); }
    void StopProjectPlayback() override { log.push_back("StopPlayback"); }
    void SetToolListDropdownReset(std::function<void()> reset) override { dropdownReset = std::move(reset); }

    void CreateCurrentProject() override
    {
        projectOpen = true;
        log.push_back("CreateProject");
    }
    void CloseProjects() override
    {
        projectOpen = false;
        log.push_back("CloseProjects");
    }
    bool MayResetCamera() const override { return mayResetCamera; }
    void ResetCameraTransformation() override { log.push_back("ResetCamera"); }
    void PushVoiceState(int state) override { log.push_back("PushVoice " + std::to_string(state)); }
    void PopVoiceState() override { log.push_back("PopVoice"); }
    void HideWristMenu() override { log.push_back("HideWrist"); }
    void LoadPreviousFrame() override { log.push_back("Previous"); }
    void LoadNextFrame() override { log.push_back("Next"); }
    glm::mat4 GetProjectTransformation() const override { return transformation; }
    void SetProjectTransformation(const glm::mat4& value) override
    {
        transformation = value;
        ++transformationWrites;
    }

    IMenuVolumeProject* GetMenuVolumeProject() override { return volumeProject; }
    IMenuVolumeProject* GetMainMenuVolumeProject() override { return mainProject; }
    IMenuVolumeProject* GetAttachedMenuVolumeProject() override { return attachedProject; }
    void ResetProjectSelection() override { log.push_back("ResetSelection"); }
    uint32_t GetSharedRadialMenusOpen(bool right) const override { return radialOpen[right ? 1 : 0]; }
    int GetSharedRadialMenuSelection(int user, bool right) const override
    {
        return radialSelection[right ? 1 : 0][static_cast<size_t>(user & 31)];
    }
    uint32_t GetClientSlots() const override { return clientSlots; }
    bool AreKeyFramesActive() const override { return keyFramesActive; }
    std::pair<int32_t, int32_t> GetWorldStateKeyFrameSpan() const override { return keyFrameSpan; }
    void RecordWorldStateKeyFrame(int32_t start, int32_t hold) override { recordedKeyFrames.push_back({start, hold}); }
    void UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& colors) override
    {
        sentColorPoints.push_back(colors);
    }
    void UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& opacities) override
    {
        sentAlphaPoints.push_back(opacities);
    }
    void HideVirtualDisplayCursor(int controller) override { hiddenCursors.push_back(controller); }
    FBO* GetVirtualDisplayFrameBuffer(int view) override { return view == 0 ? frameBuffer : nullptr; }

    std::function<std::unique_ptr<MenuState>(uint8_t, MenuStateMachine&)> menuFactory;
    int menusCreated = 0;
    bool projectOpen = false;
    bool demoMode = false;
    bool mayResetCamera = true;
    int clientState = 0;
    int userId = -1;
    uint16_t sharedNarrationMenu = 0;
    uint32_t sharedMenusOpen = 0;
    std::vector<uint16_t> sentMenuStates;
    std::vector<std::pair<uint32_t, bool>> sentMenusOpen;
    std::vector<Listener> listeners;
    std::vector<std::string> log;
    // What SaveProjectSettings answers.
    bool saveSucceeds = true;
    glm::mat4 transformation{1.0f};
    int transformationWrites = 0;

    TQ::EventManager events;
    glm::ivec4 displayScreenRect{0};
    bool displayEnabled = false;
    std::set<int> visibleViews;
    std::set<int> lockedViews;
    bool locationLocked = false;
    bool toolListPrimary = false;
    glm::ivec2 surfaceSize{400, 200};
    float pixelDensity = 144.0f;
    std::set<int> narrationViews;
    bool narrationToolListPrimary = false;
    uint32_t sharedPanelVisibility = 0;
    std::vector<uint32_t> sentPanelVisibility;
    int playerState = 0;
    float userGain = 1.0f;
    int quickSelectSlot[2] = {-1, -1};
    int restrictedRefreshes = 0;
    std::vector<std::string> restrictedTools;
    std::string activeTools[2];
    std::map<std::pair<bool, std::string>, TQ::EventReceiverBase*> toolMenuReceivers;
    std::map<std::string, MenuTool> tools;
    std::vector<std::string> toolOrder;
    std::function<void(bool, int)> onSelectSlot;
    int presentationState = 0;
    std::function<void()> dropdownReset;

    struct Line
    {
        glm::vec3 from;
        glm::vec3 to;
        float size;
        glm::ivec3 rgb;
    };
    // The user's display shares the views above; the narration display has its own.
    FakeMenuDisplay display{&visibleViews, &lockedViews};
    FakeMenuDisplay narrationDisplay;
    // A display that draws, in place of the recording one.
    IMenuDisplay* realDisplay = nullptr;
    float promptHeight = 0.0f;
    glm::mat4 sharedNarrationTransform{1.0f};
    std::vector<glm::mat4> sentNarrationTransforms;
    int recordVersion = 29;
    int handUser = -1;
    glm::mat4 handTransforms[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
    std::vector<std::string> toolNames[2];
    const TQ::VRWorldTransform* worldTransform = nullptr;
    bool keyFrameCapturing = false;
    std::vector<Line> lines;

    // The colour and transfer-function menus.
    IMenuVolumeProject* volumeProject = nullptr;
    IMenuVolumeProject* mainProject = nullptr;
    IMenuVolumeProject* attachedProject = nullptr;
    // Other users' radial menus and hands.
    uint32_t radialOpen[2] = {0, 0};
    std::array<int, 32> radialSelection[2] = {};
    uint32_t clientSlots = 0;
    std::map<int, std::array<glm::mat4, 2>> userHands;
    bool keyFramesActive = false;
    std::pair<int32_t, int32_t> keyFrameSpan{-1, -1};
    std::vector<std::pair<int32_t, int32_t>> recordedKeyFrames;
    std::vector<std::vector<std::pair<float, glm::vec3>>> sentColorPoints;
    std::vector<std::vector<std::pair<float, float>>> sentAlphaPoints;
    std::vector<int> hiddenCursors;
    FBO* frameBuffer = nullptr;
};
} // namespace ZvTest
