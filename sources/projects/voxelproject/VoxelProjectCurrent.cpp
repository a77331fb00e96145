#include "projects/voxelproject/VoxelProject.h"

#include "inputmanager/InputManager.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

// The desktop keys of a project and the switch between the current and the
// attached project.

namespace
{
constexpr int kKeyM = 28;
constexpr int kKeyF5 = 48;
// The listeners answer the key's release.
constexpr int kOnRelease = 2;
// The channel of the menus that follow the selected project.
constexpr uint64_t kSelectionChannel = 32;
} // namespace

void VoxelProject::BindDesktopKeys()
{
    InputManager* input = m_host ? m_host->GetInputManager() : nullptr;
    if (!input)
        return;
    input->AddListener(kKeyM, kOnRelease, [this] { OnFoveatedToggle(); }, this);
    input->AddListener(kKeyF5, kOnRelease, [this] { ToggleIsCurrent(); }, this);
}

void VoxelProject::UnbindDesktopKeys()
{
    if (InputManager* input = m_host ? m_host->GetInputManager() : nullptr)
        input->RemoveOwner(this);
}

void VoxelProject::ToggleIsCurrent()
{
    // In the headset the wrist menu chooses the project.
    if (m_host && m_host->ShouldUseVirtualDisplay())
        return;
    DilateMasks(false);
    if (!m_host || !m_host->IsAttachedProjectShown())
    {
        SetIsCurrent(true);
        FadeBoundingBox();
        return;
    }
    SetIsCurrent(!m_isCurrent);
    if (m_isCurrent)
    {
        CreateHistogram();
        CalculateColoc();
        FadeBoundingBox();
    }
    else
        StopFadingBoundingBox();
    if (TQ::EventManager* events = m_host->GetEventManager())
    {
        TQ::BasicEvents::GUIAction selection;
        selection.action = "wrist_selection_action";
        selection.argument = GetIsAttached() ? "1" : "0";
        events->SendEvent(selection, kSelectionChannel);
    }
}
