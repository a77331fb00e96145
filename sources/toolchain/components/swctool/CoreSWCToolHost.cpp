#include "toolchain/components/swctool/CoreSWCToolHost.h"

#include "core/Core.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/HUD.h"
#include "inworld/LabelTextureFactory.h"
#include "keyframes/KeyFrameManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "usergeometrysync/UserGeometrySync.h"

namespace
{
constexpr int kLabelDpi = 92;
constexpr float kLabelPixelSize = 0.00025f;
} // namespace

VoxelProject* CoreSWCToolHost::Current() const
{
    return m_core ? m_core->GetCurrentProject() : nullptr;
}

VoxelProject* CoreSWCToolHost::Attached() const
{
    if (!m_core || !m_core->HasBoundProject())
        return nullptr;
    VoxelProject* attached = m_core->GetAttachedProject();
    return attached == Current() ? nullptr : attached;
}

SWCManager* CoreSWCToolHost::GetSkeletons()
{
    VoxelProject* project = Current();
    return project ? project->GetSWCManager().get() : nullptr;
}

ITransformation* CoreSWCToolHost::GetTransformation()
{
    VoxelProject* project = Current();
    return project ? project->GetTransformation() : nullptr;
}

std::shared_ptr<SWCManager> CoreSWCToolHost::ShareSkeletons()
{
    VoxelProject* project = Current();
    return project ? project->GetSWCManager() : nullptr;
}

std::vector<glm::vec3> CoreSWCToolHost::GetCountingPoints() const
{
    VoxelProject* project = Current();
    const std::shared_ptr<CountingPointManager> store = project ? project->GetCountingPointManager() : nullptr;
    std::vector<glm::vec3> points;
    if (store)
        for (const auto& point : store->GetCountPointList())
            points.push_back(point.position);
    return points;
}

void CoreSWCToolHost::ShowMessage(const std::string& text, int milliseconds, float scale)
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->ShowMessage(text, milliseconds, scale);
}

void CoreSWCToolHost::ShowProgress(float fraction)
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
    {
        hud->ShowProgressBar();
        hud->SetProgressValue(fraction);
    }
}

void CoreSWCToolHost::HideProgress()
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->HideProgressBar();
}

SWCManager* CoreSWCToolHost::GetAttachedSkeletons()
{
    VoxelProject* project = Attached();
    return project ? project->GetSWCManager().get() : nullptr;
}

std::string CoreSWCToolHost::GetUnit() const
{
    VoxelProject* project = Current();
    return project ? project->GetProjectUnit() : std::string();
}

void CoreSWCToolHost::ComputeSholl(SWCManager& store, const std::string& unit)
{
    store.ComputeShollAnalysis(unit, m_core ? m_core->GetCaptureManager() : nullptr);
}

void CoreSWCToolHost::SetCutPlane(const glm::vec4& plane)
{
    if (VoxelProject* project = Current())
        project->SetCutPlaneObject(plane, false);
    if (VoxelProject* attached = Attached())
        attached->SetCutPlaneObject(plane, false);
}

GeometryRenderer* CoreSWCToolHost::GetRenderer()
{
    return m_core ? m_core->GetGeometryRenderer() : nullptr;
}

IGeometrySharer* CoreSWCToolHost::GetSharer()
{
    return m_core ? m_core->GetUserGeometrySync() : nullptr;
}

bool CoreSWCToolHost::IsCapturing() const
{
    const KeyFrameManager* keyFrames = m_core ? m_core->GetKeyFrameManager() : nullptr;
    return keyFrames && keyFrames->GetIsCapturing();
}

void CoreSWCToolHost::DrawProjectLabel(const std::string& text, const glm::vec3& at)
{
    VoxelProject* project = Current();
    GeometryRenderer* renderer = project ? project->GetGrFront() : nullptr;
    LabelTextureFactory* labels = m_core ? m_core->GetLabelTextureFactory() : nullptr;
    if (!renderer || !labels || !TQ::GLEntryPointsLoaded())
        return;
    TextEngine& engine = TextEngine::GetInstance();
    engine.SetDPI(kLabelDpi, kLabelDpi);
    const int style = engine.GetFontStyleIndex("Large");
    glm::ivec2 size = engine.MeasureString(text, glm::ivec4(255), style);
    const auto texture = labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f), style, size, true);
    if (!texture)
        return;
    renderer->AddVertex(at, kLabelPixelSize, glm::ivec4(0, 0, 0, 255));
    renderer->SetTexture(texture, size, size / 2);
    renderer->CommitBillboards();
}
