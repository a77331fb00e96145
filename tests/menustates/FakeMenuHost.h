#pragma once

#include "menustates/MenuHost.h"
#include "menustates/MenuState.h"

#include <functional>
#include <memory>

#include <map>
#include <string>
#include <vector>

namespace ZvTest
{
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
    TQ::EventManager* GetEventManager() override { return nullptr; }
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
    void HideVirtualDisplayView(int view) override { log.push_back("HideView " + std::to_string(view)); }
    std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) override
    {
        ++menusCreated;
        return menuFactory ? menuFactory(type, machine) : nullptr;
    }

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
    glm::mat4 transformation{1.0f};
    int transformationWrites = 0;
};
} // namespace ZvTest
