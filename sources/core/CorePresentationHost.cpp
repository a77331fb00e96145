#include "core/CorePresentationHost.h"

#include "core/Core.h"
#include "slides/Preview.h"
#include "slides/SupplementalFileManager.h"
#include "core/CoreSharedAnswers.h"
#include "core/CoreNarrationHost.h"
#include "datalibraries/PresentationLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "inworld/HUD.h"
#include "inworld/Podium.h"
#include "learningmodules/LearningModuleState.h"
#include "narration/player/NarrationPlayer.h"
#include "slides/Preview.h"
#include "virtualdisplay/VirtualDisplay.h"

std::vector<std::string> CorePresentationHost::GetPresentationFileNames() const
{
    std::vector<std::string> names;
    if (const PresentationLibrary* library = m_core.GetPresentationLibrary())
        for (const PresentationLibrary::PresentationEntry& entry : library->GetEntries())
            names.push_back(entry.fileName);
    return names;
}

std::string CorePresentationHost::GetPresentationKey() const
{
    const PresentationLibrary* library = m_core.GetPresentationLibrary();
    return library ? library->GetEncryptionKey() : std::string();
}

bool CorePresentationHost::PlayNarration(const std::string& name, TQ::FileHandle stream)
{
    NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player && player->PlayPresentation(name, stream);
}

int CorePresentationHost::GetNarrationState() const
{
    return CoreSharedAnswers(m_core).GetNarrationState();
}

void CorePresentationHost::StopNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopPlaying();
}

void CorePresentationHost::RunLearningModule(const LearningModule& module)
{
    if (LearningModuleState* runner = m_core.GetLearningModuleState())
        runner->RunLearningModule(module);
}

bool CorePresentationHost::IsLearningModuleRunning() const
{
    const LearningModuleState* runner = m_core.GetLearningModuleState();
    return runner && runner->IsRunning();
}

void CorePresentationHost::StopLearningModule()
{
    if (LearningModuleState* runner = m_core.GetLearningModuleState())
        runner->Stop();
}

LearningModule CorePresentationHost::GetCurrentLearningModule() const
{
    const LearningModuleState* runner = m_core.GetLearningModuleState();
    return runner ? runner->GetCurrentLearningModule() : LearningModule();
}

std::string CorePresentationHost::GetLibraryProjectName(const std::string& hash) const
{
    const VolumeLibrary* library = m_core.GetVolumeLibrary();
    return library ? library->GetProjectByHash(hash).name : std::string();
}

std::string CorePresentationHost::GetCurrentProjectName() const
{
    return m_narration.GetCurrentProjectName();
}

std::string CorePresentationHost::GetAttachedProjectName() const
{
    return m_narration.GetAttachedProjectName();
}

void CorePresentationHost::ShowWarning(const std::string& text, int milliseconds)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowWarning(text, milliseconds);
}

int CorePresentationHost::GetBuildNumber() const
{
    return m_core.GetBuildNumber();
}

void CorePresentationHost::StopKeyFrameSequence()
{
    m_narration.StopKeyFrameSequence();
}

bool CorePresentationHost::IsKeyFrameCapturing() const
{
    return m_narration.IsKeyFrameCapturing();
}

void CorePresentationHost::EndVideoCapture()
{
    m_narration.EndVideoCapture();
}

void CorePresentationHost::StartVideoCapture(const std::string& base, int width, int height)
{
    m_narration.StartVideoCapture(base, width, height);
}

void CorePresentationHost::ResetVirtualDisplayPosition()
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->ResetPosition(true);
}

void CorePresentationHost::SetPodiumPresentationMode()
{
    if (Podium* podium = m_core.GetPodium())
        podium->SetMode(Podium::kViewerMode);
}

void CorePresentationHost::MarkPreviewDirty()
{
    if (Preview* preview = m_core.GetPreview())
        preview->SetIsDirty(true);
}

bool CorePresentationHost::IsLoggedIn() const
{
    return m_narration.IsLoggedIn();
}

bool CorePresentationHost::GetAutoBindSteamVR() const
{
    return m_narration.GetAutoBindSteamVR();
}

std::string CorePresentationHost::GetAdminID() const
{
    return m_narration.GetAdminID();
}

std::string CorePresentationHost::GetUserID() const
{
    return m_narration.GetUserID();
}

void CorePresentationHost::AddUploadTask(const std::string& localFile, const std::string& key)
{
    m_narration.AddUploadTask(localFile, key);
}

void CorePresentationHost::SetDisplayImage(const std::string& path)
{
    if (SupplementalFileManager* slides = m_core.GetSupplementalFileManager())
        slides->SetDisplayImage(path);
}

void CorePresentationHost::SetSlideIndex(int index)
{
    if (SupplementalFileManager* slides = m_core.GetSupplementalFileManager())
        slides->SetSlideIndex(index);
}
