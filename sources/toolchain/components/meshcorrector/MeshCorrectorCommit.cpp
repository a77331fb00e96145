// The mesh corrector's jobs: making a preview (cut, merge), and storing or dropping it.
#include "toolchain/components/meshcorrector/MeshCorrectorToolLogic.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "tqframework/logging/Logging.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>

namespace
{
std::vector<std::string> TakenNames(const MeshSet& set)
{
    std::vector<std::string> names = set.GetMeshNameList();
    for (const std::shared_ptr<SurfaceMesh>& mesh : set.GetMeshes())
        names.push_back(mesh->GetName());
    return names;
}

// A new mesh keeps its CPU copy; a stored one has only its GPU buffers.
bool IsNew(const SurfaceMesh& mesh)
{
    return mesh.IsPendingUpload();
}

// To forget a new mesh: it no longer counts among the set's unsaved meshes.
void Forget(SurfaceMesh& mesh, MeshSet& set)
{
    if (!IsNew(mesh))
        return;
    mesh.SetPendingUpload(false);
    set.MarkNewMeshStored();
}

// What a split job hands back to its completion.
struct SplitResult
{
    std::shared_ptr<SurfaceMesh> positive;
    std::shared_ptr<SurfaceMesh> negative;
    bool cut = false;
};
} // namespace

void MeshCorrectorToolLogic::PushJob(const std::shared_ptr<MeshManager>& store, Work work, Completion completion)
{
    m_jobStore = store;
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<MeshManager> weakStore = store;
    // The store joins its pool before it goes, so the worker may use it plainly; the
    // completion holds it weakly, as a task that held it would keep it alive.
    MeshManager* owner = store.get();
    store->GetTaskManager().PushBack(new Task([work = std::move(work), completion = std::move(completion), alive,
                                               weakStore, owner](Task::OnComplete& onComplete) {
        if (work)
            work(*owner);
        onComplete = [completion, alive, weakStore]() {
            const std::shared_ptr<MeshManager> store = weakStore.lock();
            if (store && !alive.expired())
                completion(store);
        };
    }));
}

bool MeshCorrectorToolLogic::AbandonIfProjectLost(const std::shared_ptr<MeshManager>& store)
{
    if (Store() == store)
        return false;
    ReturnToStart();
    return true;
}

void MeshCorrectorToolLogic::ReturnToStart()
{
    m_mode = SplitPick;
    m_positiveHalf.reset();
    m_negativeHalf.reset();
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_pickedMeshes)
    {
        mesh->SetSelected(false);
        mesh->SetVisible(true);
    }
    m_pickedMeshes.clear();
    m_splitPlanes.clear();
    m_retirement = Retirement{};
    m_wristSelectionPending = false;
    m_resetPending = false;
    m_jobStore.reset();
    ApplyLayout("Split");
}

void MeshCorrectorToolLogic::StartSplit()
{
    const std::shared_ptr<MeshManager> store = Store();
    const std::shared_ptr<MeshSet> set = Set();
    const Core* core = GetTool()->GetCore();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!store || !set || !controller || m_pickedMeshes.empty())
        return;
    m_mode = Busy;
    const TQ::VRWorldTransform* world = core->GetVRWorldTransform();
    glm::vec3 point = controller->GetPosition();
    glm::mat4 orientation = controller->GetOrientation();
    if (world)
    {
        point = world->TransformPoint(point);
        orientation = world->TransformMatrix(orientation);
    }
    const glm::vec3 normal(orientation * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    const std::shared_ptr<SurfaceMesh> mesh = m_pickedMeshes.back();
    // The surface is shown through its own transform as well as the set's: the plane
    // goes into the frame of its stored vertices, so that the cut falls where the disc
    // is seen. A normal maps as a plane's does, by the transposed linear part.
    const glm::mat4 shown = set->GetMeshWorldTransform(mesh);
    m_splitPlanes.push_back({glm::vec3(glm::inverse(shown) * glm::vec4(point, 1.0f)),
                             glm::transpose(glm::mat3(shown)) * normal});
    const SplitPlane plane = m_splitPlanes.back();
    // Both halves stand where the surface stood.
    const glm::mat4 own = mesh->GetTransform();
    const bool wasNew = IsNew(*mesh);
    if (!wasNew)
        mesh->ReadBackGeometry(false);
    // Names are chosen here, where the set may be read: a name another mesh has would
    // overwrite that mesh's records when the half is stored.
    const std::vector<std::string> taken = TakenNames(*set);
    const std::string positiveName = DerivedName(mesh->GetName(), "_p", taken);
    const std::string negativeName = DerivedName(mesh->GetName(), "_n", taken);
    const int colour = m_newMeshCounter;
    auto result = std::make_shared<SplitResult>();
    std::weak_ptr<IMeshSetSink> weakSink = set;

    store->AddRunningTasks(1);
    PushJob(
        store,
        [=](MeshManager& owner) {
            auto positive = std::make_shared<SurfaceMesh>(positiveName);
            auto negative = std::make_shared<SurfaceMesh>(negativeName);
            const bool split = MeshCorrectorGeometry::SplitMesh(*mesh, *positive, *negative, plane);
            if (!wasNew)
                mesh->FreeCpuData();
            result->positive = positive;
            result->negative = negative;
            if (!split || positive->GetIndexCount() < 3 || negative->GetIndexCount() < 3)
                return;
            const std::shared_ptr<IMeshSetSink> sink = weakSink.lock();
            if (!sink)
                return;
            positive->BuildCollider(false);
            negative->BuildCollider(false);
            positive->SetTransform(own);
            negative->SetTransform(own);
            owner.AddRunningTasks(2);
            owner.QueueNewMesh(sink, positiveName, positive, colour);
            owner.QueueNewMesh(sink, negativeName, negative, colour + 1);
            result->cut = true;
        },
        [this, result, mesh, weakSet = std::weak_ptr<MeshSet>(set)](const std::shared_ptr<MeshManager>& jobStore) {
            jobStore->AddRunningTasks(-1);
            LogMessage(LogInfo, "mesh splitting tasks done.");
            m_splitPlanes.clear();
            if (AbandonIfProjectLost(jobStore))
                return;
            m_positiveHalf = result->positive;
            m_negativeHalf = result->negative;
            if (result->cut)
            {
                m_newMeshCounter += 2;
                mesh->SetVisible(false);
                m_mode = SplitDone;
                // In a session the room's placements rule: the halves' go there too.
                if (const std::shared_ptr<MeshSet> shownIn = weakSet.lock())
                {
                    shownIn->SendMeshTransform(result->positive);
                    shownIn->SendMeshTransform(result->negative);
                }
            }
            else
                m_mode = SplitPlace;
            RunDeferredRequests();
            if (m_mode.load() == SplitDone)
                ShowAcceptPrompt();
        });
    LogMessage(LogInfo, "2 mesh splitting tasks have been pushed to queue.");
}

void MeshCorrectorToolLogic::StartMerge()
{
    const std::shared_ptr<MeshManager> store = Store();
    const std::shared_ptr<MeshSet> set = Set();
    if (!store || !set || m_pickedMeshes.size() < 2)
        return;
    m_mode = Busy;
    const std::shared_ptr<SurfaceMesh> p1 = m_pickedMeshes[0];
    const std::shared_ptr<SurfaceMesh> p2 = m_pickedMeshes[1];
    const std::string mergedName = DerivedName(p1->GetName(), "_m", TakenNames(*set));
    const bool p1New = IsNew(*p1);
    const bool p2New = IsNew(*p2);
    if (!p1New)
        p1->ReadBackGeometry(true);
    if (!p2New)
        p2->ReadBackGeometry(true);
    // A 16-bit first input needs a 16-bit second one; a 16-bit P1 goes second.
    const bool p1Short = MeshCorrectorGeometry::UsesCpuShortIndices(*p1);
    const std::shared_ptr<SurfaceMesh> first = p1Short ? p2 : p1;
    const std::shared_ptr<SurfaceMesh> second = p1Short ? p1 : p2;
    // The joined surface takes first's own transform; second's vertices are carried
    // into first's frame when the two stand apart, so that both stay where they are
    // shown. The set applies an own transform between its centring and the rest.
    const glm::mat4 own = first->GetTransform();
    const glm::mat4 centring = set->GetCentringTransform();
    const glm::mat4 secondToFirst = own == second->GetTransform()
                                        ? glm::mat4(1.0f)
                                        : glm::inverse(own * centring) * second->GetTransform() * centring;
    const int colour = m_newMeshCounter;
    auto merged = std::make_shared<std::shared_ptr<SurfaceMesh>>();
    std::weak_ptr<IMeshSetSink> weakSink = set;

    store->AddRunningTasks(1);
    PushJob(
        store,
        [=](MeshManager& owner) {
            auto mesh = std::make_shared<SurfaceMesh>(mergedName);
            const bool joined = MeshCorrectorGeometry::MergeMeshes(*mesh, *first, *second, secondToFirst);
            mesh->SetTransform(own);
            if (!p1New)
                p1->FreeCpuData();
            if (!p2New)
                p2->FreeCpuData();
            const std::shared_ptr<IMeshSetSink> sink = weakSink.lock();
            if (!joined || !sink)
                return;
            owner.AddRunningTasks(1);
            owner.QueueNewMesh(sink, mergedName, mesh, colour);
            *merged = mesh;
        },
        [this, merged, weakSet = std::weak_ptr<MeshSet>(set)](const std::shared_ptr<MeshManager>& jobStore) {
            jobStore->AddRunningTasks(-1);
            if (AbandonIfProjectLost(jobStore))
                return;
            if (*merged)
            {
                m_mergedName = (*merged)->GetName();
                m_newMeshCounter += 1;
                m_mode = MergeDone;
                if (const std::shared_ptr<MeshSet> shownIn = weakSet.lock())
                    shownIn->SendMeshTransform(*merged);
            }
            else
            {
                // Inputs without geometry in memory: nothing to show, pick again.
                LogMessage(LogWarning, "The meshes could not be merged.");
                ClearPickedMeshes();
                m_mode = MergeFirst;
            }
            RunDeferredRequests();
            if (m_mode.load() == MergeDone)
                ShowAcceptPrompt();
        });
    LogMessage(LogInfo, "1 mesh merging task has been pushed to queue.");
}

void MeshCorrectorToolLogic::ShowAcceptPrompt()
{
    if (!CurrentProject())
        return;
    MenuStateMachine* menus = GetTool()->GetCore()->GetMenuStateMachine();
    if (!menus)
        return;
    std::weak_ptr<bool> alive = m_alive;
    menus->ShowPrompt(
        kPromptText, kPromptTitle, "No", "Yes", "",
        [this, alive] {
            if (!alive.expired())
                ResetOperation();
        },
        [this, alive] {
            if (!alive.expired())
                SaveChanges();
        },
        nullptr, nullptr);
}

void MeshCorrectorToolLogic::SaveChanges()
{
    const std::shared_ptr<MeshManager> store = Store();
    const std::shared_ptr<MeshSet> set = Set();
    const int mode = m_mode.load();
    if (!store || !set || store->HasRunningTasks())
        return;
    if (mode == SplitDone && !m_pickedMeshes.empty())
    {
        m_mode = Busy;
        store->AddRunningTasks(1);
        const std::shared_ptr<SurfaceMesh> cut = m_pickedMeshes.back();
        Forget(*cut, *set);
        if (m_positiveHalf && m_negativeHalf && (cut->HasTexture() || cut->HasColor()))
        {
            m_positiveHalf->CopyAppearance(cut);
            m_negativeHalf->CopyAppearance(cut);
        }
        std::vector<std::string> newNames;
        std::vector<glm::mat4> newTransforms;
        for (const std::shared_ptr<SurfaceMesh>& half : {m_positiveHalf, m_negativeHalf})
            if (half)
            {
                newNames.push_back(half->GetName());
                newTransforms.push_back(half->GetTransform());
            }
        m_positiveHalf.reset();
        m_negativeHalf.reset();
        set->RemoveMesh(cut->GetName());
        m_retirement = Retirement{false, true, {cut->GetName()}, newNames, newTransforms, cut->HasTexture()};
        std::weak_ptr<IMeshSetSink> weakSink = set;
        PushJob(
            store,
            [weakSink](MeshManager& owner) {
                if (const std::shared_ptr<IMeshSetSink> sink = weakSink.lock())
                    owner.QueueMeshSetTask(sink);
            },
            [this](const std::shared_ptr<MeshManager>&) { m_retirement.pending = true; });
        return;
    }
    if (mode == MergeDone && m_pickedMeshes.size() >= 2)
    {
        m_mode = Busy;
        store->AddRunningTasks(1);
        std::vector<std::string> sources;
        for (size_t i = 0; i < 2; ++i)
        {
            Forget(*m_pickedMeshes[i], *set);
            set->RemoveMesh(m_pickedMeshes[i]->GetName());
            sources.push_back(m_pickedMeshes[i]->GetName());
        }
        const std::shared_ptr<SurfaceMesh> merged = set->GetMeshByName(m_mergedName);
        const glm::mat4 mergedTransform = merged ? merged->GetTransform() : glm::mat4(1.0f);
        m_retirement = Retirement{false, false, sources, {m_mergedName}, {mergedTransform}, false};
        std::weak_ptr<IMeshSetSink> weakSink = set;
        PushJob(
            store,
            [weakSink](MeshManager& owner) {
                if (const std::shared_ptr<IMeshSetSink> sink = weakSink.lock())
                    owner.QueueMeshSetTask(sink);
            },
            [this](const std::shared_ptr<MeshManager>&) { m_retirement.pending = true; });
        return;
    }
    if (mode == DeleteConfirm && !m_pickedMeshes.empty())
    {
        m_mode = Busy;
        store->AddRunningTasks(1);
        const std::shared_ptr<SurfaceMesh> mesh = m_pickedMeshes.front();
        Forget(*mesh, *set);
        set->RemoveMesh(mesh->GetName());
        store->DeleteMeshRecords(mesh->GetName());
        PushJob(store, nullptr, [this](const std::shared_ptr<MeshManager>& jobStore) {
            ClearPickedMeshes();
            m_mode = DeletePick;
            jobStore->AddRunningTasks(-1);
            if (!AbandonIfProjectLost(jobStore))
                SetDeleteMode();
            RunDeferredRequests();
        });
        return;
    }
    if (mode == Brushing && !m_pickedMeshes.empty())
    {
        const std::shared_ptr<SurfaceMesh> mesh = m_pickedMeshes.front();
        const int painted = mesh->GetPaintedVertexCount();
        if (painted >= mesh->GetVertexCount())
        {
            // Erasing everything would leave no surface: refused, the paint goes.
            ClearPickedMeshes();
            m_mode = BrushPick;
            return;
        }
        m_mode = Busy;
        ClearPickedMeshes();
        if (painted == 0)
        {
            m_mode = BrushPick;
            SetBrushMode();
            return;
        }
        store->AddRunningTasks(1);
        mesh->ReadBackGeometry(false);
        PushJob(
            store,
            [mesh](MeshManager& owner) {
                if (!owner.ApplyErase(mesh))
                    LogMessage(LogError, "The erased vertices of mesh %s could not be stored.",
                               mesh->GetName().c_str());
                mesh->RebuildCollider();
            },
            [this, mesh](const std::shared_ptr<MeshManager>& jobStore) {
                mesh->Upload(true);
                m_mode = BrushPick;
                jobStore->AddRunningTasks(-1);
                if (!AbandonIfProjectLost(jobStore))
                    SetBrushMode();
                RunDeferredRequests();
            });
    }
}

void MeshCorrectorToolLogic::RetireWhenStored()
{
    const std::shared_ptr<MeshManager> store = Store();
    // Only this tool's own count is left once every save of the batch has run.
    if (!m_retirement.pending || !store || store->GetRunningTaskCount() > 1)
        return;
    m_retirement.pending = false;
    const Retirement retirement = m_retirement;
    const std::weak_ptr<MeshSet> weakSet = Set();
    PushJob(
        store,
        [retirement](MeshManager& owner) {
            // A surface whose replacement was not written stays: it is shown again
            // when the project is opened next.
            for (const std::string& name : retirement.newNames)
                if (!owner.HasMeshRecord(name))
                {
                    LogMessage(LogError, "Mesh %s was not stored; the meshes it replaces are kept.", name.c_str());
                    return;
                }
            // The new surfaces' placements, as they stand now.
            for (size_t i = 0; i < retirement.newNames.size() && i < retirement.newTransforms.size(); ++i)
                owner.SaveMeshTransform(retirement.newTransforms[i], retirement.newNames[i]);
            if (retirement.copyMaterials && !retirement.sourceNames.empty())
            {
                owner.SaveMeshMaterials(retirement.sourceNames.front(), retirement.newNames);
                LogMessage(LogInfo, "New materials saved.");
            }
            for (const std::string& name : retirement.sourceNames)
                owner.DeleteMeshRecords(name);
        },
        [this, weakSet, retirement](const std::shared_ptr<MeshManager>& jobStore) {
            if (const std::shared_ptr<MeshSet> set = weakSet.lock())
            {
                set->MarkNewMeshStored();
                if (retirement.split)
                    set->MarkNewMeshStored();
            }
            ClearPickedMeshes();
            m_mode = retirement.split ? SplitPick : MergeFirst;
            m_retirement = Retirement{};
            jobStore->AddRunningTasks(-1);
            if (!AbandonIfProjectLost(jobStore))
            {
                if (retirement.split)
                    SetSplitMode();
                else
                    SetMergeMode();
            }
            RunDeferredRequests();
        });
}

void MeshCorrectorToolLogic::ResetOperation()
{
    const std::shared_ptr<MeshManager> store = Store();
    const std::shared_ptr<MeshSet> set = Set();
    const int mode = m_mode.load();
    if (!store || !set || mode == Busy)
        return;
    const bool idle = !store->HasRunningTasks();
    switch (mode)
    {
    case SplitPlace:
        m_mode = SplitPick;
        ClearPickedMeshes();
        break;
    case SplitDone:
        if (!idle)
            return;
        m_mode = SplitPick;
        m_positiveHalf.reset();
        m_negativeHalf.reset();
        set->DiscardNewMeshes();
        ClearPickedMeshes();
        SetSplitMode();
        break;
    case MergeSecond:
        ClearPickedMeshes();
        m_mode = MergeFirst;
        break;
    case MergeDone:
        if (!idle)
            return;
        m_mode = MergeFirst;
        set->DiscardNewMeshes();
        ClearPickedMeshes();
        SetMergeMode();
        break;
    case DeleteConfirm:
        ClearPickedMeshes();
        m_mode = DeletePick;
        SetDeleteMode();
        break;
    case Brushing:
        m_mode = BrushPick;
        ClearPickedMeshes();
        SetBrushMode();
        break;
    default:
        break;
    }
}

void MeshCorrectorToolLogic::OnWristSelection()
{
    if (m_mode.load() == Busy)
    {
        // Busy ends in a completion on this thread: waiting here would never end.
        LogMessage(LogInfo, "wait for the task");
        m_wristSelectionPending = true;
        return;
    }
    ApplyWristSelection();
}

void MeshCorrectorToolLogic::ApplyWristSelection()
{
    Pulse();
    const Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetPreviousProject() : nullptr;
    if (!project)
        return;
    const std::shared_ptr<MeshManager> store = project->GetMeshManager();
    const std::shared_ptr<MeshSet> set = project->GetMeshSetPtr();
    const bool idle = !store || !store->HasRunningTasks();
    switch (m_mode.load())
    {
    case SplitPlace:
        m_mode = SplitPick;
        ClearPickedMeshes();
        break;
    case SplitDone:
    case MergeDone:
        if (!idle)
            return;
        m_mode = m_mode.load() == SplitDone ? SplitPick : MergeFirst;
        if (set)
            set->DiscardNewMeshes();
        ClearPickedMeshes();
        break;
    case MergeSecond:
        ClearPickedMeshes();
        m_mode = MergeFirst;
        break;
    case Brushing:
        m_mode = BrushPick;
        ClearPickedMeshes();
        break;
    default:
        break;
    }
}

void MeshCorrectorToolLogic::ResetTool()
{
    if (m_mode.load() == Busy)
    {
        // The running job still uses the picked meshes and the plane.
        m_resetPending = true;
        return;
    }
    m_mode = SplitPick;
    SetSplitMode();
    m_newMeshCounter = 0;
    m_splitPlanes.clear();
    m_pickedMeshes.clear();
}

void MeshCorrectorToolLogic::RunDeferredRequests()
{
    if (m_mode.load() == Busy)
        return;
    const bool reset = m_resetPending;
    const bool wrist = m_wristSelectionPending;
    m_resetPending = false;
    m_wristSelectionPending = false;
    if (wrist)
        ApplyWristSelection();
    if (reset)
        ResetTool();
}
