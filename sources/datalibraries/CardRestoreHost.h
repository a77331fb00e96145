#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>

// An opened project as a card restore changes it.
class IRestoredProject
{
public:
    virtual ~IRestoredProject() = default;
    virtual bool IsVoxelProject() const = 0;
    // False when the file did not open (it has gone, or is no project file).
    virtual bool OpenProjectFile(const std::string& path, bool attached, bool restoring) = 0;
    virtual void SetProjectName(const std::string& name) = 0;
    virtual int GetChannelCount() const = 0;
    virtual void LoadFirstFrame() = 0;
    // Loads a time point and shares it with the session.
    virtual void LoadFrame(int frame) = 0;
    // Hands render settings (JSON text) to the project's render schemes.
    virtual void SetRenderSettings(const std::string& json) = 0;
    virtual void ShareProjectSettings() = 0;
    virtual void SetProjectDefaultScale(const glm::vec3& scale) = 0;
    virtual void SetProjectDefaultRotation(const glm::quat& rotation) = 0;
    virtual void SetProjectDefaultPosition(const glm::vec3& position) = 0;
    virtual void ResetPositionInRoom() = 0;
    virtual void FadeBoundingBox() = 0;
    virtual void SetFrustum(const glm::vec3& position, const glm::mat3& rotation) = 0;
};

// What restoring a card needs of the application: the shared session, the
// narration player, the projects, the menus beyond the state stack, the tracked
// room and the camera.
class ICardRestoreHost
{
public:
    virtual ~ICardRestoreHost() = default;

    virtual IRestoredProject* GetCurrentProject() = 0;
    // A new, initialised, bound project that the core now holds as its attached project.
    virtual IRestoredProject* CreateAttachedProject() = 0;

    virtual glm::mat4 GetWorldMatrix() const = 0;
    virtual float GetWorldRotation() const = 0;
    virtual void SetWorldRotation(float radians) = 0;
    virtual glm::vec3 GetHeadPosition() const = 0;
    virtual glm::vec3 GetWorldPosition() const = 0;
    virtual void SetWorldPosition(const glm::vec3& position) = 0;
    virtual void StartWorldTransition(const glm::vec3& position) = 0;
    virtual void SetCameraDirection(const glm::vec3& direction) = 0;

    // The operations below have neutral answers for an application without the
    // manager behind them.

    // Narration player (NarrationPlayer answers these): 0 idle, 1 recording,
    // 2 playing, 3 paused; and whether it is restoring a recorded state.
    virtual int GetNarrationState() const { return 0; }
    virtual bool GetNarrationRestoringState() const { return false; }
    virtual void SetNarrationRestoringState(bool /*restoring*/) {}

    // The session (MultiplayerClient answers these): its project names (world-state
    // items 500 and 501), the client's state (2 is connected) and the world state's
    // changed flag.
    virtual std::string GetSharedOpenedProject() const { return {}; }
    virtual std::string GetSharedAttachedProject() const { return {}; }
    virtual void UpdateOpenedProject(const std::string& /*name*/) {}
    virtual void UpdateAttachedProject(const std::string& /*name*/) {}
    virtual int GetClientState() const { return 0; }
    virtual void SetWorldStateChanged() {}

    // The tools of both hands for the project's channels (MenuStateMachine answers it).
    virtual void ReapplyTools(int /*channels*/) {}
    // Hides the menu view of the virtual display and has it placed again
    // (VirtualDisplay answers it).
    virtual void HideMenuView() {}
    // Stops the key-frame intro sequence (KeyFrameManager answers it).
    virtual void StopIntroSequence() {}
};
