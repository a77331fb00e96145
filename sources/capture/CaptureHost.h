#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <string>

class CaptureReciever;

// What the capture manager and its receivers reach of the rest of the application.
// Partners that this build lacks keep the neutral answers below until they arrive.
class ICaptureHost
{
public:
    virtual ~ICaptureHost() = default;

    // The key-frame manager (KeyFrameManager): its capture mode, the pending start of
    // a capture, its menus and its time line in milliseconds.
    virtual bool GetIsKeyFrameCapturing() const { return false; }
    virtual void SetIsKeyFrameCapturing(bool /*capturing*/) {}
    virtual bool GetShouldStartKeyFrameCapture() const { return false; }
    virtual void SetShouldStartKeyFrameCapture(bool /*start*/) {}
    virtual void SetKeyFrameMenusDirty(bool /*first*/, bool /*second*/) {}
    virtual void SetKeyFrameCaptureTime(int32_t /*milliseconds*/, bool /*apply*/) {}

    // The narration player (NarrationPlayer): state 0 idle, 1 recording, 2 playing,
    // 3 paused; whether the recorded viewer has been placed; its clock.
    virtual int GetNarrationPlaybackState() const { return 0; }
    virtual double GetNarrationElapsedSeconds() const { return 0.0; }
    virtual bool GetHasAppliedViewerPosition() const { return true; }
    virtual void AdvanceNarration(float /*dt*/) {}

    // The presentation player (PresentationManager): state 1 playing.
    virtual int GetPresentationPlaybackState() const { return 0; }
    virtual float GetPresentationElapsedSeconds() const { return 0.0f; }

    // The room (RoomManager): its progress bar and its display.
    virtual bool HasProgressBar() const { return false; }
    virtual void CloseProgressBar() {}
    virtual void UpdateDisplayContent() {}

    // The studio camera (DroneCamera) and its receiver.
    virtual bool GetIsDroneEnabled() const { return false; }
    virtual std::shared_ptr<CaptureReciever> GetDroneCaptureReceiver() { return nullptr; }

    // The prompt of the menus (MenuStateMachine::ShowMessage).
    virtual void ShowCaptureMessage(const std::string& /*text*/, float /*seconds*/) {}

    // The head pose of the session's first user; all zeros while it is not known.
    virtual glm::mat4 GetFirstUserHeadTransform() const { return glm::mat4(0.0f); }

    // Streams the open projects at full resolution for one photo, and back.
    virtual void SetForceHighResData(bool /*on*/) {}

    // Whether the scene is complete for a video frame: no surface of the open
    // projects is still loading, and the first user's avatar is in place (or the
    // session names no avatar model for it, or that model failed to arrive).
    virtual bool HasSurfacesToLoad() const { return false; }
    virtual bool IsFirstUserAvatarReady() const { return true; }
};
