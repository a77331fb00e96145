#include "core/CoreKeyFrameHost.h"

#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "inworld/DroneCamera.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inworld/LabelTextureFactory.h"
#include "inworld/ScreenSaver.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "keyframes/WorldStateSnapshot.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/CutPlaneManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"

namespace
{
constexpr const char* kPerformance = "Performance";
constexpr const char* kLabelStyle = "Large";
constexpr const char* kPivotLabel = "Pivot Point";

// White on black, as every key-frame label is drawn.
std::shared_ptr<TQ::Texture> RenderLabel(LabelTextureFactory* labels, const std::string& text, glm::ivec2& size)
{
    if (!labels)
        return nullptr;
    const int32_t style = TextEngine::GetInstance().GetFontStyleIndex(kLabelStyle);
    return labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), style, size, true);
}

RenderSchemes::Render::Parameter* FindPerformance(VoxelProject* project)
{
    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    if (!schemes)
        return nullptr;
    return schemes->GetRender(schemes->GetCurrentRenderID()).FindFloatParameter(kPerformance);
}
} // namespace

CoreKeyFrameHost::CoreKeyFrameHost(Core& core) : m_core(core), m_handle(std::make_shared<InteractiveSphere>())
{
    m_handle->m_enabled = false;
    if (ObjectScene* scene = m_core.GetObjectScene())
        scene->Add(m_handle, "Default");
}

CoreKeyFrameHost::~CoreKeyFrameHost() = default;

VoxelProject* CoreKeyFrameHost::Project(bool attached) const
{
    return attached ? m_core.GetAttachedProject() : BaseProject::ToVoxelProject(m_core.GetProject());
}

StateSync::WorldState* CoreKeyFrameHost::GetWorldState()
{
    return m_core.GetWorldState();
}

TQ::Camera* CoreKeyFrameHost::GetCamera()
{
    return m_core.GetCamera();
}

TQ::VRWorldTransform* CoreKeyFrameHost::GetVRWorldTransform()
{
    return m_core.GetVRWorldTransform();
}

GeometryRenderer* CoreKeyFrameHost::GetGeometryRenderer()
{
    return m_core.GetGeometryRenderer();
}

GeometryRenderer* CoreKeyFrameHost::GetProjectGeometryRenderer()
{
    BaseProject* project = m_core.GetProject();
    return project ? project->GetGrFront() : nullptr;
}

bool CoreKeyFrameHost::HasProject() const
{
    return m_core.GetProject() != nullptr;
}

glm::mat4 CoreKeyFrameHost::GetProjectProjection() const
{
    BaseProject* project = m_core.GetProject();
    return project ? project->GetProjection() : glm::mat4(1.0f);
}

ITransformation* CoreKeyFrameHost::GetProjectTransformation()
{
    BaseProject* project = m_core.GetProject();
    return project ? project->GetTransformation() : nullptr;
}

void CoreKeyFrameHost::SetFakeHeadPosition(const glm::vec3& position)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetOctree().SetFakeHeadPosition(position);
}

void CoreKeyFrameHost::SetCutPlaneHandsActive()
{
    VoxelProject* project = m_core.GetCurrentProject();
    if (CutPlaneManager* planes = project ? project->GetCutPlaneManager() : nullptr)
        planes->SetActiveHands(0x0101);
}

void CoreKeyFrameHost::ResetROI()
{
    BaseProject* project = m_core.GetProject();
    if (const std::shared_ptr<ROIManager> roi = project ? project->GetROIManager() : nullptr)
        roi->ResetROI();
}

std::shared_ptr<TQ::Texture> CoreKeyFrameHost::GetLabelTexture(const std::string& text, int width, int height)
{
    glm::ivec2 size(width, height);
    return RenderLabel(m_core.GetLabelTextureFactory(), text, size);
}

std::shared_ptr<TQ::Texture> CoreKeyFrameHost::GetPivotLabel(int& width, int& height)
{
    LabelTextureFactory* labels = m_core.GetLabelTextureFactory();
    if (labels && m_pivotLabelSize == glm::ivec2(0, 0))
    {
        TextEngine& engine = TextEngine::GetInstance();
        m_pivotLabelSize = engine.MeasureString(kPivotLabel, glm::ivec4(255), engine.GetFontStyleIndex(kLabelStyle));
    }
    std::shared_ptr<TQ::Texture> label = RenderLabel(labels, kPivotLabel, m_pivotLabelSize);
    width = label ? m_pivotLabelSize.x : 0;
    height = label ? m_pivotLabelSize.y : 0;
    return label;
}

glm::vec3 CoreKeyFrameHost::GetAccentColor() const
{
    return glm::vec3(GUILoader::GetInstance().GetColorVariable("Accent"));
}

bool CoreKeyFrameHost::IsDroneEnabled() const
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone && drone->GetIsDroneEnabled();
}

bool CoreKeyFrameHost::ShouldUseVirtualDisplay() const
{
    return CoreSharedAnswers(m_core).IsHeadsetInUse();
}

bool CoreKeyFrameHost::IsScreenSaverOn() const
{
    const ScreenSaver* screenSaver = m_core.GetScreenSaver();
    return screenSaver && screenSaver->GetIsScreenSaverOn();
}

int CoreKeyFrameHost::GetVRDeviceState() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector ? selector->GetCurrentState() : 0;
}

void CoreKeyFrameHost::TrySetVRState(int state)
{
    if (VRSelector* selector = m_core.GetVRSelector())
        selector->TrySetState(state);
}

void CoreKeyFrameHost::CloseMenus()
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SetMenusOpen(false);
}

int CoreKeyFrameHost::GetClientState() const
{
    return CoreSharedAnswers(m_core).GetClientState();
}

void CoreKeyFrameHost::UpdateRotationPoint(const glm::vec3& point)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateRotationPoint(point);
}

void CoreKeyFrameHost::UpdateRotationDirection(const glm::vec3& direction)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateRotationDirection(direction);
}

bool CoreKeyFrameHost::HasVolumeProject(bool attached) const
{
    return Project(attached) != nullptr;
}

int CoreKeyFrameHost::GetProjectSlot(const VoxelProject* project) const
{
    if (!project)
        return -1;
    if (project == Project(false))
        return 0;
    return project == Project(true) ? 1 : -1;
}

float CoreKeyFrameHost::GetFrameHz(bool attached) const
{
    VoxelProject* project = Project(attached);
    return project ? project->GetPlayback().GetFrameHzValue() : 0.0f;
}

int CoreKeyFrameHost::GetFrameCount(bool attached) const
{
    VoxelProject* project = Project(attached);
    return project ? project->GetFrameCount() : 0;
}

void CoreKeyFrameHost::LoadFrame(bool attached, int frame)
{
    if (VoxelProject* project = Project(attached))
        project->LoadFrame(frame, true);
}

void CoreKeyFrameHost::SetForceHighRes(bool attached, bool on)
{
    if (VoxelProject* project = Project(attached))
        project->GetOctree().SetForceHighRes(on);
}

// The render keeps the finest setting of "Performance" as its lower bound.
bool CoreKeyFrameHost::GetPerformance(bool attached, float& current, float& alternative) const
{
    const RenderSchemes::Render::Parameter* parameter = FindPerformance(Project(attached));
    if (!parameter)
        return false;
    current = parameter->value;
    alternative = parameter->min;
    return true;
}

void CoreKeyFrameHost::SetPerformance(bool attached, float value)
{
    if (RenderSchemes::Render::Parameter* parameter = FindPerformance(Project(attached)))
        parameter->value = value;
}

bool CoreKeyFrameHost::GetDistortion(bool attached) const
{
    VoxelProject* project = Project(attached);
    const std::shared_ptr<DenseVoxelRenderer> renderer = project ? project->GetDVR().lock() : nullptr;
    return renderer && renderer->GetDistortionEnabled();
}

void CoreKeyFrameHost::SetDistortion(bool attached, bool on)
{
    VoxelProject* project = Project(attached);
    if (const std::shared_ptr<DenseVoxelRenderer> renderer = project ? project->GetDVR().lock() : nullptr)
        renderer->SetDistortion(on);
}

glm::mat4 CoreKeyFrameHost::GetHandleTransform() const
{
    return m_handle->GetTransform();
}

void CoreKeyFrameHost::SetHandleTransform(const glm::mat4& transform)
{
    m_handle->SetTransform(transform);
}

bool CoreKeyFrameHost::IsHandleHeld() const
{
    return m_handle->m_grabbed;
}

void CoreKeyFrameHost::SetHandleVisible(bool visible)
{
    m_handle->m_enabled = visible;
}
