#include "toolchain/components/meshreview/MeshReviewToolLogic.h"

#include "core/Core.h"
#include "foundation/meshreviewpointmanager/MeshReviewPointManager.h"
#include "foundation/meshset/MeshSet.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "menustates/MenuStateMachine.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/meshreview/MeshReviewToolScene.h"
#include "toolchain/components/meshselector/MeshSelectorProjects.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <functional>

const std::array<const char*, 4> MeshReviewToolLogic::kIconFiles = {"skip.pvr", "Transformation_ResetMesh.pvr",
                                                                     "x.pvr", "checkMark.pvr"};
const std::array<const char*, 4> MeshReviewToolLogic::kButtonTexts = {"Skip", "Undo", "Bad", "Good"};

namespace
{
constexpr float kReviewMarkerPulse = 1.0f;
constexpr float kReviewRayReach = 100.0f;
constexpr float kReviewRayWidth = 0.002f;
constexpr float kReminderVertexSize = 0.0012f;
const glm::ivec4 kReminderVertexColour(255, 0, 0, 255);
const glm::ivec2 kReminderSize(250, 20);
constexpr float kEraserCrossHalf = 0.01f;
constexpr float kEraserCrossWidth = 0.001f;
const glm::ivec4 kEraserCrossColour(255, 0, 0, 255);

glm::vec3 TransformReviewPoint(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

int ReviewTriggerWord(const TQ::VR::IControllerPtr& controller)
{
    const std::vector<int32_t>& states = controller->GetButtonStates();
    const size_t trigger = size_t(TQ::VR::IController::Trigger);
    return states.size() > trigger ? states[trigger] : 0;
}
} // namespace

MeshReviewToolLogic::MeshReviewToolLogic(Tool* tool) : ToolComponent(tool) {}

MeshReviewToolLogic::~MeshReviewToolLogic() = default;

VoxelProject* MeshReviewToolLogic::Project() const
{
    return MeshSelectorProjects::Current(GetTool()->GetCore());
}

MeshSet* MeshReviewToolLogic::ReviewSet() const
{
    VoxelProject* project = Project();
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSetPtr() : nullptr;
    return set && set->GetIsReviewMode() ? set.get() : nullptr;
}

MeshReviewPointManager* MeshReviewToolLogic::Points() const
{
    VoxelProject* project = Project();
    return project ? project->GetMeshReviewPointManager().get() : nullptr;
}

MeshReviewToolScene* MeshReviewToolLogic::Scene() const
{
    return dynamic_cast<MeshReviewToolScene*>(GetScene());
}

int MeshReviewToolLogic::ColorIndex() const
{
    const MeshReviewToolScene* scene = Scene();
    return scene ? scene->GetColorIndex() : 0;
}

bool MeshReviewToolLogic::IsRestricted() const
{
    return MeshSelectorProjects::LacksSurfaces(GetTool()->GetCore());
}

void MeshReviewToolLogic::Pulse(const TQ::VR::IControllerPtr& controller, float strength) const
{
    if (controller)
        controller->SetVibration(strength, 0);
}

void MeshReviewToolLogic::Init(const pugi::xml_node& /*element*/)
{
    m_laserMode = false;
    if (TQ::GLEntryPointsLoaded())
        for (size_t i = 0; i < kIconFiles.size(); ++i)
            m_icons[i] = TextureManager::GetInstance().GetTexture(kIconFiles[i], false);
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    const std::array<std::function<void()>, 4> actions = {[this] { Skip(); }, [this] { Undo(); },
                                                          [this] { Grade(kBad); }, [this] { Grade(kGood); }};
    const int directions[4] = {RadialDirection::kUp, RadialDirection::kDown, RadialDirection::kLeft,
                               RadialDirection::kRight};
    for (size_t i = 0; i < 4; ++i)
    {
        if (m_icons[i])
            radial->SetButtonIcon(directions[i], m_icons[i]);
        radial->SetButtonText(directions[i], kButtonTexts[i]);
        radial->SetButtonCallback(directions[i], BaseRadialMenuComponent::OnRelease, actions[i]);
    }
}

// The radial commands.

void MeshReviewToolLogic::NotifyReviewChanged() const
{
    const Core* core = GetTool()->GetCore();
    TQ::EventManager* events = core ? core->GetEventManager() : nullptr;
    if (!events)
        return;
    TQ::BasicEvents::GUIAction action;
    action.action = kReviewChanged;
    events->SendEvent(action, kReviewChangedMask);
}

void MeshReviewToolLogic::Grade(int grade)
{
    MeshSet* set = ReviewSet();
    MeshReviewPointManager* points = Points();
    if (!set || !points)
        return;
    set->SetCurrentReviewGrade(grade);
    set->SelectNextUnreviewedMesh();
    NotifyReviewChanged();
    points->MarkDirty();
}

void MeshReviewToolLogic::Skip()
{
    MeshSet* set = ReviewSet();
    MeshReviewPointManager* points = Points();
    if (!set || !points)
        return;
    set->SelectNextUnreviewedMesh();
    NotifyReviewChanged();
    points->MarkDirty();
}

void MeshReviewToolLogic::Undo()
{
    MeshSet* set = ReviewSet();
    MeshReviewPointManager* points = Points();
    if (set && points)
        points->UndoLastStroke(set->GetCurrentReviewTag(), Project());
}

// The trigger.

bool MeshReviewToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                        TQ::VR::IController::Button button)
{
    const MeshSet* set = ReviewSet();
    if (!set || button != TQ::VR::IController::Trigger)
        return false;
    // In the markers' own coordinates, so that the first one keeps its distance from the press.
    m_lastPoint = TransformReviewPoint(glm::inverse(set->GetWorldTransform()), GetControllerTip(controller));
    m_drawing = true;
    return true;
}

bool MeshReviewToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                         TQ::VR::IController::Button button)
{
    MeshSet* set = ReviewSet();
    MeshReviewPointManager* points = Points();
    if (!set || !points || button != TQ::VR::IController::Trigger)
        return false;
    m_drawing = false;
    const std::shared_ptr<MeshTagRecord> reviewed = set->GetCurrentReviewTag();
    points->EndStroke(reviewed);
    MeshReviewPoint marker;
    if (ColorIndex() == kEraser && MarkerInReach(controller, set->GetWorldTransform(), marker))
    {
        points->RemovePointOfCurrentMesh(marker, Project());
        points->RemovePoint(marker, reviewed);
    }
    return true;
}

bool MeshReviewToolLogic::Cursor(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld,
                                 glm::vec3& local, glm::vec3& world) const
{
    if (m_laserMode)
    {
        // Aiming at nothing, or at a menu, points at no marker.
        if (m_laserPoint == glm::vec3(0.0f))
            return false;
        local = m_laserPoint;
        world = TransformReviewPoint(toWorld, m_laserPoint);
        return true;
    }
    world = GetControllerTip(controller);
    local = TransformReviewPoint(glm::inverse(toWorld), world);
    return true;
}

bool MeshReviewToolLogic::MarkerInReach(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld,
                                        MeshReviewPoint& marker) const
{
    MeshReviewPointManager* points = Points();
    glm::vec3 local(0.0f);
    glm::vec3 world(0.0f);
    if (!points || !controller || !Cursor(controller, toWorld, local, world))
        return false;
    const MeshReviewPoint nearest = points->FindNearestPoint(local, Project());
    if (nearest.color == MeshReviewPointManager::kNoPointColor)
        return false;
    if (!(glm::distance(TransformReviewPoint(toWorld, nearest.position), world) < kEraseReach))
        return false;
    marker = nearest;
    return true;
}

// The frame.

void MeshReviewToolLogic::Update(float /*seconds*/)
{
    VoxelProject* project = Project();
    if (!project)
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const std::shared_ptr<MeshSet> held = project->GetMeshSetPtr();
    if (!held || !held->GetIsReviewMode())
    {
        DrawReminder(controller);
        return;
    }
    MeshSet& set = *held;
    const int color = ColorIndex();
    if (!set.GetCurrentReviewMesh() || !controller)
        return;
    const glm::mat4 toWorld = set.GetWorldTransform();
    const glm::mat4 toLocal = glm::inverse(toWorld);

    m_laserDirection = glm::vec3(0.0f);
    if (m_laserMode)
        AimLaser(controller, set, toLocal, color);
    const MeshReviewToolScene* scene = Scene();
    if (m_drawing && (!scene || scene->GetAction() == 0))
        PlaceMarker(controller, set, toLocal, color);

    if (color == kEraser)
        DrawEraserCursor(controller, toWorld);
    else
        DrawColorCursor(controller, toWorld, color);

    // A release the headset did not deliver still ends the stroke.
    const Core* core = GetTool()->GetCore();
    const VRSelector* selector = core->GetVRSelector();
    if (selector && selector->ShouldUseVirtualDisplay() && m_drawing &&
        ReviewTriggerWord(controller) < TQ::VR::IController::kPressed)
        ButtonReleased(controller, nullptr, TQ::VR::IController::Trigger);
}

void MeshReviewToolLogic::AimLaser(const TQ::VR::IControllerPtr& controller, MeshSet& set,
                                   const glm::mat4& toLocal, int color)
{
    const auto [origin, direction] = MeshSelectorProjects::PointerRay(GetTool()->GetCore(), *controller);
    m_laserDirection = glm::mat3(toLocal) * direction;
    m_laserPoint = glm::vec3(0.0f);

    Core* core = GetTool()->GetCore();
    const MenuStateMachine* menus = core->GetMenuStateMachine();
    VirtualDisplay* display = core->GetVirtualDisplay();
    // Aiming at an open menu must not mark the surface behind it.
    if (display && display->IsPointingController(controller) &&
        display->GetIntersection(controller, menus && menus->AreMenusOpen()).distance >= 0.0f)
        return;
    const auto [distance, mesh] = set.PickMeshAt(origin, direction);
    DrawControllerRay(controller, std::min(distance, kReviewRayReach), kReviewRayWidth,
                      MeshReviewPointManager::MeshReviewGradeColor(color), true);
    // A ray that meets no surface has no point to mark.
    if (mesh)
        m_laserPoint = TransformReviewPoint(toLocal, origin) + distance * m_laserDirection;
}

void MeshReviewToolLogic::PlaceMarker(const TQ::VR::IControllerPtr& controller, const MeshSet& set,
                                      const glm::mat4& toLocal, int color)
{
    MeshReviewPointManager* points = Points();
    if (!points || color == kEraser || (m_laserMode && m_laserPoint == glm::vec3(0.0f)))
        return;
    const glm::vec3 p = m_laserMode ? m_laserPoint : TransformReviewPoint(toLocal, GetControllerTip(controller));
    const ITransformation* transformation = Project()->GetTransformation();
    const float scale = transformation ? transformation->GetScale() : 1.0f;
    if (!(scale > 0.0f) || !(glm::distance(p, m_lastPoint) > kMarkerSpacing / scale))
        return;
    // A marker at the tip has no direction; normalising the zero vector would store NaN.
    const glm::vec3 direction =
        glm::length(m_laserDirection) > 0.0f ? glm::normalize(m_laserDirection) : glm::vec3(0.0f);
    points->AddPoint(p, direction, color, set.GetCurrentReviewTag());
    m_lastPoint = p;
    Pulse(controller, kReviewMarkerPulse);
}

void MeshReviewToolLogic::DrawColorCursor(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld,
                                          int color) const
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core->GetGeometryRenderer();
    MeshReviewPointManager* points = Points();
    if (!renderer || !points || (m_laserMode && m_laserPoint == glm::vec3(0.0f)))
        return;
    const glm::vec3 at = m_laserMode ? TransformReviewPoint(toWorld, m_laserPoint) : GetControllerTip(controller);
    if (at == glm::vec3(0.0f))
        return;
    renderer->AddVertex(at, points->GetPointRadius(),
                        glm::ivec4(MeshReviewPointManager::MeshReviewGradeColor(color), 255));
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr)
        sharing->SharePoints(*renderer);
    renderer->CommitPoints();
}

void MeshReviewToolLogic::DrawEraserCursor(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld) const
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core->GetGeometryRenderer();
    if (!renderer)
        return;
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;
    DrawAxisCross(*renderer, sharing, GetControllerTip(controller), kEraserCrossHalf, kEraserCrossWidth,
                  kEraserCrossColour);
    // The second cross marks the marker that a release would erase.
    MeshReviewPoint marker;
    if (MarkerInReach(controller, toWorld, marker))
        DrawAxisCross(*renderer, sharing, TransformReviewPoint(toWorld, marker.position), kEraserCrossHalf,
                      kEraserCrossWidth, kEraserCrossColour);
}

void MeshReviewToolLogic::DrawReminder(const TQ::VR::IControllerPtr& controller) const
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    ILabelTextureFactory* labels = toolchain ? toolchain->GetServices().labelTextures : nullptr;
    if (!renderer || !labels || !controller)
        return;
    glm::ivec2 size = kReminderSize;
    const std::shared_ptr<TQ::Texture> texture =
        labels->GetLabelTexture(kReminder, glm::vec4(255.0f), glm::vec4(0.0f, 0.0f, 0.0f, 255.0f),
                                TextEngine::GetInstance().GetFontStyleIndex("ScaleBar"), size, false);
    if (!texture)
        return;
    renderer->AddVertex(GetControllerTip(controller), kReminderVertexSize, kReminderVertexColour);
    renderer->SetTexture(texture, kReminderSize, kReminderSize / 2);
    renderer->CommitBillboards();
}
