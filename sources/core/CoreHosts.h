#pragma once

#include "core/RestoredProject.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/CardRestoreHost.h"
#include "menustates/MenuHost.h"
#include "projects/IProjectHost.h"

class Core;

// How the menus, the card manager and the projects reach the application: every
// answer comes from Core's managers. Where the manager that would answer is not
// part of this build the answer is the neutral one: no session (client state 0,
// user id -1, empty shared names), an idle narration, no virtual display, wrist
// menu, voice grammar or key-frame timeline.
//
// Desktop input listeners go to Core's input manager, by owner.
class CoreHosts : public IMenuHost,
                  public IProjectViewHost,
                  public ICardRestoreHost,
                  public ICardCaptureSource,
                  public IProjectHost
{
public:
    explicit CoreHosts(Core& core);
    ~CoreHosts() override;
    CoreHosts(const CoreHosts&) = delete;
    CoreHosts& operator=(const CoreHosts&) = delete;

    // Shared by several of the interfaces.
    glm::vec3 GetHeadPosition() const override;
    glm::mat4 GetWorldMatrix() const override;
    int GetClientState() const override { return 0; }

    // The menus.
    bool HasCurrentProject() const override;
    TQ::EventManager* GetEventManager() override;
    void AddInputListener(const void* owner, int code, int mask, InputCallback callback) override;
    void SetInputListenersEnabled(const void* owner, bool enabled) override;
    void RemoveInputListeners(const void* owner) override;
    int GetClientUserId() const override { return -1; }
    uint16_t GetSharedNarrationMenuState() const override { return 0; }
    uint32_t GetSharedAreMenusOpen() const override { return 0; }
    void UpdateNarrationMenuState(uint16_t) override {}
    void UpdateAreMenusOpen(uint32_t, bool) override {}
    bool IsDemoMode() const override;
    void ResetVirtualDisplayPosition() override {}
    void HideVirtualDisplayView(int) override {}
    // The empty root and the project view; null for the menus this build lacks.
    std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) override;

    // The project view state.
    void CreateCurrentProject() override;
    void CloseProjects() override;
    bool MayResetCamera() const override { return true; }
    void ResetCameraTransformation() override {}
    void PushVoiceState(int) override {}
    void PopVoiceState() override {}
    void HideWristMenu() override {}
    void LoadPreviousFrame() override;
    void LoadNextFrame() override;
    glm::mat4 GetProjectTransformation() const override;
    void SetProjectTransformation(const glm::mat4& transformation) override;

    // The card restore.
    int GetNarrationState() const override { return 0; }
    bool GetNarrationRestoringState() const override { return false; }
    void SetNarrationRestoringState(bool) override {}
    std::string GetSharedOpenedProject() const override { return {}; }
    std::string GetSharedAttachedProject() const override { return {}; }
    void UpdateOpenedProject(const std::string&) override {}
    void UpdateAttachedProject(const std::string&) override {}
    void SetWorldStateChanged() override {}
    IRestoredProject* GetCurrentProject() override;
    IRestoredProject* CreateAttachedProject() override;
    void ReapplyTools(int) override {}
    void HideMenuView() override {}
    void StopIntroSequence() override {}
    float GetWorldRotation() const override;
    void SetWorldRotation(float radians) override;
    glm::vec3 GetWorldPosition() const override;
    void SetWorldPosition(const glm::vec3& position) override;
    void StartWorldTransition(const glm::vec3& position) override;
    void SetCameraDirection(const glm::vec3& direction) override;

    // What a card captures.
    bool GetCurrentProject(ProjectView& view) const override;
    bool GetAttachedProject(ProjectView& view) const override;
    bool ShouldReportUnavailableStore() const override;

    // The projects.
    bool HasGraphics() const override { return true; }
    GeometryRenderer* GetGeometryRenderer() override;
    VolumeLibrary* GetVolumeLibrary() override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;

private:
    Core& m_core;
    RestoredProject m_restoredCurrent;
    RestoredProject m_restoredAttached;
};
