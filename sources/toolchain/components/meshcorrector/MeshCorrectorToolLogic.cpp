#include "toolchain/components/meshcorrector/MeshCorrectorToolLogic.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "menustates/MenuStateMachine.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>

namespace
{
constexpr float kCorrectorPulse = 1.0f;
constexpr float kCorrectorRayReach = 100.0f;
constexpr float kCorrectorRayWidth = 0.002f;
constexpr float kDiscThickness = 0.001f;
const glm::ivec4 kDiscColour(50, 0, 0, 255);
const glm::ivec3 kBrushColour(10, 120, 10);

glm::ivec3 RayColour(int mode)
{
    switch (mode)
    {
    case MeshCorrectorToolLogic::SplitPick:
        return {120, 10, 10};
    case MeshCorrectorToolLogic::MergeFirst:
    case MeshCorrectorToolLogic::MergeSecond:
        return {10, 10, 120};
    case MeshCorrectorToolLogic::DeletePick:
        return {120, 120, 10};
    default:
        return {10, 120, 10};
    }
}

bool IsPointingMode(int mode)
{
    return mode == MeshCorrectorToolLogic::SplitPick || mode == MeshCorrectorToolLogic::MergeFirst ||
           mode == MeshCorrectorToolLogic::MergeSecond || mode == MeshCorrectorToolLogic::DeletePick ||
           mode == MeshCorrectorToolLogic::BrushPick;
}
} // namespace

MeshCorrectorToolLogic::MeshCorrectorToolLogic(Tool* tool) : ToolComponent(tool)
{
    m_mode = SplitPick;
    SetSplitMode();
    m_newMeshCounter = 0;
    m_splitPlanes.clear();
    m_pickedMeshes.clear();
}

MeshCorrectorToolLogic::~MeshCorrectorToolLogic() = default;

VoxelProject* MeshCorrectorToolLogic::CurrentProject() const
{
    const Core* core = GetTool() ? GetTool()->GetCore() : nullptr;
    return core ? core->GetCurrentProject() : nullptr;
}

std::shared_ptr<MeshManager> MeshCorrectorToolLogic::Store() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetMeshManager() : nullptr;
}

std::shared_ptr<MeshSet> MeshCorrectorToolLogic::Set() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetMeshSetPtr() : nullptr;
}

void MeshCorrectorToolLogic::Pulse() const
{
    if (const TQ::VR::IControllerPtr& controller = GetTool()->GetController())
        controller->SetVibration(kCorrectorPulse, 0);
}

void MeshCorrectorToolLogic::Init(const pugi::xml_node& /*element*/)
{
    TextureManager& textures = TextureManager::GetInstance();
    m_splitIcon = textures.GetTexture("splitMesh.pvr", true);
    m_mergeIcon = textures.GetTexture("mergeMesh.pvr", true);
    m_deleteIcon = textures.GetTexture("erase.pvr", true);
    m_brushIcon = textures.GetTexture("eraseVertices.pvr", true);
    m_resetIcon = textures.GetTexture("Transformation_ResetMesh.pvr", true);
    m_saveIcon = textures.GetTexture("checkMark.pvr", true);
    ApplyLayout("Init");
}

void MeshCorrectorToolLogic::ApplyLayout(const char* name)
{
    RadialMenuComponent* radial = GetTool() ? GetTool()->GetRadialMenu() : nullptr;
    m_layoutName = name;
    if (!radial)
        return;
    struct Cell
    {
        const char* text;
        TQ::TexturePtr icon;
        void (MeshCorrectorToolLogic::*action)();
    };
    const Cell reset{"Reset", m_resetIcon, &MeshCorrectorToolLogic::ResetOperation};
    const Cell brushMode{"Brush Mode", m_brushIcon, &MeshCorrectorToolLogic::SetBrushMode};
    const Cell eraseMode{"Erase Mode", m_brushIcon, &MeshCorrectorToolLogic::SetBrushMode};
    const Cell deleteMode{"Delete Mode", m_deleteIcon, &MeshCorrectorToolLogic::SetDeleteMode};
    const Cell mergeMode{"Merge Mode", m_mergeIcon, &MeshCorrectorToolLogic::SetMergeMode};
    const Cell splitMode{"Split Mode", m_splitIcon, &MeshCorrectorToolLogic::SetSplitMode};
    const Cell save{"Save Changes", m_saveIcon, &MeshCorrectorToolLogic::SaveChanges};
    const Cell none{nullptr, nullptr, nullptr};
    // Up, down, left, right; an empty cell leaves that direction as it was.
    const std::string layout = name;
    Cell cells[4] = {none, none, none, none};
    if (layout == "Init")
        cells[1] = eraseMode, cells[2] = deleteMode, cells[3] = mergeMode;
    else if (layout == "Split")
        cells[0] = reset, cells[1] = brushMode, cells[2] = deleteMode, cells[3] = mergeMode;
    else if (layout == "Merge")
        cells[0] = reset, cells[1] = brushMode, cells[2] = splitMode, cells[3] = deleteMode;
    else if (layout == "Delete")
        cells[1] = brushMode, cells[2] = mergeMode, cells[3] = splitMode;
    else if (layout == "Brush")
        cells[0] = reset, cells[1] = save, cells[2] = mergeMode, cells[3] = splitMode;
    const int directions[4] = {RadialDirection::kUp, RadialDirection::kDown, RadialDirection::kLeft,
                               RadialDirection::kRight};
    for (int i = 0; i < 4; ++i)
    {
        if (!cells[i].text)
            continue;
        radial->SetButtonText(directions[i], cells[i].text);
        radial->SetButtonIcon(directions[i], cells[i].icon);
        auto action = cells[i].action;
        radial->SetButtonCallback(directions[i], BaseRadialMenuComponent::OnRelease,
                                  [this, action] { (this->*action)(); });
    }
}

bool MeshCorrectorToolLogic::LeaveFamily(Mode target, bool stopWhileBusy)
{
    const int mode = m_mode.load();
    if (mode == Busy)
        return !stopWhileBusy;
    if (mode == target || (target == SplitPick && (mode == SplitPlace || mode == SplitDone)) ||
        (target == MergeFirst && (mode == MergeSecond || mode == MergeDone)) ||
        (target == DeletePick && mode == DeleteConfirm) || (target == BrushPick && mode == Brushing))
        return true;
    if (mode == SplitDone || mode == MergeDone)
    {
        const std::shared_ptr<MeshManager> store = Store();
        if (store && store->HasRunningTasks())
            return false;
        m_mode = target;
        if (const std::shared_ptr<MeshSet> set = Set())
            set->DiscardNewMeshes();
        ClearPickedMeshes();
        return true;
    }
    if (mode == SplitPlace || mode == MergeSecond || mode == DeleteConfirm || mode == Brushing)
        ClearPickedMeshes();
    m_mode = target;
    return true;
}

void MeshCorrectorToolLogic::SetSplitMode()
{
    if (!CurrentProject() || !LeaveFamily(SplitPick, true))
        return;
    ApplyLayout("Split");
}

void MeshCorrectorToolLogic::SetMergeMode()
{
    if (!CurrentProject() || !LeaveFamily(MergeFirst, true))
        return;
    ApplyLayout("Merge");
}

void MeshCorrectorToolLogic::SetDeleteMode()
{
    if (!CurrentProject() || !LeaveFamily(DeletePick, false))
        return;
    ApplyLayout("Delete");
}

void MeshCorrectorToolLogic::SetBrushMode()
{
    if (!CurrentProject() || !LeaveFamily(BrushPick, false))
        return;
    ApplyLayout("Brush");
}

void MeshCorrectorToolLogic::ClearPickedMeshes()
{
    const int mode = m_mode.load();
    const std::shared_ptr<MeshSet> set = Set();
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_pickedMeshes)
    {
        mesh->SetSelected(false);
        mesh->SetVisible(true);
        if ((mode == BrushPick || mode == Brushing) && set)
            set->ResetPaint(mesh);
    }
    m_pickedMeshes.clear();
}

bool MeshCorrectorToolLogic::IsRestricted() const
{
    const std::shared_ptr<MeshSet> set = Set();
    if (!set)
        return false;
    const std::shared_ptr<MeshManager> store = Store();
    return set->GetMeshNameList().empty() && set->GetMeshes().empty() && !(store && store->HasRunningTasks());
}

bool MeshCorrectorToolLogic::ButtonPressed(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                           TQ::VR::IController::Button button)
{
    if (!CurrentProject() || m_mode.load() != Brushing)
        return false;
    if (button == TQ::VR::IController::Grip)
    {
        m_brushErases = false;
        return true;
    }
    if (button == TQ::VR::IController::Trigger)
    {
        m_brushActive = true;
        return true;
    }
    return false;
}

bool MeshCorrectorToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                            TQ::VR::IController::Button button)
{
    if (!CurrentProject())
        return false;
    if (controller)
        controller->SetVibration(kCorrectorPulse, 0);
    const std::shared_ptr<MeshManager> store = Store();
    const bool idle = !store || !store->HasRunningTasks();
    const std::shared_ptr<SurfaceMesh> hovered = store ? store->GetHoveredMesh(GetTool()->GetHandFlag()) : nullptr;
    const int mode = m_mode.load();
    if (button == TQ::VR::IController::Trigger)
    {
        switch (mode)
        {
        case SplitPick:
            if (hovered)
            {
                m_pickedMeshes.push_back(hovered);
                m_mode = SplitPlace;
            }
            break;
        case SplitPlace:
            if (idle)
                StartSplit();
            break;
        case MergeFirst:
            if (hovered)
            {
                m_pickedMeshes.push_back(hovered);
                m_mode = MergeSecond;
            }
            break;
        case MergeSecond:
            if (idle && hovered && !m_pickedMeshes.empty() && hovered->GetName() != m_pickedMeshes.front()->GetName())
            {
                m_pickedMeshes.push_back(hovered);
                StartMerge();
            }
            break;
        case DeletePick:
            if (hovered)
            {
                m_pickedMeshes.push_back(hovered);
                m_mode = DeleteConfirm;
                ShowAcceptPrompt();
            }
            break;
        case BrushPick:
            if (hovered)
            {
                m_mode = Brushing;
                m_pickedMeshes.push_back(hovered);
            }
            break;
        case Brushing:
            m_brushActive = false;
            break;
        default:
            break;
        }
        return true;
    }
    if (button == TQ::VR::IController::Grip && mode == Brushing)
    {
        m_brushErases = true;
        ButtonReleased(controller, other, TQ::VR::IController::Trigger);
        return true;
    }
    return false;
}

void MeshCorrectorToolLogic::Update(float /*seconds*/)
{
    VoxelProject* project = CurrentProject();
    if (!project)
    {
        if (m_mode.load() == Busy)
        {
            // The job's completion puts the tool back; without its store it never runs.
            if (m_jobStore.expired())
                ReturnToStart();
            return;
        }
        if (m_positiveHalf && m_negativeHalf)
        {
            m_positiveHalf.reset();
            m_negativeHalf.reset();
        }
        return;
    }
    if (m_mode.load() == Busy && m_jobStore.expired())
        ReturnToStart();
    RetireWhenStored();

    const int mode = m_mode.load();
    if (IsPointingMode(mode))
        UpdatePointer();
    if (mode == Brushing)
    {
        const Core* core = GetTool()->GetCore();
        const MenuStateMachine* menus = core->GetMenuStateMachine();
        VirtualDisplay* display = core->GetVirtualDisplay();
        const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
        if (menus && menus->AreMenusOpen() && display && controller && display->IsPointingController(controller) &&
            display->GetIntersection(controller, true).distance > 0.0f)
        {
            m_brushErases = true;
            m_brushActive = false;
        }
    }
    if (mode == MergeDone && m_pickedMeshes.size() > 1)
        m_pickedMeshes[1]->SetSelected(true);
    if ((mode == SplitPlace || mode == SplitDone || mode == MergeSecond || mode == MergeDone ||
         mode == DeleteConfirm || mode == Brushing) &&
        !m_pickedMeshes.empty())
        m_pickedMeshes.front()->SetSelected(true);
    if (mode == SplitPlace || mode == Brushing)
        DrawEditGizmo();
    if (DefaultToolScene* scene = GetScene())
    {
        const std::shared_ptr<MeshManager> store = Store();
        scene->SetVisible(store && store->HasRunningTasks());
    }
}

void MeshCorrectorToolLogic::UpdatePointer()
{
    const Core* core = GetTool()->GetCore();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const std::shared_ptr<MeshSet> set = Set();
    const std::shared_ptr<MeshManager> store = Store();
    if (!controller || !set || !store)
        return;
    const MenuStateMachine* menus = core->GetMenuStateMachine();
    VirtualDisplay* display = core->GetVirtualDisplay();
    if (display && display->IsPointingController(controller) &&
        display->GetIntersection(controller, menus && menus->AreMenusOpen()).distance >= 0.0f)
        return;
    const TQ::VRWorldTransform* world = core->GetVRWorldTransform();
    glm::vec3 origin = controller->GetTipPosition();
    glm::mat4 orientation = controller->GetTransform();
    if (world)
    {
        origin = world->TransformPoint(origin);
        orientation = world->TransformMatrix(orientation);
    }
    const auto [distance, mesh] = set->PickMeshAt(origin, -glm::vec3(orientation[2]));
    if (GetLinePointer())
        DrawControllerRay(controller, std::min(distance, kCorrectorRayReach), kCorrectorRayWidth, RayColour(m_mode.load()), false);
    store->SetHoveredMesh(mesh, GetTool()->GetHandFlag());
}

void MeshCorrectorToolLogic::DrawEditGizmo()
{
    const Core* core = GetTool()->GetCore();
    VoxelProject* project = CurrentProject();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!project || !renderer || !controller)
        return;
    const ITransformation* transformation = project->GetTransformation();
    glm::vec3 centre = GetControllerTipInProject(controller);
    if (transformation)
        centre = glm::vec3(transformation->GetCorrectedTransform() * glm::vec4(centre, 1.0f));
    const MeshCorrectorToolScene* scene = dynamic_cast<const MeshCorrectorToolScene*>(GetScene());
    const float radius = scene ? scene->GetBrushRadius() : MeshCorrectorToolScene::kFirstBrushRadius;
    const int mode = m_mode.load();
    if (mode == SplitPlace)
    {
        const TQ::VRWorldTransform* world = core->GetVRWorldTransform();
        glm::mat4 orientation = controller->GetOrientation();
        if (world)
            orientation = world->TransformMatrix(orientation);
        const glm::vec3 normal(orientation * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
        renderer->AddVertex(centre, radius, kDiscColour);
        renderer->AddVertex(centre + kDiscThickness * normal, kDiscThickness, kDiscColour);
        renderer->CommitCylinders();
        return;
    }
    if (mode != Brushing || m_pickedMeshes.empty())
        return;
    if (m_brushActive)
    {
        m_pickedMeshes.front()->RequestPaint();
        if (const std::shared_ptr<MeshSet> set = Set())
            set->SetPaintStroke(glm::vec4(centre, m_brushErases ? radius : -radius));
    }
    renderer->AddOpaqueVertex(centre, radius, m_brushErases ? kBrushColour : kBrushColour / 3);
    renderer->CommitSpheres();
}

std::string MeshCorrectorToolLogic::DerivedName(const std::string& name, const std::string& suffix,
                                                const std::vector<std::string>& taken)
{
    const boost::filesystem::path path(name);
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    std::string candidate = stem + suffix + extension;
    for (int n = 2; std::find(taken.begin(), taken.end(), candidate) != taken.end(); ++n)
        candidate = stem + suffix + "_" + std::to_string(n) + extension;
    return candidate;
}
