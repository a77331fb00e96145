#include "toolchain/components/meshselector/MeshMover.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/meshselector/MeshSelectorProjects.h"
#include "tqframework/camera/FiniteMatrix.h"
#include "vrselector/VRSelector.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <memory>
#include <vector>

MeshMover::MatrixPair MeshMover::s_grabMeshMatrix{glm::mat4(1.0f), glm::mat4(1.0f)};

namespace
{
// One light tick per this much hand travel in the world.
constexpr float kMoverPulseTravel = 0.05f;
constexpr float kMoverPulseStrength = 0.5f;

// The surface the user selected in the project, with the set that holds it. The
// store's selection, not the set's first highlighted mesh: a mesh the ray merely
// hovers is highlighted too and must not be the one that moves.
struct Selection
{
    std::shared_ptr<MeshSet> set;
    std::shared_ptr<SurfaceMesh> mesh;
    explicit operator bool() const { return set && mesh; }
};

Selection SelectionOf(const VoxelProject* project)
{
    Selection selection;
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!store)
        return selection;
    selection.mesh = store->GetSelectedMesh();
    if (selection.mesh)
        selection.set = project->GetMeshSetPtr();
    return selection;
}

glm::mat4 GrabMatrixOf(const Selection& selection)
{
    return selection.set->GetTransform() * selection.mesh->GetTransform();
}
} // namespace

MeshMover::MeshMover(Tool* tool) : ToolComponent(tool) {}

VoxelProject* MeshMover::CurrentProject() const
{
    return MeshSelectorProjects::Current(GetTool()->GetCore());
}

VoxelProject* MeshMover::AttachedProject() const
{
    return MeshSelectorProjects::Other(GetTool()->GetCore());
}

MeshMover::MatrixPair MeshMover::ComputeControllerPoses(const TQ::VR::IControllerPtr& controller) const
{
    const glm::vec3 p = GetControllerWorldPosition(controller);
    const glm::mat3 c(GetControllerWorldOrientation(controller));
    const VoxelProject* projects[2] = {CurrentProject(), AttachedProject()};
    MatrixPair poses;
    for (size_t slot = 0; slot < 2; ++slot)
    {
        const ITransformation* t = projects[slot] ? projects[slot]->GetTransformation() : nullptr;
        if (!t)
        {
            poses[slot] = glm::translate(glm::mat4(1.0f), p) * glm::mat4(c);
            continue;
        }
        const glm::mat3 r(t->GetRotation());
        poses[slot] = glm::translate(glm::mat4(1.0f), t->TransformPointToLocal(p)) * glm::mat4(glm::transpose(r) * c);
    }
    return poses;
}

void MeshMover::BeginGrab(const TQ::VR::IControllerPtr& controller)
{
    VoxelProject* current = CurrentProject();
    if (!current)
        return;
    m_grabPose = ComputeControllerPoses(controller);
    if (const Selection selection = SelectionOf(current))
    {
        s_grabMeshMatrix[0] = GrabMatrixOf(selection);
        m_grabMode = MovingCurrent;
    }
    else if (const Selection attached = SelectionOf(AttachedProject()))
    {
        s_grabMeshMatrix[1] = GrabMatrixOf(attached);
        m_grabMode = MovingAttached;
    }
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    if (playback && playback->GetNarrationState() == IToolchainPlayback::kPlaying)
        playback->PauseNarration();
}

void MeshMover::EndGrab(const TQ::VR::IControllerPtr& /*controller*/)
{
    VoxelProject* current = CurrentProject();
    if (!current)
        return;
    if (const Selection selection = SelectionOf(current))
    {
        s_grabMeshMatrix[0] = GrabMatrixOf(selection);
        m_grabMode = NotMoving;
    }
    else if (const Selection attached = SelectionOf(AttachedProject()))
    {
        s_grabMeshMatrix[1] = GrabMatrixOf(attached);
        m_grabMode = NotMoving;
    }
    // A mesh moved while a key frame is being edited keeps its new place in it.
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr)
        playback->RecordWorldStateKeyFrame();
}

bool MeshMover::FollowController(const TQ::VR::IControllerPtr& controller)
{
    if (!controller || !CurrentProject() || m_grabMode == NotMoving)
        return false;
    const glm::vec3 position = GetControllerWorldPosition(controller);
    if (glm::distance(position, m_lastPulsePosition) > kMoverPulseTravel)
    {
        m_lastPulsePosition = position;
        controller->SetVibration(kMoverPulseStrength, 0);
    }
    const MatrixPair poses = ComputeControllerPoses(controller);
    for (size_t slot = 0; slot < 2; ++slot)
        m_target[slot] = poses[slot] * glm::inverse(m_grabPose[slot]) * s_grabMeshMatrix[slot];
    return true;
}

void MeshMover::ApplyTarget(VoxelProject& project, const glm::mat4& target)
{
    const Selection selection = SelectionOf(&project);
    const glm::mat4 own = glm::inverse(selection.set->GetTransform()) * target;
    // A set placement that cannot be inverted gives no placement to store.
    if (!TQ::IsFiniteMatrix(own))
        return;
    selection.mesh->SetTransform(own);
    selection.set->SetTransformDirty(true);
    selection.set->SaveMeshTransform(own, selection.mesh->GetName());
    IProjectHost* host = project.GetHost();
    if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
        sharing->UpdateMeshTransforms(selection.mesh->GetName(), own);
}

void MeshMover::Update(float /*seconds*/)
{
    VoxelProject* current = CurrentProject();
    if (!current)
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const bool moved = FollowController(controller);
    if (moved && !GetTool()->GetToolchain().expired())
    {
        if (SelectionOf(current))
            ApplyTarget(*current, m_target[0]);
        else if (VoxelProject* attached = AttachedProject(); SelectionOf(attached))
            ApplyTarget(*attached, m_target[1]);
    }

    // A grab also ends when the trigger's release never arrived as an event.
    const Core* core = GetTool()->GetCore();
    const VRSelector* selector = core ? core->GetVRSelector() : nullptr;
    if (!selector || !selector->ShouldUseVirtualDisplay() || !controller || m_grabMode == NotMoving)
        return;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    const size_t trigger = size_t(TQ::VR::IController::Trigger);
    if (states.size() > trigger && states[trigger] < TQ::VR::IController::kPressed)
        EndGrab(controller);
}
