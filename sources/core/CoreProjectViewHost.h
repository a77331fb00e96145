#pragma once

#include "core/CoreSharedAnswers.h"
#include "menustates/MenuHost.h"

class Core;

// What the project view state does to Core's projects: it opens the current
// project (whose host is Core's project host), steps its frames, moves it, puts the
// camera back to the start pose, and pushes the voice commands' context.
class CoreProjectViewHost : public IProjectViewHost
{
public:
    explicit CoreProjectViewHost(Core& core) : m_core(core), m_shared(core) {}

    void CreateCurrentProject() override;
    void CloseProjects() override;
    void LoadPreviousFrame() override;
    void LoadNextFrame() override;
    glm::mat4 GetProjectTransformation() const override;
    void SetProjectTransformation(const glm::mat4& transformation) override;
    // False while the screen saver runs or a narration plays, records or restores its state.
    bool MayResetCamera() const override;
    void ResetCameraTransformation() override;
    void PushVoiceState(int state) override;
    void PopVoiceState() override;
    void HideWristMenu() override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
