#include "core/CoreMainMenuHost.h"

#include "core/Core.h"
#include "core/CoreHosts.h"
#include "datalibraries/CardManager.h"

// The projects and the session go through the same host as a card restore, so
// both open projects one way.

VolumeLibrary* CoreMainMenuHost::GetVolumeLibrary()
{
    return m_core.GetVolumeLibrary();
}

void CoreMainMenuHost::SetIsRestoringSharedCard(bool restoring)
{
    if (CardManager* cards = m_core.GetCardManager())
        cards->SetIsRestoringSharedCard(restoring);
}

void CoreMainMenuHost::UpdateOpenedProject(const std::string& name)
{
    if (CoreHosts* hosts = m_core.GetHosts())
        hosts->UpdateOpenedProject(name);
}

void CoreMainMenuHost::UpdateAttachedProject(const std::string& name)
{
    if (CoreHosts* hosts = m_core.GetHosts())
        hosts->UpdateAttachedProject(name);
}

IRestoredProject* CoreMainMenuHost::GetCurrentProject()
{
    CoreHosts* hosts = m_core.GetHosts();
    return hosts ? hosts->GetCurrentProject() : nullptr;
}

IRestoredProject* CoreMainMenuHost::CreateAttachedProject()
{
    CoreHosts* hosts = m_core.GetHosts();
    return hosts ? hosts->CreateAttachedProject() : nullptr;
}

void CoreMainMenuHost::HideMenuView()
{
    if (CoreHosts* hosts = m_core.GetHosts())
        hosts->HideMenuView();
}
