#include "toolchain/components/oniontracker/OnionTrackerToolLogic.h"

#include "core/Core.h"
#include "foundation/oniontrackingmanager/OnionColorTable.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "interactiveobject/ObjectScene.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/oniontracker/OnionTrackerToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>

namespace
{
// Radial callbacks of this tool run when the button is released.
constexpr int kOnionOnRelease = 2;
const char* const kOnionIconFiles[] = {"show.pvr", "hide.pvr", "next_icon.pvr", "previous_icon.pvr"};
// A point comes under the tip within four point radii, in the room.
constexpr float kOnionReach = 4.0f * 0.003f;
// A drag ticks every 2.5 cm of the room.
constexpr float kOnionTickDistance = 0.025f;

bool IsButtonPressed(const TQ::VR::IControllerPtr& controller, TQ::VR::IController::Button button)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return size_t(button) < states.size() && (states[size_t(button)] & TQ::VR::IController::kPressed) != 0;
}

bool BelongsToSeries(const OnionTrackingManager& store, const InteractiveObjectPtr& handle)
{
    for (const auto& entry : store.GetMultiTrackingPoints())
        if (entry.second.m_grabHandle == handle)
            return true;
    return false;
}

float OnionProjectScale(const VoxelProject& project)
{
    const ITransformation* transformation = project.GetTransformation();
    const float scale = transformation ? transformation->GetScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}
} // namespace

OnionTrackerToolLogic::OnionTrackerToolLogic(Tool* tool) : ToolComponent(tool) {}

OnionTrackerToolLogic::~OnionTrackerToolLogic() = default;

VoxelProject* OnionTrackerToolLogic::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

OnionTrackerToolScene* OnionTrackerToolLogic::Scene() const
{
    return dynamic_cast<OnionTrackerToolScene*>(GetScene());
}

bool OnionTrackerToolLogic::IsRestricted() const
{
    const VoxelProject* project = CurrentProject();
    return project && project->GetFrameCount() == 1;
}

void OnionTrackerToolLogic::Pulse(const TQ::VR::IControllerPtr& controller, float strength) const
{
    if (controller)
        controller->SetVibration(strength, 0);
}

glm::vec3 OnionTrackerToolLogic::LocalTip(const VoxelProject& project, const TQ::VR::IControllerPtr& controller) const
{
    const ITransformation* transformation = project.GetTransformation();
    const glm::vec3 tip = GetControllerTip(controller);
    return transformation ? transformation->TransformPointToLocal(tip) : tip;
}

void OnionTrackerToolLogic::Init(const pugi::xml_node& /*element*/)
{
    if (TQ::GLEntryPointsLoaded())
        for (size_t i = 0; i < m_icons.size(); ++i)
            m_icons[i] = TextureManager::GetInstance().GetTexture(kOnionIconFiles[i], false);
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIconFile(RadialDirection::kRight, "next_icon.pvr");
    radial->SetButtonText(RadialDirection::kRight, "Next Frame");
    radial->SetButtonCallback(RadialDirection::kRight, kOnionOnRelease, [this] {
        if (VoxelProject* project = CurrentProject())
            project->LoadNextFrame();
    });
    radial->SetButtonIconFile(RadialDirection::kLeft, "previous_icon.pvr");
    radial->SetButtonText(RadialDirection::kLeft, "Previous Frame");
    radial->SetButtonCallback(RadialDirection::kLeft, kOnionOnRelease, [this] {
        if (VoxelProject* project = CurrentProject())
            project->LoadPreviousFrame();
    });
}

void OnionTrackerToolLogic::StartDragging(OnionTrackingManager& store)
{
    m_isMovingPoint = true;
    store.SetIsDragging(true, GetTool()->GetHandFlag());
    if (!m_target->m_grabbed && m_target->m_onGrab)
        m_target->m_onGrab();
    m_target->m_grabbed = true;
}

void OnionTrackerToolLogic::EndDragging(OnionTrackingManager* store)
{
    m_isMovingPoint = false;
    if (m_target && m_target->m_grabbed && m_target->m_onRelease)
        m_target->m_onRelease();
    if (m_target)
        m_target->m_grabbed = false;
    if (store)
        store->SetIsDragging(false, GetTool()->GetHandFlag());
}

void OnionTrackerToolLogic::PressTrigger(VoxelProject& project, const TQ::VR::IControllerPtr& controller)
{
    OnionTrackingManager& store = *project.GetOnionTrackingManager();
    m_isTriggerHeld = true;
    const int frame = project.GetCurrentFrameId();
    const OnionTrackerToolScene* scene = Scene();
    const int color = scene ? scene->GetColorIndex() : 0;
    if (!m_isMovingPoint && m_target && color != kEraser)
    {
        if (m_isColorSeriesMode)
        {
            store.ChangeSeriesColor(GetOnionColorValue(color), m_target);
            return;
        }
        StartDragging(store);
        Pulse(controller, 1.0f);
        return;
    }
    if (color == kEraser)
    {
        if (!m_target)
            return;
        store.RemovePointFromSeries(frame, m_target);
        Pulse(controller, 1.0f);
        return;
    }
    // A volume that has not loaded a frame yet has none to mark.
    if (m_isMovingPoint || frame < 0)
        return;
    store.CreatePointSeries(frame, LocalTip(project, controller), GetOnionColorValue(color));
    // The new series has the largest id.
    m_target = store.GetMultiTrackingPoints().rbegin()->second.m_grabHandle;
    StartDragging(store);
    Pulse(controller, 1.0f);
}

void OnionTrackerToolLogic::RefreshShowButton(VoxelProject& project)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    const bool shown = project.GetOnionTrackingManager()->GetShowPoints();
    radial->SetButtonIconFile(RadialDirection::kUp, shown ? "hide.pvr" : "show.pvr");
    radial->SetButtonText(RadialDirection::kUp, shown ? "Hide Points" : "Show Points");
    Core* core = GetTool()->GetCore();
    // The store of the project pressed on, kept even if the project closes meanwhile.
    const std::shared_ptr<OnionTrackingManager> store = project.GetOnionTrackingManager();
    radial->SetButtonCallback(RadialDirection::kUp, kOnionOnRelease, [core, store, shown] {
        store->SetShowPoints(!shown);
        if (core->HasBoundProject())
            if (VoxelProject* attached = core->GetAttachedProject())
                attached->GetOnionTrackingManager()->SetShowPoints(!shown);
    });
}

bool OnionTrackerToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                          TQ::VR::IController::Button button)
{
    VoxelProject* project = CurrentProject();
    switch (button)
    {
    case TQ::VR::IController::Trigger:
        if (!project)
            return false;
        PressTrigger(*project, controller);
        return true;
    case TQ::VR::IController::Pad:
        if (project)
            RefreshShowButton(*project);
        return false;
    case TQ::VR::IController::Grip:
        if (OnionTrackerToolScene* scene = Scene(); scene && scene->GetColorIndex() != kEraser)
            scene->SetColorIndex(kEraser);
        return false;
    default:
        return false;
    }
}

bool OnionTrackerToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                           TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Grip)
    {
        if (OnionTrackerToolScene* scene = Scene())
            scene->SetColorIndex(scene->GetPreviousColorIndex());
        return false;
    }
    if (button != TQ::VR::IController::Trigger)
        return false;
    m_isTriggerHeld = false;
    if (m_isMovingPoint)
    {
        VoxelProject* project = CurrentProject();
        OnionTrackingManager* store = project ? project->GetOnionTrackingManager().get() : nullptr;
        EndDragging(store);
        // The drag is shared once, when it ends.
        if (store)
            store->UpdateWorldState();
        Pulse(controller, 1.0f);
    }
    return true;
}

void OnionTrackerToolLogic::Update(float /*seconds*/)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    OnionTrackerToolScene* scene = Scene();
    // The eraser never outlives the grip.
    if (scene && scene->GetColorIndex() == kEraser && !IsButtonPressed(controller, TQ::VR::IController::Grip))
        scene->SetColorIndex(scene->GetPreviousColorIndex());

    VoxelProject* project = CurrentProject();
    if (!project)
        return;
    OnionTrackingManager& store = *project->GetOnionTrackingManager();
    // A target whose series is gone (deleted, or the list rebuilt) is dropped.
    if (m_target && !BelongsToSeries(store, m_target))
    {
        if (m_isMovingPoint)
            EndDragging(&store);
        m_target = nullptr;
    }
    const glm::vec3 p = LocalTip(*project, controller);
    const float scale = OnionProjectScale(*project);
    if (!m_isMovingPoint)
    {
        InteractiveObjectPtr nearest = store.GetObjectScene()->FindNearest(p, kOnionReach / scale);
        // A point that comes under the tip is announced.
        if (nearest && nearest != m_target && !m_isTriggerHeld)
            Pulse(controller, 1.0f);
        m_target = std::move(nearest);
    }
    else if (m_target)
    {
        if (glm::distance(p, m_lastHapticPosition) > kOnionTickDistance / scale)
        {
            m_lastHapticPosition = p;
            Pulse(controller, 0.5f);
        }
        m_target->m_position = p;
        m_target->m_rotation = glm::mat4(1.0f);
    }
    if (!(m_isTriggerHeld && !m_isMovingPoint))
        store.SetHighlightedPoint(m_target);
}
