#include "toolchain/components/drawingtool/DrawingToolLogic.h"

#include "core/Core.h"
#include "core/CoreProjectHost.h"
#include "core/CoreSharedAnswers.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace
{
constexpr int kConnected = 2;
constexpr int kNarrationRecording = 1;
// A cube whose corners lie on the brush sphere.
constexpr float kCubeHalfEdge = 0.57735056f;

constexpr const char* kPreviousIcon = "previous_icon.pvr";
constexpr const char* kNextIcon = "next_icon.pvr";
constexpr const char* kClearIcon = "x.pvr";
constexpr const char* kPlaneIcon = "stopIcon.pvr";
constexpr const char* kCubeIcon = "singleVolume.pvr";

bool IsDrawingButtonPressed(const TQ::VR::IControllerPtr& controller, TQ::VR::IController::Button button)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    const size_t index = size_t(button);
    return index < states.size() && (states[index] & TQ::VR::IController::kPressed) != 0;
}

glm::ivec3 ColorOf(const DrawingNode& node)
{
    return glm::clamp(glm::ivec3(node.color), glm::ivec3(0), glm::ivec3(255));
}
} // namespace

DrawingToolLogic::DrawingToolLogic(Tool* tool) : ToolComponent(tool) {}

DrawingToolLogic::~DrawingToolLogic() = default;

Core* DrawingToolLogic::GetCore() const
{
    return GetTool() ? GetTool()->GetCore() : nullptr;
}

DrawingManager* DrawingToolLogic::GetStore() const
{
    const Core* core = GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    return project ? project->GetDrawingManager().get() : nullptr;
}

bool DrawingToolLogic::Hand() const
{
    return GetTool()->GetHandFlag();
}

bool DrawingToolLogic::IsSharing() const
{
    const Core* core = GetCore();
    if (!core)
        return false;
    const CoreSharedAnswers shared(*core);
    return shared.GetClientState() == kConnected || shared.GetNarrationState() == kNarrationRecording;
}

void DrawingToolLogic::ShareNode(const DrawingNode& node)
{
    Core* core = GetCore();
    CoreProjectHost* projects = core ? core->GetProjectHost() : nullptr;
    if (IProjectSharing* sharing = projects ? projects->GetSharing() : nullptr)
        sharing->UpdateDrawingPoints(node.ToRecord());
}

// The radial actions.

void DrawingToolLogic::Undo()
{
    if (DrawingManager* store = GetStore())
        store->UndoStroke();
}

void DrawingToolLogic::Redo()
{
    if (DrawingManager* store = GetStore())
        store->RedoStroke();
}

void DrawingToolLogic::Clear()
{
    if (DrawingManager* store = GetStore())
        store->ClearAllStrokes(false);
}

void DrawingToolLogic::SwapBrush()
{
    if (DrawingManager* store = GetStore())
        store->SetBrushType(store->GetBrushType(Hand()) != 0 ? 0 : 1, Hand());
}

void DrawingToolLogic::NextColor()
{
    if (DrawingManager* store = GetStore())
        store->CycleColorIndex(store->GetColorIndex(Hand()) + 1, Hand());
}

void DrawingToolLogic::PrevColor()
{
    if (DrawingManager* store = GetStore())
        store->CycleColorIndex(store->GetColorIndex(Hand()) - 1, Hand());
}

void DrawingToolLogic::Init(const pugi::xml_node& /*element*/)
{
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIconFile(RadialDirection::kUp, kPlaneIcon);
        radial->SetButtonText(RadialDirection::kUp, "Swap Brush");
        radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, [this] { SwapBrush(); });
        radial->SetButtonIconFile(RadialDirection::kDown, kClearIcon);
        radial->SetButtonText(RadialDirection::kDown, "Clear");
        radial->SetButtonCallback(RadialDirection::kDown, BaseRadialMenuComponent::OnRelease, [this] { Clear(); });
        radial->SetButtonIconFile(RadialDirection::kLeft, kPreviousIcon);
        radial->SetButtonText(RadialDirection::kLeft, "Undo");
        radial->SetButtonCallback(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease, [this] { Undo(); });
        radial->SetButtonIconFile(RadialDirection::kRight, kNextIcon);
        radial->SetButtonText(RadialDirection::kRight, "Redo");
        radial->SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease, [this] { Redo(); });
    }
    m_dial.m_slotCount[0] = kDialSlots;
    m_dial.m_wrap = false;
    m_dial.m_inertia[0] = false;
    m_dial.m_angle[0] = 0.0f;
    m_dial.m_onSlotChanged = [this] {
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
    };
}

// Buttons.

bool DrawingToolLogic::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Trigger)
    {
        m_drawing = true;
        return true;
    }
    if (button == TQ::VR::IController::Grip)
    {
        if (DrawingManager* store = GetStore())
        {
            store->SetChosenColorIndex(store->GetColorIndex(Hand()), Hand());
            store->SetColorIndex(DrawingManager::kEraserColor, Hand());
        }
        return true;
    }
    return false;
}

bool DrawingToolLogic::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Trigger)
    {
        if (DrawingManager* store = GetStore();
            store && store->GetColorIndex(Hand()) != DrawingManager::kEraserColor && !m_stroke.empty())
            FinishStroke(*store);
        m_drawing = false;
        return true;
    }
    if (button == TQ::VR::IController::Grip)
    {
        if (DrawingManager* store = GetStore())
            store->SetColorIndex(store->GetChosenColorIndex(Hand()), Hand());
        return true;
    }
    return false;
}

bool DrawingToolLogic::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                     TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Pad)
        return false;
    m_dial.BeginTouch(controller);
    m_dialSlotSeen = 0;
    return true;
}

bool DrawingToolLogic::ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                       TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Pad)
        return false;
    m_dial.m_touching = false;
    m_dialSlotSeen = 0;
    return true;
}

// The frame.

void DrawingToolLogic::FinishStroke(DrawingManager& store)
{
    store.AddStroke(m_stroke);
    m_stroke.clear();
    ++m_strokeCounter;
}

void DrawingToolLogic::UpdateRadialButtons(DrawingManager& store)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    // In a session or while recording the strokes cannot be undone: the left and
    // right buttons step the colour instead.
    const int mode = IsSharing() ? 1 : 0;
    if (mode != m_radialMode)
    {
        m_radialMode = mode;
        radial->SetButtonIconFile(RadialDirection::kLeft, kPreviousIcon);
        radial->SetButtonIconFile(RadialDirection::kRight, kNextIcon);
        if (mode == 1)
        {
            radial->SetButtonText(RadialDirection::kLeft, "Prev Color");
            radial->SetButtonCallback(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease,
                                      [this] { PrevColor(); });
            radial->SetButtonText(RadialDirection::kRight, "Next Color");
            radial->SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease,
                                      [this] { NextColor(); });
        }
        else
        {
            radial->SetButtonText(RadialDirection::kLeft, "Undo");
            radial->SetButtonCallback(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease, [this] { Undo(); });
            radial->SetButtonText(RadialDirection::kRight, "Redo");
            radial->SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease, [this] { Redo(); });
        }
    }
    const int brushType = store.GetBrushType(Hand());
    if (brushType != m_cachedBrushType)
    {
        m_cachedBrushType = brushType;
        radial->SetButtonIconFile(RadialDirection::kUp, brushType == 1 ? kCubeIcon : kPlaneIcon);
        radial->SetButtonText(RadialDirection::kUp, "Swap Brush");
        radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, [this] { SwapBrush(); });
    }
}

void DrawingToolLogic::Erase(DrawingManager& store, const glm::vec3& tip, const glm::vec3& orientation, float scale)
{
    const float reach = m_radius / scale;
    for (int i = 0; size_t(i) < store.GetLocalStrokes().size(); ++i)
    {
        const DrawingManager::Stroke& stroke = store.GetLocalStrokes()[size_t(i)];
        for (const DrawingNode& node : stroke)
            if (glm::distance(node.position, tip) < reach)
            {
                // The stroke that moves into index i is looked at in a later frame.
                store.EraseStroke(i);
                break;
            }
    }
    if (!IsSharing())
        return;
    // Erase nodes are throttled in the room, where the brush radius is measured.
    const Core* core = GetCore();
    const VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const ITransformation* t = project ? project->GetTransformation() : nullptr;
    const glm::mat4 m = t ? t->GetTransform() : glm::mat4(1.0f);
    const glm::vec3 roomTip(m * glm::vec4(tip, 1.0f));
    const glm::vec3 roomLast(m * glm::vec4(m_lastPoint, 1.0f));
    if (glm::distance(roomTip, roomLast) <= kEraseSendDistance)
        return;
    DrawingNode node;
    node.position = tip;
    node.orientation = orientation;
    node.color = glm::vec3(store.GetBrushColor(Hand()));
    node.size = reach;
    node.strokeId = kEraseStrokeId;
    node.command = DrawingNode::Erase;
    ShareNode(node);
    m_lastPoint = tip;
}

void DrawingToolLogic::Paint(DrawingManager& store, const glm::vec3& tip, const glm::vec3& orientation, float scale)
{
    const glm::vec3 d = tip - m_lastPoint;
    if (glm::dot(d, d) <= kMinNodeDistanceSquared)
        return;
    DrawingNode node;
    node.position = tip;
    node.orientation = orientation;
    node.color = glm::vec3(store.GetBrushColor(Hand()));
    node.size = m_radius / scale;
    node.strokeId = m_strokeCounter;
    node.command = DrawingNode::Add;
    node.brushType = store.GetBrushType(Hand());
    m_stroke.push_back(node);
    ShareNode(node);
    m_lastPoint = tip;
}

void DrawingToolLogic::DrawCurrentStroke(DrawingManager& store)
{
    const Core* core = GetCore();
    const VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const ITransformation* t = project ? project->GetTransformation() : nullptr;
    const glm::mat4 m = t ? t->GetCorrectedTransform() : glm::mat4(1.0f);
    const float scale = t ? t->GetScale() : 1.0f;
    const glm::mat3 rotation(m);
    for (const DrawingNode& node : m_stroke)
        store.DrawSegment(glm::vec3(m * glm::vec4(node.position, 1.0f)), scale * node.size, ColorOf(node),
                          rotation * node.orientation);
    store.CloseBatch();
    store.AddBatchBrushType(m_stroke.front().brushType);
}

void DrawingToolLogic::DrawCursor(DrawingManager& store)
{
    Core* core = GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!renderer || !controller)
        return;
    const glm::vec3 tip = GetControllerTip(controller);
    const glm::mat3 r(GetControllerWorldOrientation(controller));
    const float size = m_cursorRadius;
    if (store.GetBrushType(Hand()) == 0)
    {
        const glm::ivec3 red(255, 0, 0);
        renderer->AddOpaqueVertex(tip + r * glm::vec3(-size, 0.5f * size, 0.0f), size, red);
        renderer->AddOpaqueVertex(tip + r * glm::vec3(size, 0.5f * size, 0.0f), size, red);
        renderer->AddOpaqueVertex(tip + r * glm::vec3(-size, -0.5f * size, 0.0f), size, red);
        renderer->SetTexture(store.GetBrushTexture(Hand()), glm::ivec2(1, 1), glm::ivec2(0, 0));
        renderer->CommitPlanes();
        return;
    }
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), tip) * glm::mat4(r) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(size * kCubeHalfEdge));
    renderer->AddBox(placement, store.GetBrushColor(Hand()));
    renderer->CommitBoxes();
}

void DrawingToolLogic::Update(float seconds)
{
    DrawingManager* store = GetStore();
    const Core* core = GetCore();
    const VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!store || !project)
        return;
    const bool hand = Hand();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();

    // A missed grip release still ends erasing.
    if (!IsDrawingButtonPressed(controller, TQ::VR::IController::Grip) &&
        store->GetColorIndex(hand) == DrawingManager::kEraserColor)
        store->SetColorIndex(store->GetChosenColorIndex(hand), hand);

    m_dial.Update(controller, seconds);
    if (m_dial.m_currentSlot[0] != m_dialSlotSeen && m_dial.m_moved)
        m_radius = m_cursorRadius = float(m_dial.m_currentSlot[0] + 1) * kRadiusStep;
    m_dialSlotSeen = m_dial.m_currentSlot[0];

    const ITransformation* t = project->GetTransformation();
    const float scale = t && t->GetScale() != 0.0f ? t->GetScale() : 1.0f;
    const glm::vec3 tip = GetControllerTipInProject(controller);
    const glm::mat4 inverse = t ? t->GetCorrectedInverseTransform() : glm::mat4(1.0f);
    const glm::vec3 orientation((inverse * GetControllerWorldPose(controller))[2]);

    UpdateRadialButtons(*store);

    if (m_drawing)
    {
        if (store->GetColorIndex(hand) == DrawingManager::kEraserColor)
            Erase(*store, tip, orientation, scale);
        else
            Paint(*store, tip, orientation, scale);
        if (store->GetColorIndex(hand) != DrawingManager::kEraserColor && !m_stroke.empty())
            DrawCurrentStroke(*store);
    }
    DrawCursor(*store);

    // A missed trigger release still ends the stroke.
    if (!IsDrawingButtonPressed(controller, TQ::VR::IController::Trigger) && !m_stroke.empty() &&
        store->GetColorIndex(hand) != DrawingManager::kEraserColor)
        FinishStroke(*store);
}
