#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <functional>
#include <memory>

class MenuState;
class MenuStateMachine;

namespace TQ
{
class EventManager;
}

// What the menu state machine needs of the application around it: the current
// project, the shared session, the desktop input listeners and the virtual display.
class IMenuHost
{
public:
    using InputCallback = std::function<void()>;

    virtual ~IMenuHost() = default;

    virtual bool HasCurrentProject() const = 0;
    virtual TQ::EventManager* GetEventManager() = 0;

    // Input listeners by the application's key codes; mask 1 pressed, 2 released.
    virtual void AddInputListener(const void* owner, int code, int mask, InputCallback callback) = 0;
    virtual void SetInputListenersEnabled(const void* owner, bool enabled) = 0;
    virtual void RemoveInputListeners(const void* owner) = 0;

    // The multiplayer client: 0 idle, 1 initialised, 2 connected, 3 recording, 4 paused.
    virtual int GetClientState() const = 0;
    virtual int GetClientUserId() const = 0;
    virtual uint16_t GetSharedNarrationMenuState() const = 0;
    virtual uint32_t GetSharedAreMenusOpen() const = 0;
    virtual void UpdateNarrationMenuState(uint16_t value) = 0;
    virtual void UpdateAreMenusOpen(uint32_t mask, bool open) = 0;

    virtual bool IsDemoMode() const = 0;
    virtual void ResetVirtualDisplayPosition() = 0;
    virtual void HideVirtualDisplayView(int view) = 0;

    // Makes the menu state of a type id (1 main ... 6 help); null for a type the
    // application does not have.
    virtual std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) = 0;
};

// What the project view state does to the open projects and the session around them.
class IProjectViewHost
{
public:
    virtual ~IProjectViewHost() = default;
    // Makes a new, initialised project the current one (closing the previous
    // current and attached projects) and resets its playback rate.
    virtual void CreateCurrentProject() = 0;
    virtual void CloseProjects() = 0;
    // True when neither the screen saver nor a narration (playing, recording or
    // restoring its state) holds the camera.
    virtual bool MayResetCamera() const = 0;
    virtual void ResetCameraTransformation() = 0;
    virtual void PushVoiceState(int state) = 0;
    virtual void PopVoiceState() = 0;
    virtual void HideWristMenu() = 0;
    virtual void LoadPreviousFrame() = 0;
    virtual void LoadNextFrame() = 0;
    virtual glm::mat4 GetProjectTransformation() const = 0;
    virtual void SetProjectTransformation(const glm::mat4& transformation) = 0;
};
