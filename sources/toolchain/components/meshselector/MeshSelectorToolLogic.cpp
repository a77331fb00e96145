#include "toolchain/components/meshselector/MeshSelectorToolLogic.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/roimanager/IRoiHost.h"
#include "foundation/roimanager/ROIManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "menustates/MenuStateMachine.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/meshselector/MeshMover.h"
#include "toolchain/components/meshselector/MeshSelectorProjects.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <algorithm>
#include <limits>

const std::array<const char*, 4> MeshSelectorToolLogic::kIconFiles = {
    "hide.pvr", "mask.pvr", "Transformation_ResetMesh.pvr", "Decorator_ArrowX.pvr"};
const std::array<const char*, 4> MeshSelectorToolLogic::kButtonTexts = {"Hide Selection", "Create Mask",
                                                                        "Reset Meshes", "Clear Selection"};

namespace
{
constexpr float kPressPulse = 1.0f;
constexpr float kSelectorRayReach = 100.0f;
constexpr float kSelectorRayWidth = 0.002f;
const glm::ivec3 kSelectorRayColour(232, 156, 56);
// The label's measured text gets this margin in both directions, in pixels.
constexpr int kLabelMargin = 50;
// The background plane reaches this far beyond the label, in pixels.
constexpr int kBackgroundMargin = 10;
constexpr float kSelectorLabelVertexSize = 0.0003f;
const glm::ivec4 kSelectorLabelVertexColour(255, 255, 255, 255);
// The label's distance from the controller: its own width plus this, along x.
constexpr float kLabelOffset = 0.075f;
constexpr float kLabelRaise = 0.05f;
constexpr float kLabelLift = 0.001f;

// The region store of the project, with the renderer it fills.
class RegionStoreMaskTarget : public IMeshMaskTarget
{
public:
    glm::ivec3 GetOverlapMaskSize(VoxelProject& project) override
    {
        const std::shared_ptr<IRoiRenderer> renderer = Renderer(project);
        return renderer ? renderer->GetOverlapMaskSize() : glm::ivec3(0);
    }
    void MeshToMask(VoxelProject& project, const MeshMaskRegion& request, MeshCollider* collider) override
    {
        const std::shared_ptr<ROIManager> store = project.GetROIManager();
        if (std::shared_ptr<IRoiRenderer> renderer = store ? Renderer(project) : nullptr)
            store->MeshToMask(request.region, request.data, request.voxelToMesh, std::move(renderer), collider);
    }

private:
    static std::shared_ptr<IRoiRenderer> Renderer(VoxelProject& project)
    {
        IRoiProject* view = project.GetRoiProject();
        return view ? view->GetRenderer() : nullptr;
    }
};

bool TriggerPressed(const TQ::VR::IControllerPtr& controller)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    const size_t trigger = size_t(TQ::VR::IController::Trigger);
    return states.size() > trigger && (states[trigger] & TQ::VR::IController::kPressed) != 0;
}

bool HasSelection(const VoxelProject* project)
{
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    return store && store->GetSelectedMesh();
}
} // namespace

MeshSelectorToolLogic::MeshSelectorToolLogic(Tool* tool)
    : ToolComponent(tool), m_regionStore(std::make_unique<RegionStoreMaskTarget>())
{
    m_labelBackground = TextureManager::GetInstance().GetTexture(kLabelBackground, false);
}

MeshSelectorToolLogic::~MeshSelectorToolLogic() = default;

VoxelProject* MeshSelectorToolLogic::ProjectOf(bool attached) const
{
    const Core* core = GetTool()->GetCore();
    return attached ? MeshSelectorProjects::Other(core) : MeshSelectorProjects::Current(core);
}

MeshMover* MeshSelectorToolLogic::Mover() const
{
    return GetTool()->GetMeshMover();
}

void MeshSelectorToolLogic::Pulse(float strength) const
{
    if (const TQ::VR::IControllerPtr& controller = GetTool()->GetController())
        controller->SetVibration(strength, 0);
}

void MeshSelectorToolLogic::Init(const pugi::xml_node& /*element*/)
{
    m_icons.clear();
    for (const char* file : kIconFiles)
        m_icons.push_back(TextureManager::GetInstance().GetTexture(file, true));
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    const std::array<std::function<void()>, 4> actions = {
        [this] { HideSelection(); }, [this] { CreateMaskFromSelection(); }, [this] { ResetMeshes(); },
        [this] { ClearSelection(); }};
    const int directions[4] = {RadialDirection::kUp, RadialDirection::kDown, RadialDirection::kLeft,
                               RadialDirection::kRight};
    for (size_t i = 0; i < 4; ++i)
    {
        radial->SetButtonIcon(directions[i], m_icons[i]);
        radial->SetButtonCallback(directions[i], BaseRadialMenuComponent::OnRelease, actions[i]);
        radial->SetButtonText(directions[i], kButtonTexts[i]);
    }
}

bool MeshSelectorToolLogic::ButtonPressed(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                          TQ::VR::IController::Button button)
{
    if (!ProjectOf(false))
        return false;
    Pulse(kPressPulse);
    if (button != TQ::VR::IController::Trigger)
        return false;
    SelectHoveredMesh(false);
    if (ProjectOf(true))
        SelectHoveredMesh(true);
    return true;
}

bool MeshSelectorToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                           TQ::VR::IController::Button /*button*/)
{
    if (MeshMover* mover = Mover())
        mover->EndGrab(controller);
    m_holdTime = 0.0f;
    return false;
}

bool MeshSelectorToolLogic::IsRestricted() const
{
    return MeshSelectorProjects::LacksSurfaces(GetTool()->GetCore());
}

void MeshSelectorToolLogic::Update(float seconds)
{
    VoxelProject* current = ProjectOf(false);
    if (DefaultToolScene* scene = GetScene())
    {
        // The indicator shows that a mask started by Create Mask is still being filled.
        const std::shared_ptr<ROIManager> regions = current ? current->GetROIManager() : nullptr;
        scene->SetVisible(regions && regions->GetHasRunningTasks());
    }
    if (!current)
        return;

    Core* core = GetTool()->GetCore();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (controller)
    {
        const auto [origin, direction] = Pointer(*controller);

        // Aiming at an open menu must not pick the meshes behind it.
        bool pick = true;
        const MenuStateMachine* menus = core->GetMenuStateMachine();
        VirtualDisplay* display = core->GetVirtualDisplay();
        if (menus && menus->AreMenusOpen() && display && display->IsPointingController(controller))
            pick = !display->GetIntersection(controller, true).IsHit();
        if (pick)
        {
            PickMeshes(*current, origin, direction);
            if (VoxelProject* attached = ProjectOf(true))
                PickMeshes(*attached, origin, direction);
        }
    }

    if (HasSelection(current))
        DrawInfoLabel(false);
    if (HasSelection(ProjectOf(true)))
        DrawInfoLabel(true);

    if ((HasSelection(current) || HasSelection(ProjectOf(true))) && TriggerPressed(controller))
    {
        const float held = m_holdTime + seconds;
        if (m_holdTime >= kGrabDelay)
            return;
        if (held >= kGrabDelay)
            if (MeshMover* mover = Mover())
                mover->BeginGrab(controller);
        m_holdTime = held;
    }
}

std::pair<glm::vec3, glm::vec3> MeshSelectorToolLogic::Pointer(const TQ::VR::IController& controller) const
{
    return MeshSelectorProjects::PointerRay(GetTool()->GetCore(), controller);
}

bool MeshSelectorToolLogic::HasSelectedMesh(int projectIndex) const
{
    return HasSelection(ProjectOf(projectIndex == 1));
}

void MeshSelectorToolLogic::ShowMeshInfoLabel(int projectIndex, bool shown)
{
    if (shown)
        DrawInfoLabel(projectIndex == 1);
}

void MeshSelectorToolLogic::DrawPointer(int projectIndex)
{
    VoxelProject* project = ProjectOf(projectIndex == 1);
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSetPtr() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!set || !controller)
        return;
    const auto [origin, direction] = Pointer(*controller);
    const float distance = set->PickMeshAt(origin, direction).first;
    DrawControllerRay(controller, std::min(distance, kSelectorRayReach), kSelectorRayWidth, kSelectorRayColour, false);
}

void MeshSelectorToolLogic::PickMeshes(VoxelProject& project, const glm::vec3& origin, const glm::vec3& direction)
{
    const std::shared_ptr<MeshSet> set = project.GetMeshSetPtr();
    const std::shared_ptr<MeshManager> store = project.GetMeshManager();
    if (!set || !store)
        return;
    const auto [distance, mesh] = set->PickMeshAt(origin, direction);
    DrawControllerRay(GetTool()->GetController(), std::min(distance, kSelectorRayReach), kSelectorRayWidth,
                      kSelectorRayColour, true);
    store->SetHoveredMesh(mesh, GetTool()->GetHandFlag());
}

std::string MeshSelectorToolLogic::InfoLabelText(const std::string& name, const std::vector<std::string>& tags)
{
    std::string text = "<b>" + name + "</b>";
    for (const std::string& tag : tags)
        text += "<n>" + tag;
    return text;
}

void MeshSelectorToolLogic::SelectHoveredMesh(bool attached)
{
    VoxelProject* project = ProjectOf(attached);
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!store)
        return;
    const std::shared_ptr<SurfaceMesh> hovered = store->GetHoveredMesh(GetTool()->GetHandFlag());
    if (!hovered || hovered == store->GetSelectedMesh())
    {
        store->SetSelectedMesh(nullptr);
        return;
    }
    store->SetSelectedMesh(hovered);

    const std::string text = InfoLabelText(hovered->GetName(), store->GetMeshTags(hovered));
    TextEngine& engine = TextEngine::GetInstance();
    const glm::ivec2 dpi = engine.GetDPI();
    engine.SetDPI(72, 72);
    const int32_t style = engine.GetFontStyleIndex("Large");
    glm::ivec2 size = engine.MeasureString(text, glm::ivec4(255), style) + glm::ivec2(kLabelMargin);
    engine.SetDPI(dpi.x, dpi.y);
    store->SetInfoLabelSize(size);

    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    ILabelTextureFactory* labels = toolchain ? toolchain->GetServices().labelTextures : nullptr;
    store->SetInfoLabelTexture(
        labels ? labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.005f), style, size, true) : nullptr);
}

std::array<glm::vec3, 6> MeshSelectorToolLogic::InfoLabelCorners(const glm::vec3& x, const glm::vec3& y,
                                                                  const glm::vec3& z, const glm::vec3& p,
                                                                  const glm::ivec2& size)
{
    const float w = float(size.x);
    const float h = float(size.y);
    const float s = w * kPixelSize + kLabelOffset;
    const glm::vec3 c = p + s * x + kLabelRaise * z;
    const glm::vec3 a = (w + float(kBackgroundMargin)) * kPixelSize * x;
    const glm::vec3 b = (h + float(kBackgroundMargin)) * kPixelSize * z;
    const glm::vec3 c2 = c + kLabelLift * y;
    const glm::vec3 a2 = w * kPixelSize * x;
    const glm::vec3 b2 = h * kPixelSize * z;
    return {c + a - b, c + a + b, c - a - b, c2 - a2 + b2, c2 + a2 + b2, c2 - a2 - b2};
}

void MeshSelectorToolLogic::DrawInfoLabel(bool attached)
{
    VoxelProject* project = ProjectOf(attached);
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!store || !store->GetSelectedMesh() || !renderer || !controller)
        return;
    const glm::mat4 m = GetControllerWorldOrientation(controller);
    const glm::ivec2 size = store->GetInfoLabelSize();
    const std::array<glm::vec3, 6> corners = InfoLabelCorners(glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2]),
                                                              GetControllerWorldPosition(controller), size);
    const glm::ivec2 half = size / 2;
    const TQ::TexturePtr planes[2] = {m_labelBackground, store->GetInfoLabelTexture()};
    const glm::ivec2 regions[2] = {size + glm::ivec2(kBackgroundMargin), size};
    for (size_t plane = 0; plane < 2; ++plane)
    {
        // A plane without its picture is not drawn.
        if (!planes[plane])
            continue;
        for (size_t k = 0; k < 3; ++k)
            renderer->AddVertex(corners[plane * 3 + k], kSelectorLabelVertexSize, kSelectorLabelVertexColour);
        renderer->SetTexture(planes[plane], regions[plane], half);
        renderer->CommitPlanes();
    }
}

void MeshSelectorToolLogic::HideSelection()
{
    if (!ProjectOf(false))
        return;
    for (const bool attached : {false, true})
    {
        VoxelProject* project = ProjectOf(attached);
        const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
        const std::shared_ptr<SurfaceMesh> mesh = store ? store->GetSelectedMesh() : nullptr;
        if (!mesh)
            continue;
        mesh->SetVisible(false);
        if (store->GetSelectedMesh() == mesh)
            store->SetSelectedMesh(nullptr);
    }
}

void MeshSelectorToolLogic::ClearSelection()
{
    if (!ProjectOf(false))
        return;
    for (const bool attached : {false, true})
    {
        VoxelProject* project = ProjectOf(attached);
        const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
        if (store && store->GetSelectedMesh())
            store->SetSelectedMesh(nullptr);
    }
}

void MeshSelectorToolLogic::ResetMeshes()
{
    VoxelProject* project = ProjectOf(false);
    if (const std::shared_ptr<MeshSet> set = project ? project->GetMeshSetPtr() : nullptr)
        set->RequestShowAllMeshes();
}

void MeshSelectorToolLogic::CreateMaskFromSelection()
{
    VoxelProject* project = ProjectOf(false);
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    const std::shared_ptr<SurfaceMesh> mesh = store ? store->GetSelectedMesh() : nullptr;
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSetPtr() : nullptr;
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!mesh || !set || !transformation)
        return;
    const std::map<std::string, MeshSet::Box> boxes = set->GetBoundingBoxes();
    const auto found = boxes.find(mesh->GetName());
    const MeshMaskRegion::Box meshBox =
        found != boxes.end() ? found->second : MeshMaskRegion::Box(glm::vec3(0.0f), glm::vec3(0.0f));
    const glm::mat4 meshToProject = set->GetTransform() * set->GetBaseTransform();
    const TransformationBox data = transformation->GetBoundingBox();

    IMeshMaskTarget& target = m_maskTarget ? *m_maskTarget : *m_regionStore;
    MeshMaskRegion request;
    if (!MeshMaskRegion::Compute(meshBox, meshToProject, {data.min, data.max}, target.GetOverlapMaskSize(*project),
                                 request))
        return;
    target.MeshToMask(*project, request, mesh->GetCollider());
}
