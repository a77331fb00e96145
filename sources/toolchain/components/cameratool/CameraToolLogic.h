#pragma once

#include "datalibraries/CardRecord.h"
#include "foundation/voxels/raster/Raster.h"
#include "toolchain/ToolComponent.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class ICameraToolHost;

namespace TQ
{
class Texture;
}

// The camera tool. Holding the trigger shows a wireframe viewfinder in front of the
// head; the release takes a 2560 x 1440 photo off the screen, flashes and asks
// whether to save it, show it on the room's TV or drop it. One photo waits for a
// decision at a time, across both hands. Frame thread only, except UploadPhoto.
class CameraToolLogic : public ToolComponent
{
public:
    static constexpr int kPhotoWidth = 2560;
    static constexpr int kPhotoHeight = 1440;
    static constexpr float kVibration = 2.0f;
    static constexpr int kAlreadyTakenMs = 2000;
    static constexpr int kHighResNoticeMs = 1500;
    static constexpr float kHighResNoticeScale = 0.00025f;
    static constexpr float kSavedSeconds = 1.5f;
    static constexpr float kFailedSeconds = 2.0f;
    static constexpr const char* kAlreadyTaken = "Picture already taken with other camera hand";
    static constexpr const char* kHighResNotice = "<b>High-Res Capture:</b>\nThis may take a while!";
    static constexpr const char* kSaveFailed = "The photo could not be saved";
    static constexpr const char* kFlashTexture = "cameraFlash.pvr";
    static constexpr const char* kTVImageName = "TVImage.png";

    explicit CameraToolLogic(Tool* tool);
    ~CameraToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    bool IsRestricted() const override { return false; }

    void DrawViewfinder(const glm::vec3& head, const glm::mat4& world);
    // Fills the prompt without showing it.
    void ShowSavePrompt();
    void OnCaptureDone(const Raster& frame);
    void SavePhoto();
    void CancelPhoto();
    void ShowPhotoOnTV();
    // For a logged-in user on an automatically bound headset: a worker waits for the
    // photo saved under the path (relative to the pictures folder), then the upload is
    // queued. The worker holds only its own copies.
    void UploadPhoto(const std::string& savedPath);

    // Where the tool's requests go; the tool's Core unless replaced.
    ICameraToolHost& GetHost() const { return *m_host; }
    void SetHost(std::unique_ptr<ICameraToolHost> host);
    // How long the upload waits for the saved file, and how often it looks.
    void SetUploadWait(std::chrono::milliseconds limit, std::chrono::milliseconds interval);

    static bool IsPhotoPending() { return s_photoPending; }
    bool IsViewfinderOn() const { return m_viewfinderOn; }
    bool IsTakingPicture() const { return m_takePicture; }
    bool IsCaptureRequested() const { return m_captureRequested; }
    bool IsPhotoHeld() const { return m_photoHeld; }
    bool IsPhotoSettled() const { return m_photoSettled; }
    bool IsSaving() const { return m_saving; }
    float GetFlashTime() const { return m_flashTime; }
    const Raster& GetPhoto() const { return m_photo; }
    const std::shared_ptr<TQ::Texture>& GetPhotoTexture() const { return m_photoTexture; }
    const std::shared_ptr<TQ::Texture>& GetFlashTexture() const { return m_flashTexture; }
    const glm::mat4& GetInverseProjection() const { return m_inverseProjection; }
    // The viewfinder's corners in the head's frame: corner k of the cube [-1, 1]^3
    // through the inverse projection.
    glm::vec3 GetViewfinderCorner(int k) const;

private:
    // The release of the trigger, or its stand-in when the release was lost.
    void TakePicture(const TQ::VR::IControllerPtr& controller);
    void RequestCapture();
    void FetchPhoto();
    void Decide(float seconds);
    void DrawFlash();
    bool IsPromptShowing();
    // A saved photo: the message, the upload and the settled state.
    void FinishSave(const std::string& savedPath);
    void FailSave();
    void ReleasePending();

    std::array<glm::vec3, 8> m_frustumCorners{};
    glm::mat4 m_inverseProjection{1.0f};
    bool m_takePicture = false;
    bool m_viewfinderOn = false;
    bool m_captureRequested = false;
    bool m_photoHeld = false;
    bool m_photoSettled = true;
    float m_flashTime = 0.0f;
    Raster m_photo;
    CardRecord m_card;
    std::shared_ptr<TQ::Texture> m_photoTexture;
    std::shared_ptr<TQ::Texture> m_flashTexture;
    std::function<void()> m_saveAction;
    std::function<void()> m_cancelAction;
    std::function<void()> m_showOnTVAction;

    // A PNG write or a card save is in flight; the decision waits for its answer.
    bool m_saving = false;
    // The picture name of the card save in flight.
    std::string m_savingName;
    // The last save failed: the prompt comes back even when saving without asking.
    bool m_saveFailed = false;
    // This logic's photo holds s_photoPending.
    bool m_holdsPending = false;
    std::unique_ptr<ICameraToolHost> m_host;
    std::chrono::milliseconds m_uploadWaitLimit{120000};
    std::chrono::milliseconds m_uploadWaitInterval{100};
    // Completions of writes queued for later frames see it expire with the logic.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>(0);

    // One photo waits for a decision at a time, across both hands; frame thread only.
    static bool s_photoPending;
};
