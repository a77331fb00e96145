// The handlers of the render options, colour tables and transfer function, mask
// display, tablet, the choice between the first and the attached project, saving the
// visualisation settings and closing the project.

#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/WorldStateKeyFrame.h"
#include "menustates/densevoxelactionmenustate/ElementHelpers.h"
#include "menustates/densevoxelactionmenustate/TabletPlacement.h"
#include "menustates/transferfunction/TransferFunctionMenuState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <memory>

namespace
{
// The presentation manager while it plays.
constexpr int kPresentationPlaying = 1;
// The multiplayer client in a session: connected or recording.
constexpr int kClientConnected = 2;
constexpr int kClientRecording = 3;
constexpr int kVolumeRender = 0;
constexpr int kSurfaceRender = 1;
// The bit of the mask flags word that is always set, and the weights of the switches.
constexpr int32_t kMaskFlagsBase = 4;
constexpr int32_t kMaskedVoxelsFlag = 8;
constexpr int32_t kUnmaskedVoxelsFlag = 16;
constexpr int32_t kMaskLayerFlag = 32;
constexpr float kSavedMessageSeconds = 1.0f;
constexpr float kFailureMessageSeconds = 3.0f;

void CheckPaletteItems(GUIElement* list, const std::string& chosen)
{
    if (!list)
        return;
    list->ForEachChild([&chosen](GUIElement* item) {
        const auto* widget = dynamic_cast<GUIWidget*>(item);
        VolumeActionElements::ShowPaletteChecked(item, widget && !chosen.empty() && widget->GetArgument() == chosen);
    });
}
} // namespace

void DenseVoxelActionMenuState::OnRenderOption(const GUIAction& event)
{
    // A playing narration keeps its render mode.
    if (GetHost().GetNarrationPlayerState() == IMenuHost::kNarrationPlaying)
        return;
    MarkUnsaved();
    RenderSchemes* schemes = m_project->GetRenderSchemes();
    if (!schemes || !CurrentRender())
        return;
    const std::string& option = event.argument;
    const bool on = event.checked;
    const bool region = CurrentRender()->IsOptionEnabled("ROI");
    const bool cutPlane = CurrentRender()->IsOptionEnabled("CUT_PLANE");
    if (option == "SURFACE")
        schemes->ActivateRender(on ? kSurfaceRender : kVolumeRender, false);
    else if (option == "AVERAGE")
    {
        // The average mode is the volume render with neither of these options.
        schemes->ActivateRender(kVolumeRender, false);
        if (RenderSchemes::Render* volume = CurrentRender())
        {
            volume->EnableOption("EMISSION", false, true);
            volume->EnableOption("MAXPROJECTION", false, true);
        }
    }
    else if (option == "COLORMAP" || option == "ZMAP")
        CurrentRender()->EnableOption(option, on, true);
    else
    {
        schemes->ActivateRender(kVolumeRender, false);
        if (RenderSchemes::Render* volume = CurrentRender())
            volume->EnableOption(option, on, true);
    }
    RenderSchemes::Render* render = CurrentRender();
    if (!render)
        return;
    // The region and the cut plane keep the state they had, whatever was switched.
    render->EnableOption("ROI", region, false);
    render->EnableOption("CUT_PLANE", cutPlane, false);
    const bool attached = m_project->IsAttached();
    GetHost().UpdateShaderVariant(attached, render->GetActiveVariant());
    GetHost().UpdateShaderRenderID(attached, schemes->GetCurrentRenderID());
    m_rebuildPending = true;
    UpdateWorldStateKeyFrame(*this);
}

void DenseVoxelActionMenuState::OnPalette(const GUIAction& event)
{
    const std::string& name = event.argument;
    // The clicked item stays checked even when the click unchecked it.
    CheckPaletteItems(Find("LUTList"), name);
    if (!event.checked)
        return;
    VolumeActionElements::SetCheckedIfPresent(Find("TFCheckBox"), false);
    if (RenderSchemes* schemes = m_project->GetRenderSchemes())
        schemes->SetCurrentPalette(name);
    GetHost().UpdateColorPalette(m_project->IsAttached(), name);
    UpdateWorldStateKeyFrame(*this);
}

void DenseVoxelActionMenuState::OnTransferFunction()
{
    if (RenderSchemes* schemes = m_project->GetRenderSchemes())
        schemes->SetCurrentPalette(RenderSchemes::k_transferFunctionPaletteID);
    VolumeActionElements::SetCheckedIfPresent(Find("TFCheckBox"), true);
    CheckPaletteItems(Find("LUTList"), {});
    GetHost().UpdateColorPalette(m_project->IsAttached(), RenderSchemes::k_transferFunctionPaletteID);
    GetMachine().PushState<TransferFunctionMenuState>();
}

void DenseVoxelActionMenuState::OnMaskDisplay(IMenuVolumeProject::MaskSwitch which, bool on)
{
    if (!m_project->SetMaskDisplaySwitch(which, on))
        return;
    const std::optional<IMenuVolumeProject::MaskDisplay> masks = m_project->GetMaskDisplay();
    if (!masks)
        return;
    const int32_t flags = kMaskFlagsBase + (masks->maskedVoxels ? kMaskedVoxelsFlag : 0) +
                          (masks->unmaskedVoxels ? kUnmaskedVoxelsFlag : 0) + (masks->maskLayer ? kMaskLayerFlag : 0);
    GetHost().UpdateShowHideMasks(flags);
}

void DenseVoxelActionMenuState::OnShowTablet(bool on)
{
    IMenuHost& host = GetHost();
    host.SetTabletEnabled(on);
    if (on)
    {
        if (IMenuVolumeProject* current = Project())
        {
            current->CreateHistogram();
            current->CalculateColoc();
        }
        host.SetTabletTransform(PlaceTabletInFrontOf(host.GetCameraView()));
    }
    m_rebuildPending = true;
}

void DenseVoxelActionMenuState::OnProjectSettings(const GUIAction& event, bool attached)
{
    IMenuHost& host = GetHost();
    IMenuVolumeProject* first = host.GetMainMenuVolumeProject();
    IMenuVolumeProject* second = host.GetAttachedMenuVolumeProject();
    if (!host.HasAttachedProject() || !first || !second)
        return;
    IMenuVolumeProject* chosen = attached ? second : first;
    IMenuVolumeProject* other = attached ? first : second;
    if (!attached)
    {
        first->DilateMasks(false);
        second->DilateMasks(false);
    }
    second->SetIsBound(false);
    other->SetIsCurrent(false);
    other->SetMoveMeshOnly(false);
    chosen->SetIsCurrent(true);
    chosen->CreateHistogram();
    chosen->CalculateColoc();
    chosen->FadeBoundingBox();
    other->StopFadingBoundingBox();
    chosen->SetRegionMenusDirty();
    VolumeActionElements::SetColorVariable(Find("ThumbnailBackground"), attached ? "Line" : "Accent");
    VolumeActionElements::SetColorVariable(Find("SecondThumbnailBackground"), attached ? "Accent" : "Line");
    // This menu and the others that follow the choice bind the chosen project.
    GUIAction selection;
    selection.action = "wrist_selection_action";
    selection.argument = event.argument;
    Post(selection);
}

void DenseVoxelActionMenuState::OnSave()
{
    const std::weak_ptr<bool> alive = m_alive;
    // Busy prompt: nothing is shown and nothing is saved.
    GetMachine().ShowPrompt(
        "Press <b>Yes</b> to save the current visualization settings.", "Save visualization settings?", "No", "Yes",
        "", [] {},
        [this, alive] {
            // The answer may come after the menu was closed.
            if (!alive.expired())
                SaveVisualizationSettings();
        },
        nullptr, nullptr);
}

void DenseVoxelActionMenuState::SaveVisualizationSettings()
{
    if (!m_project->SaveSettings())
    {
        LogMessage(LogError, "The visualization settings of the project \"%s\" could not be saved",
                   m_project->GetProjectName().c_str());
        GetMachine().ShowMessage("The settings could not be saved", kFailureMessageSeconds);
        return;
    }
    VolumeActionElements::SetColorVariable(Find("Save icon"), "OffWhite");
    GetMachine().ShowMessage("Settings saved", kSavedMessageSeconds);
}

void DenseVoxelActionMenuState::OnClose()
{
    IMenuHost& host = GetHost();
    MenuStateMachine& machine = GetMachine();
    const int narration = host.GetNarrationPlayerState();
    if (narration == IMenuHost::kNarrationPlaying || narration == IMenuHost::kNarrationPaused)
        host.StopNarration();
    if (host.GetPresentationState() == kPresentationPlaying)
        host.StopPresentation();
    const int client = host.GetClientState();
    if (client == kClientConnected || client == kClientRecording)
    {
        host.ClearSharedProjectItems();
        // The cleared items travel through the session's shared state.
        if (client != kClientRecording)
            return;
    }
    m_project->SetPlayState(false, true);
    // The first pop removes this menu, the second the project view, which closes the projects.
    machine.PopState();
    machine.PopState();
}
