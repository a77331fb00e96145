#include "core/CoreMainMenuHost.h"

#include "core/Core.h"
#include "core/CoreCardRestoreHost.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/PresentationLibrary.h"
#include "inworld/ScreenSaver.h"
#include "presentations/player/PresentationManager.h"

// The projects and the session go through the same host as a card restore, so
// both open projects one way.

VolumeLibrary* CoreMainMenuHost::GetVolumeLibrary()
{
    return m_core.GetVolumeLibrary();
}

bool CoreMainMenuHost::IsExhibitMode() const
{
    const ScreenSaver* screenSaver = m_core.GetScreenSaver();
    return screenSaver && screenSaver->GetIsExhibitMode();
}

std::vector<MainMenuPresentation> CoreMainMenuHost::GetPresentations() const
{
    std::vector<MainMenuPresentation> presentations;
    if (const PresentationLibrary* library = m_core.GetPresentationLibrary())
        for (const PresentationLibrary::PresentationEntry& entry : library->GetEntries())
            presentations.push_back({entry.fileName, entry.thumbnailString});
    return presentations;
}

std::optional<TQ::ThumbnailImage> CoreMainMenuHost::GetPresentationThumbnail(const std::string& fileName) const
{
    const PresentationLibrary* library = m_core.GetPresentationLibrary();
    if (!library)
        return std::nullopt;
    for (const PresentationLibrary::PresentationEntry& entry : library->GetEntries())
        if (entry.fileName == fileName)
            return TQ::DecodeThumbnailText(entry.thumbnailString);
    return std::nullopt;
}

void CoreMainMenuHost::PlayPresentation(const std::string& name)
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->PlayPresentation(name, 0);
}

void CoreMainMenuHost::SetIsRestoringSharedCard(bool restoring)
{
    if (CardManager* cards = m_core.GetCardManager())
        cards->SetIsRestoringSharedCard(restoring);
}

void CoreMainMenuHost::UpdateOpenedProject(const std::string& name)
{
    if (CoreCardRestoreHost* restore = m_core.GetCardRestoreHost())
        restore->UpdateOpenedProject(name);
}

void CoreMainMenuHost::UpdateAttachedProject(const std::string& name)
{
    if (CoreCardRestoreHost* restore = m_core.GetCardRestoreHost())
        restore->UpdateAttachedProject(name);
}

IRestoredProject* CoreMainMenuHost::GetCurrentProject()
{
    CoreCardRestoreHost* restore = m_core.GetCardRestoreHost();
    return restore ? restore->GetCurrentProject() : nullptr;
}

IRestoredProject* CoreMainMenuHost::CreateAttachedProject()
{
    CoreCardRestoreHost* restore = m_core.GetCardRestoreHost();
    return restore ? restore->CreateAttachedProject() : nullptr;
}

void CoreMainMenuHost::HideMenuView()
{
    if (CoreCardRestoreHost* restore = m_core.GetCardRestoreHost())
        restore->HideMenuView();
}
