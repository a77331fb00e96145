#pragma once

#include "core/CoreSharedAnswers.h"
#include "inworld/PodiumHost.h"

class Core;

// The podium's side of Core: the headset, the narration and presentation players,
// the key-frame manager, the head-up display, the in-world objects and the strips of
// slide thumbnails.
class CorePodiumHost : public IPodiumHost
{
public:
    explicit CorePodiumHost(Core& core) : m_core(core), m_shared(core) {}

    bool IsInVR() const override;
    int GetNarrationState() const override;
    bool InterfacesShouldHide() const override;
    bool IsKeyFrameCapturing() const override;
    glm::vec3 GetHeadPosition() const override;
    glm::vec3 GetViewDirection() const override;
    glm::mat4 GetWorldMatrix() const override;
    const TQ::Camera* GetCamera() const override;
    GeometryRenderer* GetGeometryRenderer() const override;
    ILabelTextureFactory* GetLabelTextureFactory() const override;
    TQ::IMaterialFactory* GetMaterialFactory() const override;
    ObjectScene* GetObjectScene() const override;
    ImageRender* GetImageRender() const override;
    ImageArc* GetImageArc() const override;
    Teleprompter* GetTeleprompter() const override;
    DroneCamera* GetDroneCamera() const override;

    void RecordWithCountdown(const std::string& name) override;
    void StopRecording() override;
    void SaveRecording() override;
    void DiscardRecording() override;
    void HideSavePrompt() override;
    void Play(const std::string& name) override;
    void PausePlaying() override;
    void ResumePlaying() override;
    void StopPlaying() override;
    void HoldFastForward() override;
    std::string GetTimeStampFilename() const override;
    std::vector<std::string> GetNarrationNames() const override;
    bool GetProjectName(std::string& name) const override;
    int GetClientState() const override;
    int GetPresentationState() const override;
    void StopPresentation() override;
    void ShowMessage(const std::string& text, int milliseconds) override;

    Preview* GetPreview() const override;
    void SetPreview(Preview* preview) override;
    // The viewer's strip of the loaded presentation's narration items; the podium owns it.
    Preview* CreatePresentationPreview() override;
    void DeletePreview(Preview* preview) override;
    void SetPreviewShown(Preview* preview, bool shown) override;
    void ShowNextSlide(Preview* preview) override;
    void ShowPreviousSlide(Preview* preview) override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
