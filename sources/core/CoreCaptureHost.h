#pragma once

#include "capture/CaptureHost.h"
#include "core/CoreSharedAnswers.h"

class Core;

// What the capture manager and its receivers reach of Core: the key-frame manager,
// the narration and presentation players, the room's progress bar and display, the
// studio camera, the menus' prompt, the session's first user and the open projects.
class CoreCaptureHost : public ICaptureHost
{
public:
    explicit CoreCaptureHost(Core& core) : m_core(core), m_shared(core) {}

    bool GetIsKeyFrameCapturing() const override;
    void SetIsKeyFrameCapturing(bool capturing) override;
    bool GetShouldStartKeyFrameCapture() const override;
    void SetShouldStartKeyFrameCapture(bool start) override;
    void SetKeyFrameMenusDirty(bool first, bool second) override;
    void SetKeyFrameCaptureTime(int32_t milliseconds, bool apply) override;

    int GetNarrationPlaybackState() const override;
    double GetNarrationElapsedSeconds() const override;
    bool GetHasAppliedViewerPosition() const override;
    // The capture manager's clock drives the player while a video is captured.
    void AdvanceNarration(float dt) override;

    int GetPresentationPlaybackState() const override;
    float GetPresentationElapsedSeconds() const override;

    // The room's progress bar (a finished capture closes it) and its TV, drawn anew.
    bool HasProgressBar() const override;
    void CloseProgressBar() override;
    void UpdateDisplayContent() override;

    bool GetIsDroneEnabled() const override;
    std::shared_ptr<CaptureReciever> GetDroneCaptureReceiver() override;

    void ShowCaptureMessage(const std::string& text, float seconds) override;

    glm::mat4 GetFirstUserHeadTransform() const override;
    void SetForceHighResData(bool on) override;
    bool HasSurfacesToLoad() const override;
    bool IsFirstUserAvatarReady() const override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
