#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>

class MultiplayerClient;
class Raster;

// What the narration player asks of the application beyond the session, the world
// state and the narration library: menus, the head-up display, capture, the
// projects in the room, the viewer's rig, the presentation player and the cloud
// upload. Every operation has a neutral answer, so that an application without the
// manager behind it (and a test) implements only what it has.
class INarrationHost
{
public:
    virtual ~INarrationHost() = default;

    // Presentation player: 0 idle, 1 playing.
    virtual int GetPresentationState() const { return 0; }
    virtual double GetPresentationElapsedSeconds() const { return 0.0; }
    virtual void SetPresentationElapsedSeconds(double /*seconds*/) {}
    virtual bool WillNarrationChangeProjects() const { return false; }
    virtual void CloseProjects() {}

    // Menus.
    virtual void SetMenu(int /*menu*/) {}
    virtual void SetMenusOpen(bool /*open*/) {}
    virtual bool AreMenusOpen() const { return false; }
    // The type of the top menu state.
    virtual int GetTopMenuStateType() const { return 0; }
    virtual void SelectTool(int /*hand*/, const std::string& /*tool*/) {}

    // Head-up display.
    virtual void ShowMessage(const std::string& /*text*/, int /*milliseconds*/) {}
    virtual void DrawFade(float /*alpha*/) {}

    // Capture: one thumbnail frame of the given size, delivered later on the frame
    // thread; then the end of thumbnail capture.
    virtual void CapturePreview(int /*width*/, int /*height*/, std::function<void(const Raster&)> /*done*/) {}
    virtual void EndPreviewCapture() {}
    // Key-frame capture of videos.
    virtual bool IsKeyFrameCapturing() const { return false; }
    // Gives the running video receiver the end time 0, which ends the video.
    virtual void EndVideoCapture() {}
    virtual void StopKeyFrameSequence() {}
    // Installs the video receiver for <baseName>.mp4 at the size and starts capturing.
    virtual void StartVideoCapture(const std::string& /*baseName*/, int /*width*/, int /*height*/) {}

    // The scene snapshot that opens a recording, for what the client's senders do not
    // reach on their own. The supplemental image on show.
    virtual std::string GetDisplayImageName() const { return {}; }
    virtual bool GetRoomVisibility() const { return true; }
    virtual bool GetKeepTVandFloor() const { return false; }
    virtual uint8_t GetTableMode() const { return 0; }
    virtual uint8_t GetChairCount() const { return 0; }
    virtual uint8_t GetControllerHardwareType() const { return 0; }
    // Sends the current project's part of the snapshot (its name first); false
    // when no current project is open.
    virtual bool ShareCurrentProject(MultiplayerClient& /*client*/) { return false; }
    // The same for the attached project.
    virtual bool ShareAttachedProject(MultiplayerClient& /*client*/) { return false; }
    // After a recording: the open volume projects reload their annotations from
    // their databases.
    virtual void ReloadProjectAnnotations() {}
    // Before playing: the current project reloads its drawings.
    virtual void ReloadDrawings() {}
    // Names of the open projects; empty when none is open.
    virtual std::string GetCurrentProjectName() const { return {}; }
    virtual std::string GetAttachedProjectName() const { return {}; }

    // The slide on the room's TV.
    virtual void SetDisplayImage(const std::string& /*path*/) {}
    virtual void SetSlideIndex(int /*index*/) {}

    // The viewer's rig.
    virtual bool GetDroneEnabled() const { return false; }
    virtual glm::vec3 GetDronePosition() const { return glm::vec3(0.0f); }
    virtual glm::vec3 GetDroneFocus() const { return glm::vec3(0.0f); }
    virtual void SetDronePosition(const glm::vec3& /*position*/) {}
    virtual void SetDroneEnabled(bool /*enabled*/) {}
    virtual bool ShouldUseVirtualDisplay() const { return false; }
    virtual glm::mat4 GetSceneMatrix() const { return glm::mat4(1.0f); }
    virtual glm::mat4 GetWorldMatrix() const { return glm::mat4(1.0f); }
    virtual glm::vec3 GetHeadPosition() const { return glm::vec3(0.0f); }
    virtual glm::vec3 GetEyePosition() const { return glm::vec3(0.0f); }
    virtual glm::vec3 GetWorldPosition() const { return glm::vec3(0.0f); }
    virtual void SetWorldRotation(float /*radians*/) {}
    virtual void SetWorldPosition(const glm::vec3& /*position*/) {}
    virtual glm::vec3 GetCameraDirection() const { return glm::vec3(0.0f, 0.0f, -1.0f); }
    virtual void SetCameraPosition(const glm::vec3& /*position*/) {}
    virtual void SetCameraUp(const glm::vec3& /*up*/) {}
    virtual void SetCameraDirection(const glm::vec3& /*direction*/) {}
    virtual void UpdateCameraMatrices() {}
    virtual void ResetVirtualDisplayPosition() {}

    // Accounts and cloud storage: the storage's user id and its upload queue.
    virtual bool IsLoggedIn() const { return false; }
    virtual bool GetAutoBindSteamVR() const { return false; }
    virtual std::string GetUserID() const { return {}; }
    virtual std::string GetAdminID() const { return {}; }
    virtual void AddUploadTask(const std::string& /*localFile*/, const std::string& /*key*/) {}

    virtual int GetBuildNumber() const { return 0; }
};
