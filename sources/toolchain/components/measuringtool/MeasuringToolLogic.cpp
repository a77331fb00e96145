#include "toolchain/components/measuringtool/MeasuringToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/measuringtoolmanager/MeasurementDashes.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/LabelTextureFactory.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/measuringtool/MeasuringToolMenuHandler.h"
#include "toolchain/components/measuringtool/MeasuringToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kCursorHalfLength = 0.01f;
const glm::ivec4 kMeasuringCursorColour(255, 0, 0, 255);
// The angle in progress is written under its vertex.
const glm::vec3 kAngleTextOffset(0.0f, 0.0f, -0.01f);
const glm::ivec2 kAngleTextSize(49, 15);
constexpr float kBillboardSize = 0.0012f;
const glm::ivec4 kBillboardColour(0, 0, 0, 255);

std::shared_ptr<TQ::Texture> LoadIcon(const char* name)
{
    TextureManager& textures = TextureManager::GetInstance();
    return textures.HasTexture(name) ? textures.GetTexture(name, true) : nullptr;
}

std::string AngleText(float angle)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.2f\xC2\xB0", double(angle));
    return text.data();
}
} // namespace

bool MeasuringToolLogic::StoredPoint::IsIn(const std::shared_ptr<MeasuringToolManager>& current) const
{
    return current && store.lock() == current && current->GetListGeneration() == generation;
}

MeasuringToolLogic::MeasuringToolLogic(Tool* tool) : ToolComponent(tool)
{
    m_finishAction = [this] { FinishMeasurement(); };
}

MeasuringToolLogic::~MeasuringToolLogic() = default;

VoxelProject* MeasuringToolLogic::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

std::shared_ptr<MeasuringToolManager> MeasuringToolLogic::CurrentStore() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetMeasuringToolManager() : nullptr;
}

MeasuringToolScene* MeasuringToolLogic::Scene() const
{
    return dynamic_cast<MeasuringToolScene*>(GetTool()->GetScene());
}

bool MeasuringToolLogic::GripPressed() const
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return states.size() > size_t(TQ::VR::IController::Grip) &&
           (states[size_t(TQ::VR::IController::Grip)] & TQ::VR::IController::kPressed) != 0;
}

void MeasuringToolLogic::Pulse(const TQ::VR::IControllerPtr& controller) const
{
    if (controller)
        controller->SetVibration(kPulse, 0);
}

bool MeasuringToolLogic::IsCapturing() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    return playback && playback->IsKeyFrameCapturing();
}

glm::vec3 MeasuringToolLogic::GetTipInProject() const
{
    return GetControllerTipInProject(GetTool()->GetController());
}

void MeasuringToolLogic::ClearInProgress()
{
    m_points.clear();
    m_segmentLengths.clear();
    m_pointCount = 0;
    m_fixedLength = 0.0f;
}

void MeasuringToolLogic::Init(const pugi::xml_node& /*element*/)
{
    ClearInProgress();
    m_angleClicks = 0;
    m_showIcon = LoadIcon("show.pvr");
    m_hideIcon = LoadIcon("hide.pvr");
    m_rulerIcon = LoadIcon("Measure_Ruler.pvr");
    m_angleIcon = LoadIcon("Measure_Angle.pvr");
    m_checkMarkIcon = LoadIcon("checkMark.pvr");
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kUp, m_hideIcon);
    radial->SetButtonText(RadialDirection::kUp, "Hide Measurements");
    radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease,
                              [this] { ToggleShowMeasurements(); });
    radial->SetButtonIcon(RadialDirection::kLeft, m_angleIcon);
    radial->SetButtonText(RadialDirection::kLeft, "Angle Mode");
    radial->SetButtonCallback(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease,
                              [this] { ToggleAngleMode(); });
    radial->SetButtonIcon(RadialDirection::kRight, m_checkMarkIcon);
    radial->SetButtonText(RadialDirection::kRight, "Finish Measurement");
    radial->SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease, m_finishAction);
}

void MeasuringToolLogic::StoreInProgress(MeasuringToolManager& store)
{
    if (m_points.size() < 2)
        return;
    store.AddMeasurement(m_points, m_segmentLengths);
    store.SetLabelPosition(0.5f * (m_points[m_points.size() - 2] + m_points.back()));
}

void MeasuringToolLogic::ToggleShowMeasurements()
{
    const Core* core = GetTool()->GetCore();
    BaseProject* project = core ? core->GetProject() : nullptr;
    const std::shared_ptr<MeasuringToolManager> store = project ? project->GetMeasuringToolManager() : nullptr;
    if (!store)
        return;
    const bool show = !store->GetShowMeasurements();
    store->SetShowMeasurements(show);
    if (store->GetAngleMode())
        m_angleClicks = 0;
    else
    {
        StoreInProgress(*store);
        ClearInProgress();
    }
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIcon(RadialDirection::kUp, show ? m_hideIcon : m_showIcon);
        radial->SetButtonText(RadialDirection::kUp, show ? "Hide Measurements" : "Show Measurements");
    }
}

void MeasuringToolLogic::ToggleAngleMode()
{
    const std::shared_ptr<MeasuringToolManager> store = CurrentStore();
    if (!store)
        return;
    store->SetAngleMode(!store->GetAngleMode());
    if (auto* menu = dynamic_cast<MeasuringToolMenuHandler*>(GetTool()->GetMenuHandler()))
        menu->UpdateAngleCheckbox();
    const bool angleMode = store->GetAngleMode();
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIcon(RadialDirection::kLeft, angleMode ? m_rulerIcon : m_angleIcon);
        radial->SetButtonText(RadialDirection::kLeft, angleMode ? "Distance Mode" : "Angle Mode");
    }
}

void MeasuringToolLogic::FinishMeasurement()
{
    const std::shared_ptr<MeasuringToolManager> store = CurrentStore();
    if (!store)
        return;
    StoreInProgress(*store);
    ClearInProgress();
    Pulse(GetTool()->GetController());
    m_skipNextPoint = true;
}

void MeasuringToolLogic::ShowHighlightedItem(const MeasuringToolManager& store)
{
    MeasuringToolScene* scene = Scene();
    if (!scene)
        return;
    const MeasuringToolManager::HighlightSlot& slot = m_dragged.slot;
    if (slot.kind == 1)
    {
        const std::vector<MeasuringToolManager::Measurement> measurements = store.GetMeasurements();
        if (slot.measurement < 0 || size_t(slot.measurement) >= measurements.size())
            return;
        const MeasuringToolManager::Measurement& measurement = measurements[size_t(slot.measurement)];
        if (slot.item < 0 || size_t(slot.item) >= measurement.size())
            return;
        scene->SetMode(MeasuringToolScene::kDistanceMode);
        scene->SetLocal(measurement[size_t(slot.item)].segmentLength);
        scene->SetTotal(measurement[size_t(slot.item)].totalLength);
    }
    else if (slot.kind == 2)
    {
        const std::vector<MeasuringToolManager::AngleAnchor> angles = store.GetAngles();
        if (slot.item < 0 || size_t(slot.item) >= angles.size())
            return;
        scene->SetMode(MeasuringToolScene::kAngleMode);
        scene->SetAngle(angles[size_t(slot.item)].angle);
    }
}

void MeasuringToolLogic::ResetScreen(const MeasuringToolManager& store)
{
    MeasuringToolScene* scene = Scene();
    if (!scene)
        return;
    if (store.GetAngleMode())
    {
        scene->SetMode(MeasuringToolScene::kAngleMode);
        scene->SetAngle(0.0f);
    }
    else
    {
        scene->SetMode(MeasuringToolScene::kDistanceMode);
        scene->SetLocal(0.0f);
        scene->SetTotal(0.0f);
    }
}

bool MeasuringToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                       TQ::VR::IController::Button button)
{
    const std::shared_ptr<MeasuringToolManager> store = CurrentStore();
    if (!store || button != TQ::VR::IController::Trigger)
        return false;
    m_skipNextPoint = false;
    m_triggerHeld = true;
    store->SetShowMeasurements(true);
    if (m_highlighted.slot.kind != 0 && m_highlighted.IsIn(store) && !GripPressed())
    {
        ClearInProgress();
        m_angleClicks = 0;
        m_dragging = true;
        m_dragged = m_highlighted;
        store->SetFollowWorldState(false);
        Pulse(controller);
        ShowHighlightedItem(*store);
    }
    return true;
}

void MeasuringToolLogic::EndDrag(MeasuringToolManager* store)
{
    m_dragging = false;
    m_dragged = StoredPoint{};
    // A release that ends a drag places no point.
    m_skipNextPoint = true;
    if (store)
    {
        store->SetFollowWorldState(true);
        ResetScreen(*store);
    }
}

bool MeasuringToolLogic::WithinCutPlanes(VoxelProject& project, const glm::vec3& point)
{
    for (const glm::vec4& plane : project.GetOctree().GetCutPlaneList())
    {
        const glm::vec3 normal(plane);
        // Written so that a point or plane that is not a number is never kept.
        if (!(glm::dot(point + plane.w * normal, normal) >= 0.0f))
            return false;
    }
    return true;
}

void MeasuringToolLogic::AddAngleClick(MeasuringToolManager& store, const glm::vec3& point)
{
    ++m_angleClicks;
    if (m_angleClicks == 1)
        m_firstAnglePoint = point;
    else if (m_angleClicks == 2)
        m_secondAnglePoint = point;
    else
    {
        // The second click is the vertex.
        store.AddAngle(m_firstAnglePoint, m_secondAnglePoint, point);
        m_angleClicks = 0;
    }
}

void MeasuringToolLogic::AddPoint(VoxelProject& project, const glm::vec3& point,
                                  const TQ::VR::IControllerPtr& controller)
{
    if (ConfigManager::GetBoolVariable("measureWithinCutplanes") && !WithinCutPlanes(project, point))
    {
        Pulse(controller);
        return;
    }
    if (m_points.empty())
        m_segmentLengths.push_back(0.0f);
    else
    {
        const float length = glm::distance(m_points.back(), point);
        m_segmentLengths.push_back(length);
        m_fixedLength += length;
    }
    m_points.push_back(point);
    m_pointCount = int(m_points.size());
    if (MeasuringToolScene* scene = Scene())
        scene->SetTotal(m_fixedLength);
    if (ConfigManager::GetBoolVariable("measureLineSegments") && m_pointCount == 2)
        m_finishAction();
    Pulse(controller);
}

bool MeasuringToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                        TQ::VR::IController::Button button)
{
    VoxelProject* project = CurrentProject();
    const std::shared_ptr<MeasuringToolManager> store = project ? project->GetMeasuringToolManager() : nullptr;
    if (!store)
        return false;
    const uint8_t hand = GetTool()->GetHandFlag() ? 1 : 0;
    if (button == TQ::VR::IController::Grip)
    {
        store->ClearHighlight(hand);
        return false;
    }
    if (button != TQ::VR::IController::Trigger)
        return false;
    m_triggerHeld = false;
    if (GripPressed())
    {
        store->DeleteHighlighted(hand);
        store->ClearHighlight(hand);
        ClearInProgress();
        // A drag that ends here deletes its item; the store follows the session again.
        if (m_dragging)
            store->SetFollowWorldState(true);
        m_dragging = false;
        m_dragged = StoredPoint{};
        m_skipNextPoint = true;
        return true;
    }
    if (m_dragging)
    {
        store->RewriteDB();
        ClearInProgress();
        m_angleClicks = 0;
        EndDrag(store.get());
    }
    if (m_skipNextPoint)
        return true;
    const glm::vec3 point = GetTipInProject();
    if (store->GetAngleMode())
    {
        AddAngleClick(*store, point);
        Pulse(controller);
    }
    else
        AddPoint(*project, point, controller);
    return true;
}

void MeasuringToolLogic::MoveDragged(MeasuringToolManager& store, const glm::vec3& tip)
{
    const MeasuringToolManager::HighlightSlot& slot = m_dragged.slot;
    MeasuringToolScene* scene = Scene();
    if (slot.kind == 1)
    {
        if (!store.MoveAnchor(size_t(slot.measurement), size_t(slot.item), tip))
            return;
        if (scene)
            ShowHighlightedItem(store);
    }
    else if (slot.kind == 2)
    {
        if (store.MoveAnglePoint(size_t(slot.item), slot.point, tip) && scene)
            ShowHighlightedItem(store);
    }
}

IToolchainGeometrySharing* MeasuringToolLogic::GeometrySharing() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    return toolchain ? toolchain->GetServices().geometrySharing : nullptr;
}

void MeasuringToolLogic::DrawDeleteCursor(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& at)
{
    DrawAxisCross(renderer, sync, at, kCursorHalfLength, kLineWidth, kMeasuringCursorColour);
}

void MeasuringToolLogic::DrawDashedLine(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& from,
                                        const glm::vec3& to, float dash, float width, const glm::ivec4& colour)
{
    AddAlternatingDashes(renderer, sync, from, to, dash, width, colour);
}

void MeasuringToolLogic::DrawInProgress(VoxelProject& project, GeometryRenderer* renderer, const glm::vec3& tip,
                                        const glm::vec3& tipInRoom)
{
    const ITransformation& placement = *project.GetTransformation();
    const auto room = [&](const glm::vec3& local) { return placement.TransformPointToWorld(local); };
    MeasuringToolScene* scene = Scene();
    const std::shared_ptr<MeasuringToolManager> store = project.GetMeasuringToolManager();
    if (store->GetAngleMode())
    {
        if (m_angleClicks <= 0)
            return;
        const glm::vec3 last = m_angleClicks == 1 ? m_firstAnglePoint : m_secondAnglePoint;
        if (renderer)
            DrawDashedLine(*renderer, GeometrySharing(), room(last), tipInRoom, kDashLength, kLineWidth, kToolColour);
        if (m_angleClicks < 2)
            return;
        const float angle = MeasuringToolManager::ComputeAngle(m_firstAnglePoint, m_secondAnglePoint, tip);
        if (scene)
            scene->SetAngle(angle);
        if (renderer)
            DrawFormingAngle(*renderer, room(m_firstAnglePoint), room(m_secondAnglePoint), angle);
        return;
    }
    if (m_points.empty())
        return;
    if (scene)
    {
        const float local = glm::distance(tip, m_points.back());
        scene->SetLocal(local);
        scene->SetTotal(local + m_fixedLength);
    }
    if (!renderer)
        return;
    DrawDashedLine(*renderer, GeometrySharing(), room(m_points.back()), tipInRoom, kDashLength, kLineWidth, kToolColour);
    renderer->AddVertex(room(m_points.back()), kTipSize, kToolColour);
    renderer->CommitPoints();
    for (size_t i = m_points.size() - 1; i-- > 0;)
    {
        DrawDashedLine(*renderer, GeometrySharing(), room(m_points[i]), room(m_points[i + 1]), kDashLength, kLineWidth,
                       kToolColour);
        renderer->AddVertex(room(m_points[i]), kTipSize, kToolColour);
        renderer->CommitPoints();
    }
}

void MeasuringToolLogic::DrawFormingAngle(GeometryRenderer& renderer, const glm::vec3& first, const glm::vec3& vertex,
                                          float angle) const
{
    DrawDashedLine(renderer, GeometrySharing(), first, vertex, kDashLength, kLineWidth, kToolColour);
    const Core* core = GetTool()->GetCore();
    std::shared_ptr<TQ::Texture> texture;
    if (LabelTextureFactory* factory = core ? core->GetLabelTextureFactory() : nullptr)
    {
        glm::ivec2 size = kAngleTextSize;
        texture = factory->GetLabelTexture(AngleText(angle), glm::vec4(255.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f),
                                           TextEngine::GetInstance().GetFontStyleIndex("ScaleBar"), size, false);
    }
    renderer.AddVertex(vertex + kAngleTextOffset, kBillboardSize, kBillboardColour);
    renderer.SetTexture(texture, kAngleTextSize, kAngleTextSize / 2);
    renderer.CommitBillboards();
}

void MeasuringToolLogic::Update(float /*seconds*/)
{
    VoxelProject* project = CurrentProject();
    const std::shared_ptr<MeasuringToolManager> store = project ? project->GetMeasuringToolManager() : nullptr;
    if (!store || !project->GetTransformation())
    {
        ClearInProgress();
        m_angleClicks = 0;
        // The store the drag wrote into has gone with its project.
        if (m_dragging)
            EndDrag(nullptr);
        m_highlighted = StoredPoint{};
        return;
    }
    // Lists rebuilt under the drag (a reload, a delete by the other hand, another
    // project): the point dragged may no longer exist, so the drag ends here.
    if (m_dragging && !m_dragged.IsIn(store))
        EndDrag(store.get());

    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return;
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    const glm::vec3 tip = GetTipInProject();
    const glm::vec3 tipInRoom = project->GetTransformation()->TransformPointToWorld(tip);
    const bool grip = GripPressed();
    const bool capturing = IsCapturing();

    if (renderer && grip)
        DrawDeleteCursor(*renderer, GeometrySharing(), tipInRoom);
    else if (renderer && !capturing && !m_dragging)
    {
        renderer->AddVertex(tipInRoom, kTipSize, kToolColour);
        if (IToolchainGeometrySharing* sharing = GeometrySharing())
            sharing->SharePoints(*renderer);
        renderer->CommitPoints();
    }

    if (!capturing && !m_dragging)
    {
        m_highlighted.slot = *store->UpdateHighlight(tipInRoom, GetTool()->GetHandFlag() ? 1 : 0);
        m_highlighted.store = store;
        m_highlighted.generation = store->GetListGeneration();
    }

    if (m_dragging && !grip)
        MoveDragged(*store, tip);

    if (!m_dragging)
        DrawInProgress(*project, renderer, tip, tipInRoom);
}
