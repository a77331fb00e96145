#pragma once

#include "narration/player/NarrationHost.h"

class Core;

// The narration player's way to Core's managers. What no manager of Core answers
// yet keeps the interface's neutral answer.
class CoreNarrationHost : public INarrationHost
{
public:
    explicit CoreNarrationHost(Core& core) : m_core(core) {}

    // Core's presentation player.
    int GetPresentationState() const override;
    double GetPresentationElapsedSeconds() const override;
    void SetPresentationElapsedSeconds(double seconds) override;
    bool WillNarrationChangeProjects() const override;

    void SetMenu(int menu) override;
    void SelectTool(int hand, const std::string& tool) override;
    void SetMenusOpen(bool open) override;
    bool AreMenusOpen() const override;
    int GetTopMenuStateType() const override;
    void CloseProjects() override;

    void ShowMessage(const std::string& text, int milliseconds) override;
    void DrawFade(float alpha) override;

    void CapturePreview(int width, int height, std::function<void(const Raster&)> done) override;
    void EndPreviewCapture() override;
    bool IsKeyFrameCapturing() const override;
    void EndVideoCapture() override;
    void StopKeyFrameSequence() override;
    void StartVideoCapture(const std::string& baseName, int width, int height) override;

    // Core's supplemental file manager.
    std::string GetDisplayImageName() const override;
    void SetDisplayImage(const std::string& path) override;
    void SetSlideIndex(int index) override;

    bool GetRoomVisibility() const override;
    bool GetKeepTVandFloor() const override;
    uint8_t GetTableMode() const override;
    uint8_t GetChairCount() const override;
    uint8_t GetControllerHardwareType() const override;
    bool ShareCurrentProject(MultiplayerClient& client) override;
    bool ShareAttachedProject(MultiplayerClient& client) override;
    std::string GetCurrentProjectName() const override;
    std::string GetAttachedProjectName() const override;
    // The current project's drawings come back from its database.
    void ReloadProjectAnnotations() override;
    void ReloadDrawings() override;

    // The studio camera.
    bool GetDroneEnabled() const override;
    glm::vec3 GetDronePosition() const override;
    glm::vec3 GetDroneFocus() const override;
    void SetDronePosition(const glm::vec3& position) override;
    void SetDroneEnabled(bool enabled) override;
    bool ShouldUseVirtualDisplay() const override;
    glm::mat4 GetSceneMatrix() const override;
    glm::mat4 GetWorldMatrix() const override;
    glm::vec3 GetHeadPosition() const override;
    glm::vec3 GetEyePosition() const override;
    glm::vec3 GetWorldPosition() const override;
    void SetWorldRotation(float radians) override;
    void SetWorldPosition(const glm::vec3& position) override;
    glm::vec3 GetCameraDirection() const override;
    void SetCameraPosition(const glm::vec3& position) override;
    void SetCameraUp(const glm::vec3& up) override;
    void SetCameraDirection(const glm::vec3& direction) override;
    void UpdateCameraMatrices() override;
    void ResetVirtualDisplayPosition() override;

    bool IsLoggedIn() const override;
    bool GetAutoBindSteamVR() const override;
    std::string GetAdminID() const override;
    // The cloud storage's user id and upload queue.
    std::string GetUserID() const override;
    void AddUploadTask(const std::string& localFile, const std::string& key) override;

    int GetBuildNumber() const override;

private:
    Core& m_core;
};
