#include "core/CorePodiumHost.h"

#include "core/Core.h"
#include "datalibraries/NarrationLibrary.h"
#include "inworld/HUD.h"
#include "inworld/LabelTextureFactory.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "projects/BaseProject.h"
#include "slides/PresentationPreview.h"
#include "slides/Preview.h"
#include "tqframework/camera/Camera.h"
#include "vrselector/VRSelector.h"

bool CorePodiumHost::IsInVR() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector && selector->ShouldUseVirtualDisplay();
}

int CorePodiumHost::GetNarrationState() const
{
    return m_shared.GetNarrationState();
}

bool CorePodiumHost::InterfacesShouldHide() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player && player->InterfacesShouldHide();
}

bool CorePodiumHost::IsKeyFrameCapturing() const
{
    return m_shared.IsKeyFrameCapturing();
}

glm::vec3 CorePodiumHost::GetHeadPosition() const
{
    return m_shared.GetHeadPosition();
}

glm::vec3 CorePodiumHost::GetViewDirection() const
{
    const TQ::Camera* camera = m_core.GetCamera();
    return camera ? camera->GetDirection() : glm::vec3(0.0f, 1.0f, 0.0f);
}

glm::mat4 CorePodiumHost::GetWorldMatrix() const
{
    return m_shared.GetWorldMatrix();
}

const TQ::Camera* CorePodiumHost::GetCamera() const
{
    return m_core.GetCamera();
}

GeometryRenderer* CorePodiumHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}

ILabelTextureFactory* CorePodiumHost::GetLabelTextureFactory() const
{
    return m_core.GetLabelTextureFactory();
}

TQ::IMaterialFactory* CorePodiumHost::GetMaterialFactory() const
{
    return m_core.GetMaterialFactory();
}

ObjectScene* CorePodiumHost::GetObjectScene() const
{
    return m_core.GetObjectScene();
}

ImageRender* CorePodiumHost::GetImageRender() const
{
    return m_core.GetImageRender();
}

ImageArc* CorePodiumHost::GetImageArc() const
{
    return m_core.GetImageArc();
}

Teleprompter* CorePodiumHost::GetTeleprompter() const
{
    return m_core.GetTeleprompter();
}

DroneCamera* CorePodiumHost::GetDroneCamera() const
{
    return m_core.GetDroneCamera();
}

void CorePodiumHost::RecordWithCountdown(const std::string& name)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->RecordWithCountdown(name);
}

void CorePodiumHost::StopRecording()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopRecording();
}

void CorePodiumHost::SaveRecording()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->SaveRecording();
}

void CorePodiumHost::DiscardRecording()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->DiscardRecording();
}

void CorePodiumHost::HideSavePrompt()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->SetHidePrompt({true, true});
}

void CorePodiumHost::Play(const std::string& name)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->Play(name);
}

void CorePodiumHost::PausePlaying()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->PausePlaying();
}

void CorePodiumHost::ResumePlaying()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->ResumePlaying();
}

void CorePodiumHost::StopPlaying()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopPlaying();
}

void CorePodiumHost::HoldFastForward()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
    {
        player->SetNextTimeMultiplier(3.0f);
        player->SetFastForwardPressed(true);
    }
}

std::string CorePodiumHost::GetTimeStampFilename() const
{
    return NarrationPlayer::GetTimeStampFilename();
}

std::vector<std::string> CorePodiumHost::GetNarrationNames() const
{
    const NarrationLibrary* library = m_core.GetNarrationLibrary();
    return library ? library->GetFileNames() : std::vector<std::string>();
}

bool CorePodiumHost::GetProjectName(std::string& name) const
{
    const BaseProject* project = m_core.GetProject();
    if (!project)
        return false;
    name = project->GetProjectName();
    return true;
}

int CorePodiumHost::GetClientState() const
{
    return m_shared.GetClientState();
}

int CorePodiumHost::GetPresentationState() const
{
    return m_shared.GetPresentationState();
}

void CorePodiumHost::StopPresentation()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->StopPlaying(false);
}

void CorePodiumHost::ShowMessage(const std::string& text, int milliseconds)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, milliseconds);
}

Preview* CorePodiumHost::GetPreview() const
{
    return m_core.GetPreview();
}

void CorePodiumHost::SetPreview(Preview* preview)
{
    m_core.SetPreview(preview);
}

Preview* CorePodiumHost::CreatePresentationPreview()
{
    // The viewer's strip: the narration items of the presentation that is loaded.
    auto* preview = new PresentationPreview();
    preview->SetHost(m_core.GetSlidesHost());
    return preview;
}

void CorePodiumHost::DeletePreview(Preview* preview)
{
    delete preview;
}

void CorePodiumHost::SetPreviewShown(Preview* preview, bool shown)
{
    if (preview)
        preview->SetIsShown(shown);
}

void CorePodiumHost::ShowNextSlide(Preview* preview)
{
    if (preview)
        preview->Next();
}

void CorePodiumHost::ShowPreviousSlide(Preview* preview)
{
    if (preview)
        preview->Previous();
}
