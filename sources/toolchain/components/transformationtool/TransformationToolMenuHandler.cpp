#include "toolchain/components/transformationtool/TransformationToolMenuHandler.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "inworld/HUD.h"
#include "menustates/MenuStateMachine.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/ToolMenuArgument.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "tqframework/camera/FiniteMatrix.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIRadioButton.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

bool TransformationToolMenuHandler::s_pendingModeReset[2] = {false, false};
bool TransformationToolMenuHandler::s_pendingRadioReset[2] = {false, false};
bool TransformationToolMenuHandler::s_pendingLockRefresh[2] = {false, false};

namespace
{
// A 2 ms pulse: the confirmation had nothing to apply.
constexpr float kRefusalPulse = 2.0f;
// The wrist menu's selection that binds the attached project to the current one.
constexpr const char* kBindBoth = "2";
// The channel of the wrist menu and of the voice menu receiver.
constexpr uint64_t kWristChannel = 32;
// How long the HUD says that surfaces could not be baked.
constexpr int kUnsavedWarningMs = 4000;
} // namespace

TransformationToolMenuHandler::TransformationToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    for (int hand = 0; hand < 2; ++hand)
    {
        s_pendingModeReset[hand] = false;
        s_pendingRadioReset[hand] = false;
    }
}

TransformationTool* TransformationToolMenuHandler::Logic() const
{
    return GetTool()->GetComponent<TransformationTool>();
}

int TransformationToolMenuHandler::Hand() const
{
    return GetTool()->GetHandFlag() ? 1 : 0;
}

void TransformationToolMenuHandler::Pulse() const
{
    if (const TQ::VR::IControllerPtr& controller = GetTool()->GetController())
        controller->SetVibration(kRefusalPulse, 0);
}

GUIElement* TransformationToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    const Core* core = GetTool()->GetCore();
    std::vector<std::string> items = {"None"};
    if (core && core->GetCurrentProject())
    {
        items.push_back("Surfaces");
        if (core->GetAttachedProject())
            items.push_back("Projects");
    }
    const TransformationTool* logic = Logic();
    const int mode = logic ? logic->GetPointSetMode() : 0;
    if (auto* radio = dynamic_cast<GUIRadioButton*>(m_menuRoot->FindChild(kModeRadio)))
        radio->SetItems(2, 2, mode < int(items.size()) ? mode : 0, items, glm::vec4(-1.0f));
    SetElementChecked(m_menuRoot->FindChild(kLockCheckBox), TransformationTool::GetProjectLock());
    return m_menuRoot;
}

bool TransformationToolMenuHandler::IsOtherHandTransformTool() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (!toolchain)
        return false;
    // Hand 1 holds the secondary tool, hand 0 the primary one.
    const std::string& other = Hand() == 1 ? toolchain->GetPrimaryToolName() : toolchain->GetSecondaryToolName();
    return other == GetTool()->GetName();
}

void TransformationToolMenuHandler::EnablePointSet(const std::string& argument)
{
    int mode = 0;
    TransformationTool* logic = Logic();
    if (!logic || !ParseDecimalInt(argument, mode) || mode < TransformationTool::NoPointSet ||
        mode > TransformationTool::Projects)
        return;
    logic->SetPointSetMode(mode);
    TransformationTool::ClearPointSet();
    if (mode == TransformationTool::NoPointSet)
        return;
    // One hand places points at a time.
    const int other = 1 - Hand();
    s_pendingModeReset[other] = true;
    s_pendingRadioReset[other] = IsOtherHandTransformTool();
}

void TransformationToolMenuHandler::AskToClear()
{
    Core* core = GetTool()->GetCore();
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    if (!menus)
        return;
    menus->ShowPrompt("This will undo the placement of registration points.", "Clear point set?", "Cancel", "Clear",
                      "", {}, [] { TransformationTool::ClearPointSet(); }, {}, nullptr);
}

void TransformationToolMenuHandler::AskToReset()
{
    Core* core = GetTool()->GetCore();
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    const TransformationTool* logic = Logic();
    if (!menus || !logic)
        return;
    const int mode = logic->GetPointSetMode();
    menus->ShowPrompt("This will reset to the default mesh transformation.", "Reset mesh transformation?", "Cancel",
                      "Reset", "", {}, [this, mode] { ResetTransformationForMode(mode); }, {}, nullptr);
}

void TransformationToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    TransformationTool* logic = Logic();
    if (!logic)
        return;
    if (event.action == "enable_point_set")
        EnablePointSet(event.argument);
    else if (event.action == "clear_point_set")
        AskToClear();
    else if (event.action == "confirm_point_set")
        ConfirmPointSet();
    else if (event.action == "reset_transformation")
        AskToReset();
    else if (event.action == "wrist_selection_action")
        logic->OnWristSelection(event.argument);
    else if (event.action == "projectLock")
    {
        TransformationTool::SetProjectLock(event.checked);
        s_pendingLockRefresh[1 - Hand()] = true;
    }
    else if (event.action == "save_surface_alignment")
        SaveSurfaceAlignment();
}

void TransformationToolMenuHandler::Update(float)
{
    const Core* core = GetTool()->GetCore();
    if (!core || !core->GetCurrentProject())
        return;
    const int hand = Hand();
    if (s_pendingModeReset[hand])
    {
        if (TransformationTool* logic = Logic())
            logic->SetPointSetMode(TransformationTool::NoPointSet);
        s_pendingModeReset[hand] = false;
    }
    if (s_pendingRadioReset[hand])
    {
        if (auto* radio = dynamic_cast<GUIRadioButton*>(m_menuRoot ? m_menuRoot->FindChild(kModeRadio) : nullptr))
            radio->SetSelectedIndex(0);
        s_pendingRadioReset[hand] = false;
    }
    if (s_pendingLockRefresh[hand])
    {
        SetElementChecked(m_menuRoot ? m_menuRoot->FindChild(kLockCheckBox) : nullptr,
                          TransformationTool::GetProjectLock());
        s_pendingLockRefresh[hand] = false;
    }
}

void TransformationToolMenuHandler::OnToolReset()
{
    for (int hand = 0; hand < 2; ++hand)
    {
        s_pendingModeReset[hand] = false;
        s_pendingRadioReset[hand] = false;
    }
    if (TransformationTool* logic = Logic())
        logic->ResetToolState();
}

void TransformationToolMenuHandler::ResetPointSetRadio(bool select)
{
    if (select)
        if (auto* radio = dynamic_cast<GUIRadioButton*>(m_menuRoot ? m_menuRoot->FindChild(kModeRadio) : nullptr))
            radio->SetSelectedIndex(0);
    for (int hand = 0; hand < 2; ++hand)
    {
        s_pendingModeReset[hand] = false;
        s_pendingRadioReset[hand] = false;
    }
}

void TransformationToolMenuHandler::ConfirmPointSet()
{
    Core* core = GetTool()->GetCore();
    VoxelProject* current = core ? core->GetCurrentProject() : nullptr;
    TransformationTool* logic = Logic();
    if (!current || !logic)
        return;
    const int mode = logic->GetPointSetMode();
    if (mode == TransformationTool::NoPointSet || !TransformationTool::HasEnoughPoints() ||
        !TransformationTool::HasPointSpread())
    {
        Pulse();
        return;
    }
    if (mode == TransformationTool::Surfaces)
    {
        const std::shared_ptr<MeshSet> set = current->GetMeshSet();
        const std::optional<glm::mat4> fit = set ? logic->ComputeRegistration(set->GetTransform(), true) : std::nullopt;
        if (!fit)
        {
            Pulse();
            return;
        }
        set->SetTransform(*fit);
        set->SetTransformDirty(true);
    }
    else
    {
        VoxelProject* attached = core->GetAttachedProject();
        ITransformation* placement = attached ? attached->GetTransformation() : nullptr;
        if (!placement)
        {
            Pulse();
            return;
        }
        // The wrist menu binds the attached project to the current one first.
        if (TQ::EventManager* events = core->GetEventManager())
        {
            VoiceCmd::VoiceCommandEvent selection;
            selection.command = "ToggleSelection";
            selection.argument = kBindBoth;
            events->SendEvent(selection, kWristChannel);
        }
        const std::optional<glm::mat4> fit = logic->ComputeRegistration(glm::mat4(1.0f), false);
        const glm::mat4 moved = fit ? *fit * placement->GetTransform() : glm::mat4(1.0f);
        if (!fit || !TQ::IsFiniteMatrix(moved))
        {
            Pulse();
            return;
        }
        placement->SetTransform(moved);
        attached->SetIsTransformationDirty(true);
    }
    logic->SetPointSetMode(TransformationTool::NoPointSet);
    ResetPointSetRadio(true);
}

void TransformationToolMenuHandler::SaveSurfaceAlignment()
{
    Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSet() : nullptr;
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!set || !store)
        return;
    ProjectIO::DBAccessor database = store->GetDatabase();
    const glm::mat4 base = set->GetBaseTransform();
    const glm::mat4 toBase = glm::inverse(base);
    const glm::mat4 setTransform = set->GetTransform();
    int unsaved = 0;
    for (const std::shared_ptr<SurfaceMesh>& surface : set->GetMeshes())
    {
        if (!surface)
            continue;
        const glm::mat4 own = surface->GetTransform();
        // What the surface's own transform must become so that clearing the set's
        // transform leaves it where it is shown: the identity once the alignment is in
        // its stored vertices, the whole placement when it could not be stored.
        glm::mat4 kept(1.0f);
        const glm::mat4 bake = toBase * setTransform * own * base;
        if (bake != glm::mat4(1.0f) && !BakeSurface(*surface, database, store->GetMeshColor(surface) * 255.0f, bake))
        {
            ++unsaved;
            kept = setTransform * own;
            if (!TQ::IsFiniteMatrix(kept))
                kept = own;
        }
        surface->SetTransform(kept);
        if (kept != own)
        {
            set->SaveMeshTransform(kept, surface->GetName());
            set->SendMeshTransform(surface);
        }
    }
    set->SetTransform(glm::mat4(1.0f));
    set->SetTransformDirty(true);
    if (unsaved == 0)
        return;
    char text[96];
    std::snprintf(text, sizeof(text), unsaved == 1 ? "%d surface could not be aligned and stored."
                                                   : "%d surfaces could not be aligned and stored.",
                  unsaved);
    if (HUD* hud = core->GetHUD())
        hud->ShowWarning(text, kUnsavedWarningMs);
}

bool TransformationToolMenuHandler::BakeSurface(SurfaceMesh& surface, ProjectIO::DBAccessor& database,
                                                const glm::vec3& colour, const glm::mat4& bake)
{
    if (!TQ::IsFiniteMatrix(bake))
    {
        LogMessage(LogError, "The alignment of the surface %s is not finite; it is not saved.",
                   surface.GetName().c_str());
        return false;
    }
    // A surface whose upload is pending holds its newest geometry in memory only: that
    // copy is baked, and kept as it was should the store fail.
    const bool keepsCopy = surface.IsPendingUpload();
    std::vector<float> unbaked;
    if (keepsCopy)
        unbaked = surface.GetVertices();
    else
        surface.ReadBackGeometry(false);
    if (!surface.SaveTransformedToProject(database, colour, bake))
    {
        LogMessage(LogError, "The aligned surface %s could not be stored; it keeps its alignment as a placement.",
                   surface.GetName().c_str());
        // The store may have moved the memory copy already; the GPU buffers still hold
        // the vertices as they were.
        if (keepsCopy)
            surface.SetVertices(std::move(unbaked), surface.GetFloatsPerVertex());
        else
            surface.FreeCpuData();
        return false;
    }
    surface.BuildCollider(false);
    surface.Upload(!keepsCopy);
    return true;
}

void TransformationToolMenuHandler::ResetTransformationForMode(int mode)
{
    Core* core = GetTool()->GetCore();
    VoxelProject* current = core ? BaseProject::ToVoxelProject(core->GetProject()) : nullptr;
    if (!current)
        return;
    VoxelProject* attached = core->GetAttachedProject();
    for (VoxelProject* project : {current, attached})
    {
        if (!project)
            continue;
        if (mode == TransformationTool::Surfaces)
        {
            if (const std::shared_ptr<MeshSet> set = project->GetMeshSet())
            {
                set->SetTransform(glm::mat4(1.0f));
                set->SetTransformDirty(true);
            }
        }
        else if (mode == TransformationTool::Projects)
        {
            project->ResetPositionInRoom();
            project->SetIsTransformationDirty(true);
        }
    }
    if (TransformationTool* logic = Logic())
        logic->SetPointSetMode(TransformationTool::NoPointSet);
    ResetPointSetRadio(true);
}
