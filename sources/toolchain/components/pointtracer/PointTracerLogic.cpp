#include "toolchain/components/pointtracer/PointTracerLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/KeyFrameManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/pointtracer/PointTracerToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>

const std::array<const char*, 6> PointTracerLogic::kIconFiles = {
    "erase.pvr", "new.pvr", "show.pvr", "hide.pvr", "next_icon.pvr", "previous_icon.pvr",
};

namespace
{
// Radial callbacks of this tool run when the button is released.
constexpr int kTracerOnRelease = 2;
constexpr float kTracerPulse = 1.0f;
// How far from a stored point the eraser reaches, in the room.
constexpr float kTracerEraseReach = 0.01f;
constexpr float kTracerDash = 0.02f;
constexpr int kTracerEraser = PointTracerToolScene::kEraser;
} // namespace

PointTracerLogic::PointTracerLogic(Tool* tool) : ToolComponent(tool) {}

PointTracerLogic::~PointTracerLogic() = default;

VoxelProject* PointTracerLogic::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

PointTracerToolScene* PointTracerLogic::Scene() const
{
    return dynamic_cast<PointTracerToolScene*>(GetScene());
}

bool PointTracerLogic::IsRestricted() const
{
    const VoxelProject* project = CurrentProject();
    return project && project->GetFrameCount() == 1;
}

void PointTracerLogic::Init(const pugi::xml_node& /*element*/)
{
    if (TQ::GLEntryPointsLoaded())
        for (size_t i = 0; i < kIconFiles.size(); ++i)
            m_icons[i] = TextureManager::GetInstance().GetTexture(kIconFiles[i], false);
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    // The first label pairs with the eraser icon; after a toggle the pairs follow the mode.
    radial->SetButtonIconFile(RadialDirection::kDown, "erase.pvr");
    radial->SetButtonText(RadialDirection::kDown, "Draw Mode");
    radial->SetButtonCallback(RadialDirection::kDown, kTracerOnRelease, [this] { ToggleEraseMode(); });
    radial->SetButtonIconFile(RadialDirection::kRight, "next_icon.pvr");
    radial->SetButtonText(RadialDirection::kRight, "Next Frame");
    radial->SetButtonCallback(RadialDirection::kRight, kTracerOnRelease, [this] {
        if (VoxelProject* project = CurrentProject())
            project->LoadNextFrame();
    });
    radial->SetButtonIconFile(RadialDirection::kLeft, "previous_icon.pvr");
    radial->SetButtonText(RadialDirection::kLeft, "Previous Frame");
    radial->SetButtonCallback(RadialDirection::kLeft, kTracerOnRelease, [this] {
        if (VoxelProject* project = CurrentProject())
            project->LoadPreviousFrame();
    });
}

bool PointTracerLogic::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                     TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Trigger)
        return true;
    if (button != TQ::VR::IController::Pad)
        return false;
    VoxelProject* project = CurrentProject();
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!project || !radial)
        return false;
    const bool shown = project->GetPointTraceManager()->GetShowPoints();
    radial->SetButtonIconFile(RadialDirection::kUp, shown ? "hide.pvr" : "show.pvr");
    radial->SetButtonText(RadialDirection::kUp, shown ? "Hide Points" : "Show Points");
    Core* core = GetTool()->GetCore();
    // The store of the project pressed on, kept even if the project closes meanwhile.
    const std::shared_ptr<PointTraceManager> traces = project->GetPointTraceManager();
    radial->SetButtonCallback(RadialDirection::kUp, kTracerOnRelease, [core, traces, shown] {
        if (core->HasBoundProject())
            if (VoxelProject* attached = core->GetAttachedProject())
                attached->GetPointTraceManager()->SetShowPoints(!shown);
        traces->SetShowPoints(!shown);
    });
    return false;
}

void PointTracerLogic::ToggleEraseMode()
{
    PointTracerToolScene* scene = Scene();
    if (!CurrentProject() || !scene)
        return;
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (scene->GetColorName() == "Eraser")
    {
        scene->RestoreColor();
        if (radial)
        {
            radial->SetButtonIconFile(RadialDirection::kDown, "erase.pvr");
            radial->SetButtonText(RadialDirection::kDown, "Erase Mode");
        }
        return;
    }
    scene->SetColor(kTracerEraser);
    if (radial)
    {
        radial->SetButtonIconFile(RadialDirection::kDown, "new.pvr");
        radial->SetButtonText(RadialDirection::kDown, "Draw Mode");
    }
}

bool PointTracerLogic::IsWithinReach(const VoxelProject& project, const glm::vec3& point, const glm::vec3& local)
{
    const ITransformation* transformation = project.GetTransformation();
    const float scale = transformation ? transformation->GetScale() : 1.0f;
    return scale > 0.0f && glm::distance(point, local) < kTracerEraseReach / scale;
}

bool PointTracerLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                      TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Trigger)
        return false;
    VoxelProject* project = CurrentProject();
    PointTracerToolScene* scene = Scene();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation || !scene)
        return false;
    PointTraceManager& traces = *project->GetPointTraceManager();
    const glm::vec3 local = transformation->TransformPointToLocal(GetControllerTip(controller));
    const int frame = project->GetCurrentFrameId();
    const int color = scene->GetColorIndex();
    if (color != kTracerEraser)
    {
        // A volume that has not loaded a frame yet has none to trace.
        if (frame < 0)
            return true;
        traces.InsertPoint(color, PointTraceManager::key_type(frame), local);
        if (controller)
            controller->SetVibration(kTracerPulse, 0);
        return true;
    }
    const PointTraceManager::NearestPoint nearest = traces.GetNearestPoint(local);
    if (nearest.frame >= 0 && IsWithinReach(*project, nearest.position, local))
        traces.ErasePoint(nearest.colorIndex, PointTraceManager::key_type(nearest.frame));
    return true;
}

void PointTracerLogic::Update(float /*seconds*/)
{
    PointTracerToolScene* scene = Scene();
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!CurrentProject() || !scene || !renderer)
        return;
    if (scene->GetColorIndex() == kTracerEraser)
    {
        DrawEraserCursor(*renderer);
        return;
    }
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const bool pulled = controller && controller->GetAxes().size() > 1 && controller->GetAxes()[1].x > 0.01f;
    DrawTraceCursor(*renderer, pulled);
}

void PointTracerLogic::DrawTraceCursor(GeometryRenderer& renderer, bool triggerPulled)
{
    Core* core = GetTool()->GetCore();
    VoxelProject* project = CurrentProject();
    PointTracerToolScene* scene = Scene();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation || !scene)
        return;
    if (const KeyFrameManager* keyFrames = core->GetKeyFrameManager(); keyFrames && keyFrames->GetIsCapturing())
        return;
    const PointTraceManager& traces = *project->GetPointTraceManager();
    const glm::vec3 tip = GetControllerTip(GetTool()->GetController());
    const int frame = std::max(0, project->GetCurrentFrameId());
    const int color = scene->GetColorIndex();
    const glm::ivec3 rgb = PointTraceManager::GetColorByID(color);
    const float r = traces.GetDefaultPointRadius();
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;
    if (triggerPulled)
    {
        const auto key = PointTraceManager::key_type(frame);
        for (const auto& [found, point] :
             {traces.GetPositionLowerBoundAtFrame(color, key), traces.GetPositionUpperBoundAtFrame(color, key)})
            if (found)
                renderer.AddBoxEdge(sharing, transformation->TransformPointToWorld(point), tip, kTracerDash, r * 0.5f,
                                     glm::ivec4(rgb, 100));
    }
    renderer.AddVertex(tip, r * ConfigManager::GetFloatVariable("radiusMultiplier"), glm::ivec4(rgb, 255));
    if (sharing)
        sharing->SharePoints(renderer);
    renderer.CommitPoints();
}

void PointTracerLogic::DrawEraserCursor(GeometryRenderer& renderer)
{
    VoxelProject* project = CurrentProject();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation)
        return;
    const PointTraceManager& traces = *project->GetPointTraceManager();
    const float r = traces.GetDefaultPointRadius();
    const glm::vec3 tip = GetControllerTip(GetTool()->GetController());
    const glm::ivec4 red(255, 0, 0, 255);
    renderer.AddVertex(tip, r, red);
    renderer.CommitPoints();

    const glm::vec3 local = transformation->TransformPointToLocal(tip);
    const PointTraceManager::NearestPoint nearest = traces.GetNearestPoint(local);
    if (nearest.frame < 0 || !IsWithinReach(*project, nearest.position, local))
        return;
    // The cross marks exactly the point that a release would erase.
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    DrawAxisCross(renderer, toolchain ? toolchain->GetServices().geometrySharing : nullptr,
                  transformation->TransformPointToWorld(nearest.position), 5.0f * r, r, red);
}
