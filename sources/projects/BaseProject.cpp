#include "projects/BaseProject.h"

#include "projects/CutPlaneManager.h"
#include "projects/DVIDGrabber.h"
#include "projects/HeadSlabManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "foundation/labelmanager/LabelManager.h"
#include "foundation/drawingmanager/DrawingManager.h"
#include "foundation/meshreviewpointmanager/MeshReviewPointManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/CountingPointSlot.h"
#include "projects/ITransformation.h"
#include "projects/MeasuringToolSlot.h"
#include "projects/MeshSlot.h"
#include "projects/OnionTrackingSlot.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "projects/PDBSlot.h"
#include "foundation/pdbmanager/PDBManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "projects/RoiSlot.h"
#include "foundation/roimanager/ROIManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "voicecommands/VoiceCommandManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <exception>

namespace
{
// Managers that draw into the front renderer every frame, in drawing order.
constexpr ProjectManagerSlot kFrameManagers[] = {
    ProjectManagerSlot::ROI,           ProjectManagerSlot::PointTrace,    ProjectManagerSlot::CountingPoint,
    ProjectManagerSlot::MeshReviewPoint, ProjectManagerSlot::MeasuringTool, ProjectManagerSlot::DecoratorTool,
    ProjectManagerSlot::OnionTracking, ProjectManagerSlot::Label,         ProjectManagerSlot::RayCaster,
    ProjectManagerSlot::Drawing,       ProjectManagerSlot::PDB,
};

// The point trace store as one of the project's managers: it loads when the
// project's database opens and draws into the front renderer every frame.
class PointTraceSlot final : public IProjectManager
{
public:
    explicit PointTraceSlot(std::shared_ptr<PointTraceManager> store) : m_store(std::move(store)) {}
    void InjectDB(ProjectIO::DBAccessor& db) override { m_store->InjectDB(db); }
    void Update(float /*seconds*/, GeometryRenderer& front, BaseProject& project) override
    {
        m_store->Update(front, project.GetCurrentFrameId(), project.GetFrameCount());
    }

private:
    std::shared_ptr<PointTraceManager> m_store;
};

// The project as the skeleton drawing sees it.
class ProjectSkeletonScene final : public ISkeletonScene
{
public:
    explicit ProjectSkeletonScene(BaseProject& project) : m_project(project) {}
    float GetScale() const override
    {
        const ITransformation* transformation = m_project.GetTransformation();
        return transformation ? transformation->GetScale() : 1.0f;
    }
    int GetCutPlanes(std::vector<glm::vec4>& planes) override { return m_project.GetCutPlanes(planes); }

private:
    BaseProject& m_project;
};

// The skeleton store as one of the project's managers: it loads when the project's
// database opens or reloads, and draws into the back renderer on a worker each
// time the double-buffered geometry is refilled.
class SWCSlot final : public IProjectManager
{
public:
    explicit SWCSlot(std::shared_ptr<SWCManager> store) : m_store(std::move(store)) {}
    void InjectDB(ProjectIO::DBAccessor& db) override { m_store->InjectDB(db); }
    void Update(float /*seconds*/, GeometryRenderer& /*front*/, BaseProject& /*project*/) override {}
    void RefillGeometry(GeometryRenderer& back, BaseProject& project) override
    {
        ProjectSkeletonScene scene(project);
        m_store->Update(back, scene);
    }

private:
    std::shared_ptr<SWCManager> m_store;
};

// The decoration store as one of the project's managers.
class DecoratorToolSlot final : public IProjectManager
{
public:
    explicit DecoratorToolSlot(std::shared_ptr<DecoratorToolManager> store) : m_store(std::move(store)) {}
    void InjectDB(ProjectIO::DBAccessor& db) override { m_store->InjectDB(db); }
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override
    {
        m_store->Update(&front, &project, seconds);
    }

private:
    std::shared_ptr<DecoratorToolManager> m_store;
};

// The label store as one of the project's managers: it draws with the host's label
// textures.
class LabelSlot final : public IProjectManager
{
public:
    explicit LabelSlot(std::shared_ptr<LabelManager> store) : m_store(std::move(store)) {}
    void InjectDB(ProjectIO::DBAccessor& db) override { m_store->InjectDB(db); }
    void Update(float /*seconds*/, GeometryRenderer& front, BaseProject& project) override
    {
        IProjectHost* host = project.GetHost();
        m_store->Update(&project, &front, host ? host->GetLabelTextureFactory() : nullptr);
    }

private:
    std::shared_ptr<LabelManager> m_store;
};

// The mesh-review point store: it adopts the database at open (the review itself
// loads when a review begins) and draws and saves while the mesh set is in review.
class MeshReviewPointSlot final : public IProjectManager
{
public:
    explicit MeshReviewPointSlot(std::shared_ptr<MeshReviewPointManager> store) : m_store(std::move(store)) {}
    void InjectDB(ProjectIO::DBAccessor& db) override { m_store->InjectDB(db); }
    void Update(float /*seconds*/, GeometryRenderer& front, BaseProject& project) override
    {
        m_store->Update(&front, &project);
    }

private:
    std::shared_ptr<MeshReviewPointManager> m_store;
};

// The drawing store: it fills its brush batches every frame and draws them in each
// eye's scene pass.
class DrawingSlot final : public IProjectManager
{
public:
    explicit DrawingSlot(std::shared_ptr<DrawingManager> store) : m_store(std::move(store)) {}
    void InjectDB(ProjectIO::DBAccessor& db) override { m_store->InjectDB(db); }
    void Update(float seconds, GeometryRenderer& /*front*/, BaseProject& project) override
    {
        m_store->Update(seconds, &project);
    }
    void Draw(const TQ::Camera* camera, BaseProject& /*project*/) override { m_store->NonGUIDraw(camera); }

private:
    std::shared_ptr<DrawingManager> m_store;
};
} // namespace

BaseProject::BaseProject(IProjectHost* host, bool attached) : m_host(host), m_attached(attached)
{
    m_roiProject = std::make_unique<BaseRoiProject>(*this);
    m_roiHost = std::make_unique<ProjectRoiHost>(*this);
    m_roiManager = std::make_shared<ROIManager>(m_roiHost.get(), attached);
    SetManager(ProjectManagerSlot::ROI, std::make_shared<RoiSlot>(m_roiManager));
    m_pointTraceManager = std::make_shared<PointTraceManager>();
    SetManager(ProjectManagerSlot::PointTrace, std::make_shared<PointTraceSlot>(m_pointTraceManager));
    m_countingPointManager = std::make_shared<CountingPointManager>();
    m_countProofreader = std::make_shared<CountProofreader>();
    SetManager(ProjectManagerSlot::CountingPoint,
               std::make_shared<CountingPointSlot>(m_countingPointManager, m_countProofreader, *this));
    SetManager(ProjectManagerSlot::CountProofreader, std::make_shared<CountProofreaderSlot>(m_countProofreader));
    m_meshReviewPointManager = std::make_shared<MeshReviewPointManager>();
    SetManager(ProjectManagerSlot::MeshReviewPoint, std::make_shared<MeshReviewPointSlot>(m_meshReviewPointManager));
    m_decoratorToolManager = std::make_shared<DecoratorToolManager>();
    m_decoratorToolManager->InjectCore(m_host);
    SetManager(ProjectManagerSlot::DecoratorTool, std::make_shared<DecoratorToolSlot>(m_decoratorToolManager));
    m_onionTrackingManager = std::make_shared<OnionTrackingManager>();
    SetManager(ProjectManagerSlot::OnionTracking, std::make_shared<OnionTrackingSlot>(m_onionTrackingManager, m_host));
    m_labelManager = std::make_shared<LabelManager>(m_host);
    SetManager(ProjectManagerSlot::Label, std::make_shared<LabelSlot>(m_labelManager));
    m_swcManager = std::make_shared<SWCManager>();
    SetManager(ProjectManagerSlot::SWC, std::make_shared<SWCSlot>(m_swcManager));
    m_measuringToolManager = std::make_shared<MeasuringToolManager>();
    SetManager(ProjectManagerSlot::MeasuringTool, std::make_shared<MeasuringToolSlot>(m_measuringToolManager, *this));
    m_meshStoreHost = std::make_unique<ProjectMeshStoreHost>(*this);
    m_meshManager = std::make_shared<MeshManager>();
    m_meshManager->SetCore(m_meshStoreHost.get());
    SetManager(ProjectManagerSlot::Mesh, std::make_shared<MeshSlot>(m_meshManager));
    m_pdbManager = std::make_shared<PDBManager>(m_host);
    SetManager(ProjectManagerSlot::PDB, std::make_shared<PDBSlot>(m_pdbManager));
    m_drawingManager = std::make_shared<DrawingManager>(m_host);
    SetManager(ProjectManagerSlot::Drawing, std::make_shared<DrawingSlot>(m_drawingManager));
    if (m_host)
    {
        int i = 0;
        for (float z : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float x : {-1.0f, 1.0f})
                    m_frustumCorners[size_t(i++)] = glm::vec3(x, y, z);
        m_frustumProjection = glm::inverse(glm::perspective(glm::radians(60.0f), 1.777f, 0.15f, 100.0f));

        m_voiceRule = std::make_shared<VoiceCmd::GrammarRule>(VoiceCmd::GrammarRule::Sequence, false);
        RegisterVoiceRule(m_voiceRule);
        UpdateVCmdGrammarRule();

        m_rendererA = std::make_shared<GeometryRenderer>(kClipPlaneCapacity);
        m_rendererB = std::make_shared<GeometryRenderer>(kClipPlaneCapacity);
        if (m_host->HasGraphics())
        {
            m_rendererA->Init();
            m_rendererB->Init();
        }
        m_back = m_rendererA;
        m_front = m_rendererB;
        m_geometryReady = std::make_shared<std::atomic<bool>>(true);
        SetManager(ProjectManagerSlot::CutPlane, std::make_shared<CutPlaneManager>());
        SetManager(ProjectManagerSlot::HeadSlab, std::make_shared<HeadSlabManager>(m_host->GetVRWorldTransform()));
    }
    m_refillMutex = std::make_shared<std::mutex>();
    m_stop = std::make_shared<bool>(false);
}

BaseProject::~BaseProject()
{
    StopRefill();
    // A host may keep the region store after the project; its host goes with the project.
    m_roiManager->DetachHost();
    // The mesh menus refresh once the store is gone.
    m_meshManager->SetMenuRefreshFlags(true, true);
    // The world state stops showing this project's decorations.
    if (IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr)
    {
        sharing->UpdateArrowDecorations({});
        sharing->UpdateBoxDecorations({});
    }
}

IRoiProject* BaseProject::GetRoiProject()
{
    return m_roiProject.get();
}

ICountRegionBox* BaseProject::GetCountRegionBox()
{
    return dynamic_cast<RoiSlot*>(GetManager(ProjectManagerSlot::ROI));
}

void BaseProject::StopRefill()
{
    if (m_refillStopped)
        return;
    m_refillStopped = true;
    // A refill task that starts later finds the stop flag and draws nothing; the
    // renderers and managers it captured live until it ends.
    std::lock_guard<std::mutex> lock(*m_refillMutex);
    *m_stop = true;
}

void BaseProject::SetTransformation(std::unique_ptr<ITransformation> transformation)
{
    m_transformation = std::move(transformation);
}

void BaseProject::SetManager(ProjectManagerSlot slot, std::shared_ptr<IProjectManager> manager)
{
    m_managers[size_t(slot)] = std::move(manager);
}

IProjectManager* BaseProject::GetManager(ProjectManagerSlot slot) const
{
    return m_managers[size_t(slot)].get();
}

MeshSlot* BaseProject::GetMeshSlot() const
{
    return static_cast<MeshSlot*>(GetManager(ProjectManagerSlot::Mesh));
}

std::shared_ptr<MeshSet> BaseProject::GetMeshSet() const
{
    MeshSlot* slot = GetMeshSlot();
    return slot ? slot->GetSet() : nullptr;
}

CutPlaneManager* BaseProject::GetCutPlaneManager() const
{
    return static_cast<CutPlaneManager*>(GetManager(ProjectManagerSlot::CutPlane));
}

HeadSlabManager* BaseProject::GetSlabManager() const
{
    return static_cast<HeadSlabManager*>(GetManager(ProjectManagerSlot::HeadSlab));
}

DVIDGrabber* BaseProject::GetDVIDGrabber() const
{
    return static_cast<DVIDGrabber*>(GetManager(ProjectManagerSlot::DVIDGrabber));
}

void BaseProject::InjectManager(ProjectManagerSlot slot, ProjectIO::DBAccessor& db)
{
    IProjectManager* manager = GetManager(slot);
    if (!manager)
        return;
    try
    {
        manager->InjectDB(db);
    }
    catch (const std::exception& e)
    {
        LogMessage(2, "Project \"%s\": stored content of manager %d could not be read (%s); it starts empty",
                   m_projectName.c_str(), int(slot), e.what());
    }
}

void BaseProject::SetProjectDefaultPosition(const glm::vec3& position)
{
    m_defaultPosition = position;
    m_defaultPlacementSet = true;
}

void BaseProject::SetProjectDefaultRotation(const glm::quat& rotation)
{
    m_defaultRotation = rotation;
    m_defaultPlacementSet = true;
}

void BaseProject::SetProjectDefaultScale(const glm::vec3& scale)
{
    m_defaultScale = scale;
    m_defaultPlacementSet = true;
}

void BaseProject::SetProjectDefaultScale(float scale)
{
    SetProjectDefaultScale(glm::vec3(scale));
}

void BaseProject::FadeBoundingBox()
{
    m_boxShown = true;
    m_boxFading = true;
    m_fadeClock = 0;
}

void BaseProject::StopFadingBoundingBox()
{
    m_boxShown = false;
    m_boxFading = false;
}

void BaseProject::SetBoundingBoxEnabled(bool enabled, const glm::ivec4& colour)
{
    if (m_boxFading && !enabled)
        return;
    m_boxFading = false;
    m_boxShown = enabled;
    m_boxColour = colour;
}

void BaseProject::SetFrustum(const glm::vec3& position, const glm::mat4& matrix)
{
    m_frustumPosition = position;
    m_frustumMatrix = matrix;
    m_frustumShown = true;
}

void BaseProject::Update(float seconds)
{
    m_fadeClock += int32_t(seconds * 1000.0f);

    for (ProjectManagerSlot slot : {ProjectManagerSlot::DVIDGrabber, ProjectManagerSlot::Mesh})
        if (IProjectManager* manager = GetManager(slot); manager && m_front)
            manager->Update(seconds, *m_front, *this);

    if (m_transformation)
    {
        const float angle = seconds * -0.5f;
        const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i)
        {
            if (!m_rotate[size_t(i)])
                continue;
            glm::mat4 model = m_transformation->GetTransform();
            const glm::vec3 t(model[3]);
            model[3] = glm::vec4(0.0f, 0.0f, 0.0f, model[3].w);
            const glm::mat4 turned =
                glm::translate(glm::mat4(1.0f), t) * glm::rotate(glm::mat4(1.0f), angle, axes[i]) * model;
            m_transformation->SetTransform(turned);
            m_transformationDirty = true;
        }
    }

    if (!m_front)
        return;
    UpdateGeometryBuffers(seconds);
    UpdateBoundingBox();
    for (ProjectManagerSlot slot : kFrameManagers)
        if (IProjectManager* manager = GetManager(slot))
            manager->Update(seconds, *m_front, *this);

    if (m_transformation && m_host && m_transformation->SetUsePosition(m_host->GetMirrorMode()))
        m_transformationDirty = true;
    RenderFrustum();
}

void BaseProject::UpdateGeometryBuffers(float /*seconds*/)
{
    if (!m_geometryReady->exchange(false))
    {
        m_front->Clear(true);
        return;
    }
    std::swap(m_front, m_back);
    auto back = m_back;
    auto swc = m_managers[size_t(ProjectManagerSlot::SWC)];
    auto pdb = m_managers[size_t(ProjectManagerSlot::PDB)];
    auto ready = m_geometryReady;
    auto mutex = m_refillMutex;
    auto stop = m_stop;
    BaseProject* project = this;
    TaskManager::GetInstance().PushBack(new Task([=](Task::OnComplete&) {
        std::lock_guard<std::mutex> lock(*mutex);
        if (!*stop)
        {
            back->Clear(false);
            if (swc)
                swc->RefillGeometry(*back, *project);
            if (pdb)
                pdb->RefillGeometry(*back, *project);
        }
        ready->store(true);
    }));
    m_rendererA->SetSWCAlpha(m_skeletonAlpha * m_skeletonAlpha);
    m_rendererB->SetSWCAlpha(m_skeletonAlpha * m_skeletonAlpha);
}

void BaseProject::UpdateBoundingBox()
{
    if (!m_boxShown || !ConfigManager::GetBoolVariable("showBoundingBox") ||
        (m_host && m_host->IsKeyFrameCapturing()))
        return;
    if (m_boxFading)
    {
        m_boxColour.a = int(255.0f - float(m_fadeClock) * 0.051f);
        if (m_boxColour.a < 0 || m_fadeClock >= kFadeMilliseconds)
        {
            m_boxColour.a = 0;
            m_boxShown = false;
            m_boxFading = false;
        }
    }
    if (m_transformation)
        m_transformation->DrawBoundingBox(*m_front, m_boxColour);
}

void BaseProject::RenderFrustum()
{
    if (!m_frustumShown)
        return;
    const glm::vec4 accent = m_host ? m_host->GetAccentColour() : glm::vec4(1.0f);
    int alpha = int(255.0f - float(m_fadeClock) * 0.051f);
    if (alpha < 0 || m_fadeClock >= kFadeMilliseconds)
    {
        alpha = 0;
        m_frustumShown = false;
    }
    const glm::ivec4 colour(int(accent.r * 255.0f), int(accent.g * 255.0f), int(accent.b * 255.0f), alpha);
    GeometryRenderer* renderer = m_host ? m_host->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), m_frustumPosition) * m_frustumMatrix;
    std::array<glm::vec3, 8> corners;
    for (size_t i = 0; i < 8; ++i)
    {
        glm::vec4 c = m_frustumProjection * glm::vec4(m_frustumCorners[i], 1.0f);
        c /= c.w;
        corners[i] = glm::vec3(model * c);
    }
    constexpr float kSize = 0.001f;
    for (int i : {0, 1, 3, 2, 0})
        renderer->AddVertex(corners[size_t(i)], kSize, colour);
    renderer->CommitLines();
    for (auto [a, b] : {std::pair{0, 4}, {1, 5}, {3, 7}, {2, 6}})
    {
        renderer->AddVertex(corners[size_t(a)], kSize, colour);
        renderer->AddVertex(corners[size_t(b)], kSize, colour);
        renderer->CommitLines();
    }
}

void BaseProject::ResetPositionInRoom()
{
    if (!m_transformation)
        return;
    if (m_defaultPlacementSet)
    {
        m_transformation->SetTranslation(m_defaultPosition);
        m_transformation->SetRotation(glm::mat4_cast(m_defaultRotation));
        m_transformation->SetScale(m_defaultScale.x);
    }
    else
    {
        m_transformation->Reset();
        if (m_attached)
            m_transformation->SetTranslation(m_transformation->GetTranslation() + glm::vec3(1.42f, 0.0f, 0.0f));
    }
    if (m_host && m_host->GetMirrorMode())
        m_host->MoveTransformToFrontOfChair(*m_transformation);
    else
        m_transformation->EmptyOperation(glm::mat4(1.0f));
    m_transformationDirty = true;
}

void BaseProject::ToggleRoom()
{
    if (m_host)
        m_host->SetRoomVisible(!m_host->GetRoomVisible());
}

void BaseProject::RegisterVoiceRule(const std::shared_ptr<VoiceCmd::GrammarRule>& rule)
{
    if (VoiceCmd::VoiceCommandManager* voice = m_host ? m_host->GetVoiceCommandManager() : nullptr)
        voice->RegisterRule(kVoiceContext, rule);
    if (TQ::EventManager* events = m_host ? m_host->GetEventManager() : nullptr)
        events->AddReceiver<VoiceCmd::VoiceCommandEvent>(this);
}

void BaseProject::UpdateVCmdGrammarRule()
{
    if (!m_voiceRule)
        return;
    m_voiceRule->Clear();
    auto words = std::make_shared<VoiceCmd::GrammarRule>(VoiceCmd::GrammarRule::Alternatives, true);
    words->AddToken("annotation").AddToken("room");
    m_voiceRule->AddRule(words);
    if (VoiceCmd::VoiceCommandManager* voice = m_host ? m_host->GetVoiceCommandManager() : nullptr)
    {
        voice->ActivateContext(kVoiceContext);
        voice->SetContextRule(kProjectCommand, m_voiceRule->ToString());
    }
}

void BaseProject::EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event)
{
    if (event.kind != kProjectCommand || event.words.size() < 2)
        return;
    const std::string& word = event.words[1];
    if (word == "annotation")
    {
        if (m_swcManager)
            m_swcManager->SetShowSWC(!m_swcManager->GetShowSWC());
        if (m_countingPointManager)
            m_countingPointManager->SetShowCount(!m_countingPointManager->GetShowCount(), {true, true});
        if (m_pointTraceManager)
            m_pointTraceManager->SetShowPoints(!m_pointTraceManager->GetShowPoints());
    }
    else if (word == "room")
        ToggleRoom();
}
