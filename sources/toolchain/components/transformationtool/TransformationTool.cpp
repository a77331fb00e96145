#include "toolchain/components/transformationtool/TransformationTool.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/DefaultToolObjectMover.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/HalfTurn.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqscene/MeshCollider.h"
#include "vrselector/VRSelector.h"
#include "tqframework/camera/FiniteMatrix.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>
#include <memory>

using TQ::VR::IController;

bool TransformationTool::s_currentPicked = false;
bool TransformationTool::s_attachedPicked = false;
bool TransformationTool::s_projectLock = false;
glm::mat4 TransformationTool::s_snapshotCurrent{1.0f};
glm::mat4 TransformationTool::s_snapshotCurrentInverse{1.0f};
glm::mat4 TransformationTool::s_snapshotAttached{1.0f};
glm::mat4 TransformationTool::s_snapshotAttachedInverse{1.0f};
glm::vec3 TransformationTool::s_startDirCurrent{0.0f};
glm::vec3 TransformationTool::s_startMidCurrent{0.0f};
glm::vec3 TransformationTool::s_startDirAttached{0.0f};
glm::vec3 TransformationTool::s_startMidAttached{0.0f};
std::vector<PointPair> TransformationTool::s_pointSet(1);
bool TransformationTool::s_awaitingSecondPoint = false;

namespace
{
// A hand that has travelled this far in the world since the last pulse gets the next.
constexpr float kTransformPulseTravel = 0.05f;
constexpr float kTransformPulseStrength = 0.5f;
// The tip's reach into a surface that counts as touching it, in the surface's units.
constexpr float kSurfaceTouchRadius = 0.05f;
constexpr float kTransformRayReach = 1e16f;
// The tip lies this far ahead of the controller, scaled by the volume's transform.
constexpr float kTipReach = 0.07f;
const glm::ivec4 kPickedBoxColour(222, 180, 87, 255);
const glm::ivec4 kIdleBoxColour(76, 157, 189, 100);

bool IsHeldDown(const TQ::VR::IControllerPtr& controller, IController::Button button)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& words = controller->GetButtonStates();
    return size_t(button) < words.size() && (words[size_t(button)] & IController::kPressed) != 0;
}

std::shared_ptr<MeshSet> MeshSetOf(const BaseProject* project)
{
    return project ? project->GetMeshSet() : nullptr;
}

// The surface that the tools move: the project's store names one as selected and the
// set holds a selected mesh.
std::shared_ptr<SurfaceMesh> SelectedSurfaceOf(const BaseProject* project)
{
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    const std::shared_ptr<MeshSet> set = MeshSetOf(project);
    if (!store || !store->GetSelectedMesh() || !set)
        return nullptr;
    return set->GetFirstSelectedMesh();
}

glm::mat4 MeshSetTransformOf(const BaseProject* project)
{
    const std::shared_ptr<MeshSet> set = MeshSetOf(project);
    return set ? set->GetTransform() : glm::mat4(1.0f);
}

glm::mat4 SurfaceSnapshotOf(const BaseProject* project)
{
    const std::shared_ptr<SurfaceMesh> surface = SelectedSurfaceOf(project);
    return MeshSetTransformOf(project) * (surface ? surface->GetTransform() : glm::mat4(1.0f));
}

glm::mat4 VolumeTransformOf(const BaseProject* project)
{
    const ITransformation* t = project ? project->GetTransformation() : nullptr;
    return t ? t->GetVolumeTransform() : glm::mat4(1.0f);
}

glm::vec3 ApplyToPoint(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

glm::vec3 ApplyLinear(const glm::mat4& m, const glm::vec3& v)
{
    return glm::vec3(m * glm::vec4(v, 0.0f));
}
} // namespace

TransformationTool::TransformationTool(Tool* tool) : ToolComponent(tool)
{
    s_currentPicked = false;
    s_attachedPicked = false;
    s_projectLock = false;
    ClearPointSet();
}

TransformationTool::ProjectState TransformationTool::GetProjects() const
{
    ProjectState p;
    const Core* core = GetTool()->GetCore();
    if (!core)
        return p;
    // A project that is not placed yet has nothing to move.
    p.current = core->GetProject();
    if (p.current && !p.current->GetTransformation())
        p.current = nullptr;
    p.attached = p.current ? core->GetAttachedProject() : nullptr;
    if (p.attached && !p.attached->GetTransformation())
        p.attached = nullptr;
    if (p.current)
    {
        p.surfacesCurrent = p.current->GetMoveMeshOnly();
        p.selectedCurrent = SelectedSurfaceOf(p.current) != nullptr;
    }
    if (p.attached)
    {
        p.surfacesAttached = p.attached->GetMoveMeshOnly();
        p.selectedAttached = SelectedSurfaceOf(p.attached) != nullptr;
    }
    return p;
}

TQ::VR::IControllerPtr TransformationTool::OtherController() const
{
    const DefaultToolDevices* devices = GetDevices();
    if (!devices)
        return nullptr;
    const TQ::VR::IControllerPtr primary = devices->GetPrimaryController();
    return GetTool()->GetController() == primary ? devices->GetSecondaryController() : primary;
}

TransformationTool* TransformationTool::OtherTool(const TQ::VR::IControllerPtr& other) const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const std::shared_ptr<Tool> tool = toolchain && other ? toolchain->GetActiveTool(other) : nullptr;
    TransformationTool* found = tool ? tool->GetComponent<TransformationTool>() : nullptr;
    return found == this ? nullptr : found;
}

glm::mat4 TransformationTool::PoseInProject(const BaseProject& project, bool surfacesOnly,
                                            const TQ::VR::IControllerPtr& controller) const
{
    const glm::vec3 w = GetControllerWorldPosition(controller);
    const glm::mat3 r(GetControllerWorldOrientation(controller));
    const ITransformation* t = project.GetTransformation();
    if (!t)
        return glm::translate(glm::mat4(1.0f), w) * glm::mat4(r);
    const glm::vec3 position = surfacesOnly ? t->TransformPointToLocal(w) : t->TransformPoint(w);
    const glm::mat3 frame(surfacesOnly ? t->GetRotation() : t->GetParentTransform());
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4(glm::transpose(frame) * r);
}

void TransformationTool::BeginGrab(GrabRecord& record, const TQ::VR::IControllerPtr& controller) const
{
    const ProjectState p = GetProjects();
    if (!p.current)
        return;
    record.startPoseCurrent = PoseInProject(*p.current, p.surfacesCurrent, controller);
    record.startPoseAttached = p.attached ? PoseInProject(*p.attached, p.surfacesAttached, controller)
                                          : GetControllerWorldPose(controller);
}

std::pair<glm::vec3, glm::vec3> TransformationTool::GetControllerTipsInProject(bool attached) const
{
    const ProjectState p = GetProjects();
    BaseProject* project = attached && p.attached ? p.attached : p.current;
    const ITransformation* t = project ? project->GetTransformation() : nullptr;
    const DefaultToolDevices* devices = GetDevices();
    TQ::VR::IControllerPtr first = devices ? devices->GetPrimaryController() : nullptr;
    const TQ::VR::IControllerPtr second = devices ? devices->GetSecondaryController() : nullptr;
    if (!first)
        first = second;
    if (!t || !first)
        return {glm::vec3(0.0f), glm::vec3(0.0f)};

    const bool surfacesOnly = p.surfacesCurrent || (p.attached && p.surfacesAttached);
    const glm::mat3 frame(surfacesOnly ? t->GetRotation() : t->GetParentTransform());
    const glm::mat3 volume = kTipReach * glm::mat3(t->GetVolumeTransform());
    const Core* core = GetTool()->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    const auto tipOf = [&](const TQ::VR::IControllerPtr& controller) {
        const glm::mat3 r(world ? world->TransformMatrix(controller->GetOrientation()) : controller->GetOrientation());
        const glm::vec3 offset = volume * glm::transpose(frame) * r * glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec3 roomTip = controller->GetPosition() + offset;
        const glm::vec3 w = world ? world->TransformPoint(roomTip) : roomTip;
        return surfacesOnly ? t->TransformPointToLocal(w) : t->TransformPoint(w);
    };
    const glm::vec3 t1 = tipOf(first);
    return {t1, second ? tipOf(second) : t1};
}

bool TransformationTool::IsPointInProjectBox(const glm::vec3& world, const ITransformation& transformation,
                                             float radius)
{
    const glm::vec3 p = transformation.TransformPointToLocal(world);
    const float r = radius / transformation.GetScale();
    const TransformationBox box = transformation.GetBoundingBox();
    for (int axis = 0; axis < 3; ++axis)
        if (!(box.min[axis] < p[axis] + r && box.max[axis] > p[axis] - r))
            return false;
    return true;
}

void TransformationTool::SetSnapshot(bool attached, const glm::mat4& snapshot)
{
    (attached ? s_snapshotAttached : s_snapshotCurrent) = snapshot;
    (attached ? s_snapshotAttachedInverse : s_snapshotCurrentInverse) = glm::inverse(snapshot);
}

void TransformationTool::Take(GrabTarget target, PlacementOf placementOf, const BaseProject* current,
                              const BaseProject* attached)
{
    if (target == Current || target == Both)
        SetSnapshot(false, placementOf(current));
    if (target == Attached || target == Both)
        SetSnapshot(true, placementOf(attached));
    m_grab.grabTarget = target;
}

bool TransformationTool::PickMeshUnderTip(bool attached, const TQ::VR::IControllerPtr& controller)
{
    BaseProject* project = attached ? static_cast<BaseProject*>(GetProjects().attached)
                                    : static_cast<BaseProject*>(BaseProject::ToVoxelProject(GetProjects().current));
    const std::shared_ptr<MeshSet> set = MeshSetOf(project);
    if (!set)
        return false;
    const glm::vec3 tip = GetControllerTip(controller);
    for (const std::shared_ptr<SurfaceMesh>& surface : set->GetMeshes())
    {
        MeshCollider* collider = surface ? surface->GetCollider() : nullptr;
        if (!collider)
            continue;
        // The surface's world matrix holds the project's placement, so the tip is met
        // wherever the project stands.
        const glm::mat4 toSurface = glm::inverse(set->GetMeshWorldTransform(surface));
        const glm::vec3 local = ApplyToPoint(toSurface, tip);
        if (!std::isfinite(local.x + local.y + local.z))
            continue;
        float distance = 0.0f;
        int crossings = 0;
        const bool crossed = collider->RayCast(local, glm::vec3(1.0f, 0.0f, 0.0f), distance, crossings) &&
                             distance <= kTransformRayReach && crossings % 2 == 1;
        if (!crossed && !collider->SphereOverlap(local, kSurfaceTouchRadius))
            continue;
        SetSnapshot(attached, set->GetTransform());
        m_grab.grabTarget = attached ? Attached : Current;
        (attached ? s_attachedPicked : s_currentPicked) = true;
        return true;
    }
    return false;
}

bool TransformationTool::TakeCurrentSide(const ProjectState& p, const TQ::VR::IControllerPtr& controller, bool pick)
{
    if (p.surfacesCurrent && p.selectedCurrent)
    {
        Take(Current, SurfaceSnapshotOf, p.current, nullptr);
        return p.attached != nullptr;
    }
    if (p.surfacesCurrent && !p.attached)
    {
        Take(Current, MeshSetTransformOf, p.current, nullptr);
        return false;
    }
    if (p.surfacesCurrent && !p.selectedAttached)
    {
        if (pick)
            PickMeshUnderTip(false, controller);
        return true;
    }
    if (!p.surfacesCurrent && !p.attached)
    {
        Take(Current, VolumeTransformOf, p.current, nullptr);
        return false;
    }
    return true;
}

void TransformationTool::RebaseOtherHand(const TQ::VR::IControllerPtr& other)
{
    TransformationTool* otherTool = OtherTool(other);
    if (!otherTool)
        return;
    const int theirs = otherTool->m_grab.grabTarget;
    const int mine = m_grab.grabTarget;
    const bool compatible = (theirs == Both && (mine == Current || mine == Attached)) ||
                            (mine == Both && (theirs == Current || theirs == Attached));
    if (theirs == None || theirs == mine || compatible)
        BeginGrab(otherTool->m_grab, other);
}

bool TransformationTool::IsNarrationPlaying() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    return playback && playback->GetNarrationState() == IToolchainPlayback::kPlaying;
}

bool TransformationTool::IsKeyFrameCapturing() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    return playback && playback->IsKeyFrameCapturing();
}

bool TransformationTool::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                       TQ::VR::IController::Button button)
{
    const ProjectState p = GetProjects();
    if (!p.current)
        return false;
    if (button == IController::Pad)
    {
        const DefaultToolDevices* devices = GetDevices();
        const bool primary = devices && controller && controller == devices->GetPrimaryController();
        if (!ConfigManager::GetBoolVariable(primary ? "primaryTeleport" : "secondaryTeleport"))
            return true;
        const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
        const ToolchainServices services = toolchain ? toolchain->GetServices() : ToolchainServices();
        if (services.exhibitMode && services.exhibitMode->GetIsExhibitMode())
            return true;
        return services.playback && services.playback->IsKeyFrameCapturing() &&
               services.playback->GetNarrationState() == IToolchainPlayback::kPlaying;
    }
    if (button != IController::Trigger && button != IController::Grip)
        return false;
    if (m_pointSetMode != NoPointSet)
    {
        // The trigger places registration points; on a point it drags it instead.
        if (button != IController::Trigger)
            return false;
        if (!m_pointHovered)
            PlacePoint(controller);
        return true;
    }

    std::pair<glm::vec3, glm::vec3> tips = GetControllerTipsInProject(false);
    if (p.attached && p.surfacesAttached && (p.selectedAttached || !p.surfacesCurrent))
        tips = GetControllerTipsInProject(true);
    BeginGrab(m_grab, controller);
    const glm::vec3 tip = GetControllerTip(controller);

    if (TakeCurrentSide(p, controller, true) && p.attached)
    {
        BaseProject* a = p.attached;
        if (p.surfacesAttached && p.selectedAttached)
        {
            Take(Attached, SurfaceSnapshotOf, nullptr, a);
        }
        else if (p.surfacesAttached && p.surfacesCurrent && !p.selectedCurrent)
        {
            PickMeshUnderTip(true, controller);
            if (s_attachedPicked && !s_currentPicked)
            {
                tips = GetControllerTipsInProject(true);
                Take(Attached, MeshSetTransformOf, nullptr, a);
            }
            else if (s_currentPicked && !s_attachedPicked)
            {
                Take(Current, MeshSetTransformOf, p.current, nullptr);
            }
            else if (!s_currentPicked && !s_attachedPicked)
            {
                Take(Both, MeshSetTransformOf, p.current, a);
            }
        }
        else if (p.surfacesAttached && !p.surfacesCurrent)
        {
            Take(Attached, MeshSetTransformOf, nullptr, a);
        }
        else if (!p.surfacesAttached && p.surfacesCurrent && !p.selectedCurrent)
        {
            Take(Current, MeshSetTransformOf, p.current, nullptr);
        }
        else if (!p.surfacesAttached && !p.surfacesCurrent)
        {
            if (!s_projectLock && IsPointInProjectBox(tip, *p.current->GetTransformation(), 0.0f))
            {
                Take(Current, VolumeTransformOf, p.current, nullptr);
                s_currentPicked = true;
            }
            else if (!s_projectLock && IsPointInProjectBox(tip, *a->GetTransformation(), 0.0f))
            {
                Take(Attached, VolumeTransformOf, nullptr, a);
                s_attachedPicked = true;
            }
            else
            {
                Take(Both, VolumeTransformOf, p.current, a);
            }
        }
    }

    RebaseOtherHand(other);
    const auto [t1, t2] = tips;
    s_startDirCurrent = ApplyLinear(s_snapshotCurrentInverse, t1 - t2);
    s_startMidCurrent = ApplyToPoint(s_snapshotCurrentInverse, 0.5f * (t1 + t2));
    s_startDirAttached = ApplyLinear(s_snapshotAttachedInverse, t1 - t2);
    s_startMidAttached = ApplyToPoint(s_snapshotAttachedInverse, 0.5f * (t1 + t2));

    if (button == IController::Trigger && IsNarrationPlaying())
    {
        const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
        if (IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr)
            playback->PauseNarration();
    }
    return true;
}

bool TransformationTool::IsOtherHoldingTrigger(const TQ::VR::IControllerPtr& other) const
{
    return IsHeldDown(other, IController::Trigger);
}

bool TransformationTool::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                        TQ::VR::IController::Button button)
{
    const ProjectState p = GetProjects();
    if (!p.current)
        return false;
    if (m_pointSetMode != NoPointSet)
    {
        m_pointHovered = false;
        return true;
    }
    if (button != IController::Trigger && button != IController::Grip)
        return false;

    const glm::vec3 tip = GetControllerTip(controller);
    const glm::vec3 otherTip = other ? GetControllerTip(other) : glm::vec3(0.0f);
    const bool otherHeld = IsOtherHoldingTrigger(other);

    if (TakeCurrentSide(p, controller, false) && p.attached)
    {
        BaseProject* a = p.attached;
        if (p.surfacesAttached && p.selectedAttached)
        {
            Take(Attached, SurfaceSnapshotOf, nullptr, a);
        }
        else if (p.surfacesAttached && p.surfacesCurrent && !p.selectedCurrent)
        {
            const TransformationTool* otherTool = other ? OtherTool(other) : nullptr;
            const int theirs = otherTool ? otherTool->m_grab.grabTarget : None;
            if (!otherTool)
            {
                s_currentPicked = false;
                s_attachedPicked = false;
            }
            else if (theirs == Attached && otherHeld)
            {
                s_attachedPicked = true;
                s_currentPicked = false;
                Take(Attached, MeshSetTransformOf, nullptr, a);
            }
            else if (theirs == Current && otherHeld)
            {
                s_attachedPicked = false;
                s_currentPicked = true;
                Take(Current, MeshSetTransformOf, p.current, nullptr);
            }
            else
            {
                s_currentPicked = false;
                s_attachedPicked = false;
                Take(Both, MeshSetTransformOf, p.current, a);
            }
        }
        else if (p.surfacesAttached && !p.surfacesCurrent)
        {
            Take(Attached, MeshSetTransformOf, nullptr, a);
        }
        else if (!p.surfacesAttached && p.surfacesCurrent && !p.selectedCurrent)
        {
            Take(Current, MeshSetTransformOf, p.current, nullptr);
        }
        else if (!p.surfacesAttached && !p.surfacesCurrent)
        {
            const ITransformation& tc = *p.current->GetTransformation();
            const ITransformation& ta = *a->GetTransformation();
            const bool otherInCurrent = other && IsPointInProjectBox(otherTip, tc, 0.0f);
            const bool otherInAttached = other && IsPointInProjectBox(otherTip, ta, 0.0f);
            if (!s_projectLock && IsPointInProjectBox(tip, tc, 0.0f))
            {
                Take(Current, VolumeTransformOf, p.current, nullptr);
                if (!(otherInCurrent && otherHeld))
                    s_currentPicked = false;
            }
            else if (!s_projectLock && IsPointInProjectBox(tip, ta, 0.0f))
            {
                Take(Attached, VolumeTransformOf, nullptr, a);
                if (!(otherInAttached && otherHeld))
                    s_attachedPicked = false;
            }
            else
            {
                Take(Both, VolumeTransformOf, p.current, a);
                if ((!otherInCurrent && !otherInAttached) || !otherHeld)
                {
                    s_currentPicked = false;
                    s_attachedPicked = false;
                }
            }
        }
    }

    RebaseOtherHand(other);
    if (m_grab.grabTarget != None)
        m_grab.startPoseCurrent = glm::mat4(1.0f);
    m_grab.grabTarget = None;

    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr)
        playback->RecordWorldStateKeyFrame();
    UpdateGrabFeedback(controller, p.surfacesCurrent || (p.attached && p.surfacesAttached));
    return true;
}

bool TransformationTool::FollowController(const TQ::VR::IControllerPtr& controller)
{
    const ProjectState p = GetProjects();
    if (!controller || !p.current || m_grab.grabTarget == None)
        return false;
    const glm::vec3 w = GetControllerWorldPosition(controller);
    if (glm::distance(w, m_grab.lastPulsePosition) > kTransformPulseTravel)
    {
        m_grab.lastPulsePosition = w;
        controller->SetVibration(kTransformPulseStrength, 0);
    }
    const glm::mat4 poseP = PoseInProject(*p.current, p.surfacesCurrent, controller);
    const glm::mat4 poseA =
        p.attached ? PoseInProject(*p.attached, p.surfacesAttached, controller) : poseP;
    m_grab.resultCurrent = poseP * glm::inverse(m_grab.startPoseCurrent) * s_snapshotCurrent;
    m_grab.resultAttached = poseA * glm::inverse(m_grab.startPoseAttached) * s_snapshotAttached;
    return true;
}

void TransformationTool::ApplyToSurface(BaseProject* project, const glm::mat4& result) const
{
    const std::shared_ptr<MeshSet> set = MeshSetOf(project);
    const std::shared_ptr<SurfaceMesh> surface = SelectedSurfaceOf(project);
    if (!set || !surface)
        return;
    const glm::mat4 own = glm::inverse(set->GetTransform()) * result;
    if (!TQ::IsFiniteMatrix(own))
        return;
    surface->SetTransform(own);
    set->SetTransformDirty(true);
    set->SaveMeshTransform(own, surface->GetName());
    IProjectHost* host = project->GetHost();
    if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
        sharing->UpdateMeshTransforms(surface->GetName(), surface->GetTransform());
}

void TransformationTool::ApplyToMeshSet(BaseProject* project, const glm::mat4& result) const
{
    const std::shared_ptr<MeshSet> set = MeshSetOf(project);
    if (!set || !TQ::IsFiniteMatrix(result))
        return;
    set->SetTransform(result);
    set->SetTransformDirty(true);
}

void TransformationTool::ApplyToProject(BaseProject* project, const glm::mat4& result) const
{
    ITransformation* t = project ? project->GetTransformation() : nullptr;
    if (!t || !TQ::IsFiniteMatrix(result))
        return;
    t->SetVolumeTransform(result);
    MarkMoved(project);
}

void TransformationTool::MarkMoved(BaseProject* project) const
{
    // A placement that a narration plays back is the recording's, not a change to share.
    if (project && !IsNarrationPlaying())
        project->SetIsTransformationDirty(true);
}

void TransformationTool::ApplyResultToMeshSet(bool attached)
{
    const ProjectState p = GetProjects();
    if (attached && !p.attached)
        return;
    ApplyToMeshSet(attached ? p.attached : p.current, attached ? m_grab.resultAttached : m_grab.resultCurrent);
}

bool TransformationTool::TwoHandedResult(bool attachedSide, const glm::vec3& t1, const glm::vec3& t2, float scale,
                                         glm::mat4& result) const
{
    const glm::mat4& s = attachedSide ? s_snapshotAttached : s_snapshotCurrent;
    const glm::mat4& sInverse = attachedSide ? s_snapshotAttachedInverse : s_snapshotCurrentInverse;
    const glm::vec3& u = attachedSide ? s_startDirAttached : s_startDirCurrent;
    const glm::vec3& m0 = attachedSide ? s_startMidAttached : s_startMidCurrent;

    const glm::vec3 mid = ApplyToPoint(sInverse, 0.5f * (t1 + t2));
    const glm::vec3 dir = ApplyLinear(sInverse, t1 - t2);
    // Built from the vectors as they are: a short hand vector turns the object less.
    const glm::vec3 axis = glm::cross(u, dir);
    glm::quat q(glm::dot(u, dir) + 1.0f, axis.x, axis.y, axis.z);
    const float length = glm::length(q);
    q = length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat half = HalfTurn(q);

    result = s * glm::translate(glm::mat4(1.0f), mid) * glm::mat4_cast(half) *
             glm::scale(glm::mat4(1.0f), glm::vec3(scale)) * glm::translate(glm::mat4(1.0f), -m0);
    return TQ::IsFiniteMatrix(result);
}

void TransformationTool::ManipulateWithTwoHands(const ProjectState& p, const GrabRecord& other, bool surfacesAny)
{
    const int target = m_grab.grabTarget;
    const bool attachedSide = target == Attached;
    if (attachedSide && !p.attached)
        return;
    const auto [t1, t2] = GetControllerTipsInProject(attachedSide);

    const glm::mat4& ownStart = attachedSide ? m_grab.startPoseAttached : m_grab.startPoseCurrent;
    const glm::mat4& otherStart = attachedSide ? other.startPoseAttached : other.startPoseCurrent;
    const float d0 = glm::distance(glm::vec3(ownStart[3]), glm::vec3(otherStart[3]));
    const TQ::VR::IControllerPtr& own = GetTool()->GetController();
    const TQ::VR::IControllerPtr otherController = OtherController();
    if (!own || !otherController)
        return;
    glm::vec3 a = own->GetPosition();
    glm::vec3 b = otherController->GetPosition();
    if (surfacesAny)
    {
        const ITransformation* t = (attachedSide ? static_cast<BaseProject*>(p.attached) : p.current)->GetTransformation();
        if (!t)
            return;
        a = t->TransformPointToLocal(a);
        b = t->TransformPointToLocal(b);
    }
    // Hands that started at one point give no measure of the stretch: the frame keeps
    // the previous transforms.
    const float scale = glm::distance(a, b) / d0;
    if (!(d0 > 0.0f) || !std::isfinite(scale))
        return;

    glm::mat4 result;
    if (target == Current || target == Attached)
    {
        if (!TwoHandedResult(attachedSide, t1, t2, scale, result))
            return;
        BaseProject* project = attachedSide ? static_cast<BaseProject*>(p.attached) : p.current;
        const bool selected = attachedSide ? p.selectedAttached : p.selectedCurrent;
        if (!surfacesAny)
            ApplyToProject(project, result);
        else if (selected)
            ApplyToSurface(project, result);
        else
            ApplyToMeshSet(project, result);
        return;
    }
    glm::mat4 attachedResult;
    if (!TwoHandedResult(false, t1, t2, scale, result) ||
        (p.attached && !TwoHandedResult(true, t1, t2, scale, attachedResult)))
        return;
    if (surfacesAny)
        ApplyToMeshSet(p.current, result);
    else
        ApplyToProject(p.current, result);
    if (!p.attached)
        return;
    if (surfacesAny)
        ApplyToMeshSet(p.attached, attachedResult);
    else
        ApplyToProject(p.attached, attachedResult);
}

void TransformationTool::ApplyHandsOnDifferentProjects(const ProjectState& p, const GrabRecord& other,
                                                       bool surfacesAny)
{
    const bool mine = m_grab.grabTarget == Current;
    if (surfacesAny && mine)
    {
        if (p.selectedCurrent)
            ApplyToSurface(p.current, m_grab.resultCurrent);
        else if (!p.attached)
            ApplyResultToMeshSet(false);
        else if (s_currentPicked && !p.selectedAttached)
            ApplyToMeshSet(p.current, m_grab.resultCurrent);
    }
    else if (surfacesAny)
    {
        if (p.selectedAttached)
            ApplyToSurface(p.attached, m_grab.resultAttached);
        else if (s_attachedPicked && !p.selectedCurrent)
            ApplyToMeshSet(p.attached, m_grab.resultAttached);
    }
    else
    {
        // Each project takes the result of the hand that holds it.
        ApplyToProject(p.current, mine ? m_grab.resultCurrent : other.resultCurrent);
        if (p.attached)
            ApplyToProject(p.attached, mine ? other.resultAttached : m_grab.resultAttached);
    }
    MarkMoved(p.current);
    MarkMoved(p.attached);
}

void TransformationTool::ApplyOneHand(const ProjectState& p, bool surfacesAny)
{
    if (!surfacesAny)
    {
        // A hand that picked neither project carries both.
        const bool neither = !s_currentPicked && !s_attachedPicked;
        if (!p.attached || s_currentPicked || neither)
            ApplyToProject(p.current, m_grab.resultCurrent);
        if (p.attached && (s_attachedPicked || neither))
            ApplyToProject(p.attached, m_grab.resultAttached);
        return;
    }
    if (p.selectedCurrent)
        ApplyToSurface(p.current, m_grab.resultCurrent);
    else if (!p.attached)
    {
        ApplyResultToMeshSet(false);
        return;
    }
    else if (s_currentPicked && !p.selectedAttached)
        ApplyToMeshSet(p.current, m_grab.resultCurrent);
    if (!p.attached)
        return;
    if (p.selectedAttached)
        ApplyToSurface(p.attached, m_grab.resultAttached);
    else if (s_attachedPicked && !p.selectedCurrent)
        ApplyToMeshSet(p.attached, m_grab.resultAttached);
    else if (!s_currentPicked && !s_attachedPicked && !p.selectedCurrent)
    {
        ApplyResultToMeshSet(false);
        ApplyResultToMeshSet(true);
    }
}

void TransformationTool::Update(float)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    DrawPointerRay(controller);
    DefaultToolScene* scene = GetScene();
    const ProjectState p = GetProjects();
    if (!p.current)
    {
        DrawOverlay(-1);
        if (scene)
            scene->SetVisible(false);
        return;
    }
    const bool surfacesAny = p.surfacesCurrent || (p.attached && p.surfacesAttached);
    if (scene)
        scene->SetVisible(surfacesAny);

    const bool following = FollowController(controller);
    bool handled = false;
    const TQ::VR::IControllerPtr other = OtherController();
    if (const TransformationTool* otherTool = OtherTool(other))
    {
        const GrabRecord theirs = otherTool->m_grab;
        const int k = m_grab.grabTarget;
        const int l = theirs.grabTarget;
        const DefaultToolDevices* devices = GetDevices();
        const TQ::VR::IControllerPtr primary = devices ? devices->GetPrimaryController() : nullptr;
        if (k != None && l != None)
        {
            handled = true;
            if (k == l)
            {
                if (primary && (controller == primary || other == primary))
                    ManipulateWithTwoHands(p, theirs, surfacesAny);
            }
            else if ((k == Current && l == Attached) || (k == Attached && l == Current))
                ApplyHandsOnDifferentProjects(p, theirs, surfacesAny);
            else if (l != Both)
                // The hands agree from the next frame on.
                m_grab.grabTarget = l;
        }
    }
    if (following && !handled)
        ApplyOneHand(p, surfacesAny);

    UpdateGrabFeedback(controller, surfacesAny);

    // A release that never arrived must not leave the grab running.
    const Core* core = GetTool()->GetCore();
    const VRSelector* selector = core ? core->GetVRSelector() : nullptr;
    if (selector && selector->ShouldUseVirtualDisplay() && m_grab.grabTarget != None && controller &&
        !IsHeldDown(controller, IController::Trigger) && !IsHeldDown(controller, IController::Grip))
        ButtonReleased(controller, other, IController::Trigger);

    if (m_pointSetMode == Surfaces || (m_pointSetMode == Projects && p.attached))
        DrawPointSet();

    const Core* local = GetTool()->GetCore();
    const MultiplayerClient* client = local ? local->GetMultiplayerClient() : nullptr;
    DrawOverlay(client && client->GetState() == MultiplayerClient::Connected ? client->GetUserId() : -1);
}

void TransformationTool::UpdateGrabFeedback(const TQ::VR::IControllerPtr& controller, bool surfacesAny)
{
    const ProjectState p = GetProjects();
    if (!p.current)
        return;
    if (ConfigManager::GetBoolVariable("showBoundingBox"))
    {
        if (!surfacesAny && m_pointSetMode != Projects)
        {
            p.current->SetBoundingBoxEnabled(true, s_currentPicked ? kPickedBoxColour : kIdleBoxColour);
            if (p.attached)
                p.attached->SetBoundingBoxEnabled(true, s_attachedPicked ? kPickedBoxColour : kIdleBoxColour);
        }
        return;
    }
    const bool held = IsHeldDown(controller, IController::Trigger);
    const bool picked = s_currentPicked || (p.attached && s_attachedPicked);
    if (held && !picked)
        return;
    if (DefaultToolScene* scene = GetScene())
        scene->SetHighlighted(held);
    if (DefaultToolObjectMover* mover = GetTool()->GetObjectMover())
        mover->m_isGrabbing = held;
}
