// The transformation tool's radial menu and its response to the wrist panel.
#include "toolchain/components/transformationtool/TransformationTool.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/pdbmanager/PDBManager.h"
#include "inworld/HUD.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/ToolMenuArgument.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <cstddef>
#include <cstring>

namespace
{
constexpr int kNoMeshesMessageMs = 1000;
constexpr const char* kSurfacesOnlyText = "Transform Surfaces Only";
constexpr const char* kAllObjectsText = "Transform All Objects";
constexpr const char* kSurfacesOnIconFile = "Transformation_SurfaceOnly_ON.pvr";
constexpr const char* kSurfacesOffIconFile = "Transformation_SurfaceOnly_OFF.pvr";

bool HasSurfaces(const BaseProject& project)
{
    const std::shared_ptr<MeshSet> set = project.GetMeshSet();
    return set && set->HasMeshes();
}

bool HasSurfacesOrStructures(const BaseProject& project)
{
    const std::shared_ptr<PDBManager> structures = project.GetPDBManager();
    return HasSurfaces(project) || (structures && structures->HasPDBs());
}

// Every surface of the project back where its set puts it, stored and shared.
void ResetSurfacesOf(BaseProject* project)
{
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSet() : nullptr;
    if (!set)
        return;
    const glm::mat4 identity(1.0f);
    set->SetTransform(identity);
    const std::shared_ptr<MeshManager> store = project->GetMeshManager();
    if (const std::shared_ptr<SurfaceMesh> selected = store ? store->GetSelectedMesh() : nullptr)
        selected->SetTransform(identity);
    set->SetTransformDirty(true);
    IProjectHost* host = project->GetHost();
    IProjectSharing* sharing = host ? host->GetSharing() : nullptr;
    for (const std::shared_ptr<SurfaceMesh>& surface : set->GetMeshes())
    {
        if (!surface)
            continue;
        surface->SetTransform(identity);
        set->SaveMeshTransform(identity, surface->GetName());
        if (sharing)
            sharing->UpdateMeshTransforms(surface->GetName(), surface->GetTransform());
    }
}
} // namespace

TransformationTool::~TransformationTool() = default;

void TransformationTool::Init(const pugi::xml_node& /*element*/)
{
    TextureManager& textures = TextureManager::GetInstance();
    m_resetIcon = textures.GetTexture("Transformation_ResetMesh.pvr", true);
    m_pointerIcon = textures.GetTexture("Transformation_LaserPointer.pvr", true);
    m_surfacesOnIcon = textures.GetTexture(kSurfacesOnIconFile, true);
    m_surfacesOffIcon = textures.GetTexture(kSurfacesOffIconFile, true);
    m_rotateIcon = textures.GetTexture("RotateData.pvr", true);
    m_pointerOn = false;
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kLeft, m_resetIcon);
    radial->SetButtonText(RadialDirection::kLeft, "Reset Surfaces");
    radial->SetButtonCallback(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease, [this] { ResetSurfaces(); });
    ShowSurfacesOnlyOffer(true);
    radial->SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease,
                              [this] { ToggleSurfacesOnly(); });
    radial->SetButtonIcon(RadialDirection::kDown, m_pointerIcon);
    radial->SetButtonText(RadialDirection::kDown, "Turn On Pointer");
    radial->SetButtonCallback(RadialDirection::kDown, BaseRadialMenuComponent::OnRelease, [this] { TogglePointer(); });
    radial->SetButtonIcon(RadialDirection::kUp, m_rotateIcon);
    radial->SetButtonText(RadialDirection::kUp, "Rotate Data");
    radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, [this] { ToggleRotateData(); });
}

void TransformationTool::ShowSurfacesOnlyOffer(bool offerOn)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kRight, offerOn ? m_surfacesOnIcon : m_surfacesOffIcon);
    radial->SetButtonText(RadialDirection::kRight, offerOn ? kSurfacesOnlyText : kAllObjectsText);
}

void TransformationTool::ResetSurfaces()
{
    const Core* core = GetTool()->GetCore();
    VoxelProject* current = core ? BaseProject::ToVoxelProject(core->GetProject()) : nullptr;
    if (!current)
        return;
    ResetSurfacesOf(current);
    ResetSurfacesOf(core->GetAttachedProject());
}

void TransformationTool::ToggleSurfacesOnly()
{
    const Core* core = GetTool()->GetCore();
    BaseProject* current = core ? core->GetProject() : nullptr;
    if (!current)
        return;
    const bool on = HasSurfacesOrStructures(*current) && !current->GetMoveMeshOnly();
    current->SetMoveMeshOnly(on);
    if (HasSurfaces(*current))
    {
        if (VoxelProject* attached = core->GetAttachedProject())
            attached->SetMoveMeshOnly(HasSurfacesOrStructures(*attached) && !attached->GetMoveMeshOnly());
        if (TransformationTool* other = OtherTool(OtherController()))
        {
            other->m_grab.grabTarget = None;
            other->ShowSurfacesOnlyOffer(!on);
        }
        m_grab.grabTarget = None;
        ShowSurfacesOnlyOffer(!on);
    }
    else if (!current->GetMoveMeshOnly())
    {
        if (HUD* hud = core->GetHUD())
            hud->ShowMessage("Project doesn't contain Meshes", kNoMeshesMessageMs);
    }
}

void TransformationTool::TogglePointer()
{
    m_pointerOn = !m_pointerOn;
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
        radial->SetButtonText(RadialDirection::kDown, m_pointerOn ? "Turn Off Pointer" : "Turn On Pointer");
}

void TransformationTool::ToggleRotateData()
{
    const Core* core = GetTool()->GetCore();
    BaseProject* current = core ? core->GetProject() : nullptr;
    if (!current)
        return;
    MultiplayerClient* client = core->GetMultiplayerClient();
    if (!client || !client->IsActiveState())
    {
        current->SetRotateZ(!current->GetRotateZ());
        return;
    }
    if (client->GetState() == MultiplayerClient::Connected)
    {
        // A connected user asks the session; the shared state turns the data.
        const StateSync::WorldState* world = client->GetWorldState();
        uint8_t spinOn = 0;
        if (world && world->GetGlobalBytes())
            std::memcpy(&spinOn, world->GetGlobalBytes() + offsetof(StateSync::GlobalState, spinOn), sizeof(spinOn));
        client->UpdateSpinData(spinOn == 0);
        return;
    }
    client->UpdateSpinData(!current->GetRotateZ());
    current->SetRotateZ(!current->GetRotateZ());
}

void TransformationTool::OnWristSelection(const std::string& value)
{
    const DefaultToolDevices* devices = GetDevices();
    const TQ::VR::IControllerPtr& own = GetTool()->GetController();
    TQ::VR::IControllerPtr other;
    if (devices)
        other = own == devices->GetPrimaryController() ? devices->GetSecondaryController()
                                                        : devices->GetPrimaryController();
    ButtonReleased(own, other, TQ::VR::IController::Trigger);
    int selection = 0;
    if (ParseDecimalInt(value, selection) && selection < 2)
        ShowSurfacesOnlyOffer(true);
}
