#pragma once

#include "core/CoreSharedAnswers.h"
#include "core/RestoredProject.h"
#include "datalibraries/CardRestoreHost.h"

class Core;

// What restoring a card does to Core: it opens the projects (whose host is Core's
// project host), moves the tracked room and the camera, follows the narration
// player and the session's project names, and has the menus, the virtual display
// and the key frames follow. The main menu opens projects the same way.
class CoreCardRestoreHost : public ICardRestoreHost
{
public:
    explicit CoreCardRestoreHost(Core& core) : m_core(core), m_shared(core) {}

    IRestoredProject* GetCurrentProject() override;
    IRestoredProject* CreateAttachedProject() override;

    glm::mat4 GetWorldMatrix() const override;
    float GetWorldRotation() const override;
    void SetWorldRotation(float radians) override;
    glm::vec3 GetHeadPosition() const override;
    glm::vec3 GetWorldPosition() const override;
    void SetWorldPosition(const glm::vec3& position) override;
    void StartWorldTransition(const glm::vec3& position) override;
    void SetCameraDirection(const glm::vec3& direction) override;

    int GetNarrationState() const override;
    bool GetNarrationRestoringState() const override;
    void SetNarrationRestoringState(bool restoring) override;

    std::string GetSharedOpenedProject() const override;
    std::string GetSharedAttachedProject() const override;
    void UpdateOpenedProject(const std::string& name) override;
    void UpdateAttachedProject(const std::string& name) override;
    int GetClientState() const override;
    // Has the managers apply the live world state again on this frame.
    void SetWorldStateChanged() override;

    // A restored card's project: the menus reapply the hands' tools.
    void ReapplyTools(int channels) override;
    // Hides the menu view and has the display placed again in front of the user.
    void HideMenuView() override;
    void StopIntroSequence() override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
    RestoredProject m_restoredCurrent;
    RestoredProject m_restoredAttached;
};
