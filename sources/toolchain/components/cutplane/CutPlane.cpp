#include "toolchain/components/cutplane/CutPlane.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/CoreProjectHost.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/CutPlaneManager.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/cutplane/CutPlaneGeometry.h"
#include "toolchain/components/cutplane/CutPlaneMath.h"
#include "toolchain/components/cutplane/CutPlaneToolMenuHandler.h"
#include "toolchain/components/cutplane/CutPlaneToolScene.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "vrselector/VRSelector.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

const std::array<const char*, 6> CutPlane::kIconFiles = {
    "Cutplane_LockCut.pvr", "Cutplane_ResetCut.pvr", "Cutplane_SlabON.pvr",
    "Cutplane_SlabOFF.pvr", "Cutplane_PatchON.pvr",  "Cutplane_PatchOFF.pvr",
};

namespace
{
enum Icon
{
    LockCut = 0,
    ResetCut = 1,
    SlabOn = 2,
    SlabOff = 3,
    PatchOn = 4,
    PatchOff = 5,
};

constexpr float kCutPlanePulse = 2.0f;
constexpr int kDialSlots = 25;
constexpr float kOutlineVertexSize = 0.003f;
constexpr float kOutlineDashInRoom = 0.05f;
// Controllers of this family report their pose as tracked.
constexpr int kOculusTouchFamily = 1;
// Another user's hand of these families is drawn at its pose as shared, of the others
// at the tilted tip.
constexpr int kSharedPoseFamily = 6;

const char* SlabText(bool on) { return on ? "Use Plane Cuts" : "Use Slab Clipping"; }
const char* PatchText(bool on) { return on ? "Hide Raw Data Patch" : "Show Raw Data Patch"; }
} // namespace

CutPlane::CutPlane(Tool* tool) : ToolComponent(tool) {}

std::string CutPlane::HandKey(const char* base, bool rightHand)
{
    return std::string(base) + (rightHand ? "R" : "L");
}

void CutPlane::SaveBool(const char* name, bool value)
{
    SetSettingAndSave(name, value);
}

void CutPlane::SaveFloat(const char* name, float value)
{
    SetSettingAndSave(name, value);
}

Core* CutPlane::GetCore() const
{
    return GetTool() ? GetTool()->GetCore() : nullptr;
}

bool CutPlane::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Trigger)
        return false;
    m_held = true;
    return true;
}

bool CutPlane::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Trigger)
        return false;
    m_held = false;
    return true;
}

void CutPlane::Init(const pugi::xml_node& /*element*/)
{
    m_showAllPlanes = ConfigManager::GetBoolVariable("showAllPlanes");
    m_snapToAxis = ConfigManager::GetBoolVariable("snapToAxis");
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    const bool right = GetTool()->GetHandFlag();
    radial->SetButtonIconFile(RadialDirection::kUp, kIconFiles[LockCut]);
    radial->SetButtonText(RadialDirection::kUp, "Next Cutplane");
    radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, [this] { NextCutplane(); });
    radial->SetButtonIconFile(RadialDirection::kDown, kIconFiles[PatchOn]);
    radial->SetButtonText(RadialDirection::kDown,
                          PatchText(ConfigManager::GetBoolVariable(HandKey("showPatch", right).c_str())));
    radial->SetButtonCallback(RadialDirection::kDown, BaseRadialMenuComponent::OnRelease,
                              [this] { ToggleDataPatch(); });
    radial->SetButtonIconFile(RadialDirection::kLeft, kIconFiles[ResetCut]);
    radial->SetButtonText(RadialDirection::kLeft, "Reset Cuts");
    radial->SetButtonCallback(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease, [this] { ResetCuts(); });
    radial->SetButtonIconFile(RadialDirection::kRight, kIconFiles[SlabOn]);
    radial->SetButtonText(RadialDirection::kRight,
                          SlabText(ConfigManager::GetBoolVariable(HandKey("useSlabClipping", right).c_str())));
    radial->SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease,
                              [this] { ToggleSlabClipping(); });
}

bool CutPlane::ControllerIsRight() const
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    return controller ? controller->GetIsRightHand() : GetTool()->GetHandFlag();
}

CutPlane::Pose CutPlane::ControllerPose(const TQ::VR::IControllerPtr& controller) const
{
    const Core* core = GetCore();
    const VRSelector* selector = core ? core->GetVRSelector() : nullptr;
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    return PoseOf(controller, device && int(device->GetControllerHardwareType()) == kOculusTouchFamily);
}

CutPlane::Pose CutPlane::PoseOf(const TQ::VR::IControllerPtr& controller, bool asTracked)
{
    Pose pose;
    if (!controller)
        return pose;
    if (asTracked)
    {
        pose.m = controller->GetOrientation();
        pose.p = controller->GetPosition();
    }
    else
    {
        pose.m = controller->GetTransform();
        pose.p = controller->GetTipPosition();
    }
    return pose;
}

glm::vec3 CutPlane::WorldPoint(const glm::vec3& room) const
{
    const Core* core = GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    return world ? world->TransformPoint(room) : room;
}

glm::mat4 CutPlane::WorldMatrix(const glm::mat4& room) const
{
    const Core* core = GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    return world ? world->TransformMatrix(room) : room;
}

void CutPlane::Update(float /*seconds*/)
{
    Core* core = GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!project)
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();

    // A release the toolchain never reported.
    const VRSelector* selector = core->GetVRSelector();
    if (selector && selector->ShouldUseVirtualDisplay() && controller)
    {
        const std::vector<int32_t>& states = controller->GetButtonStates();
        if (states.size() > size_t(TQ::VR::IController::Trigger) &&
            states[size_t(TQ::VR::IController::Trigger)] < TQ::VR::IController::kPressed)
            m_held = false;
    }

    SlabWidthFromDial(*project);

    const Pose pose = ControllerPose(controller);
    const bool right = ControllerIsRight();
    const float degrees = ConfigManager::GetFloatVariable("cutplaneAngleOffset");
    if (controller)
        DrawBlades(degrees, pose.m, pose.p, right);

    ITransformation* transformation = project->GetTransformation();
    if (m_held && controller && transformation)
    {
        OctreeDriver& octree = project->GetOctree();
        const bool patchesOn = octree.GetIsOrthogonalPatchesEnabled();
        const bool showPatch = !patchesOn && ConfigManager::GetBoolVariable(HandKey("showPatch", right).c_str());
        float side = 0.0f;
        if (patchesOn || showPatch)
        {
            const float inverseExtent = transformation->GetInverseMaxExtent();
            const float size = ConfigManager::GetFloatVariable(HandKey("slicePatchSize", right).c_str());
            side = inverseExtent != 0.0f ? transformation->GetScale() * size / inverseExtent : 0.0f;
        }
        const CutPlaneMath::CutPose cut = CutPlaneMath::ComputeCutPose(pose.m, pose.p, degrees, side, right);
        m_planePoint = WorldPoint(cut.roomPoint);
        m_planeNormal = glm::vec3(WorldMatrix(cut.tilted) * glm::vec4(0.0f, -1.0f, 0.0f, 0.0f));

        if (ConfigManager::GetBoolVariable(HandKey("useSlabClipping", right).c_str()))
            ApplySlab();
        else
            ApplyPlaneCut();

        if (patchesOn || showPatch)
        {
            const glm::vec3 centre = transformation->TransformPointToLocal(m_planePoint);
            const glm::mat4 frame = ComputePatchTransform(cut.tilted);
            if (showPatch)
            {
                if (auto* scene = dynamic_cast<CutPlaneToolScene*>(GetTool()->GetScene()))
                    scene->RenderDataPatch(*project, centre, frame, side);
            }
            else
                octree.SetOrthogonalPatches(centre, frame, side);
        }
        if (m_snapToAxis)
            DrawSliceLabel(*project, controller);
    }

    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    if (playback && playback->IsKeyFrameCapturing())
        return;
    if (m_showAllPlanes)
        for (int i = 0; i < kPlaneSlots; ++i)
            DrawPlaneOutline(i);
    else
        DrawPlaneOutline(project->GetOctree().GetCutplaneIndex());
}

void CutPlane::SlabWidthFromDial(VoxelProject& project)
{
    auto* scene = dynamic_cast<CutPlaneToolScene*>(GetTool()->GetScene());
    if (!scene)
        return;
    const int step = CutPlaneMath::DialStep(scene->GetPreviousSlot(), scene->GetCurrentSlot(), kDialSlots);
    if (step == 0)
        return;
    ProjectIO::Project file = project.GetProjectFile();
    if (file.IsEmpty())
        return;
    const glm::vec3 voxel = file.GetVoxelSize();
    const glm::vec3 dims = file.GetProjectDimensions();
    // One hundredth of the menu slider's range.
    const float stepWidth = (0.2f * glm::length(dims) - std::min({voxel.x, voxel.y, voxel.z})) * 0.01f;
    const std::string key = HandKey("slabWidth", ControllerIsRight());
    // Turning forward (counter-clockwise) narrows the slab.
    const float width = ConfigManager::GetFloatVariable(key.c_str()) - float(step) * stepWidth;
    if (CutPlaneToolMenuHandler* menu = Menu())
        menu->SetSlabWidth(width);
    else
        SaveFloat(key.c_str(), ClampSlabWidth(width, voxel, dims));
    if (m_held)
        ApplySlab();
    if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
        swipe->CancelSwipe();
}

float CutPlane::ClampSlabWidth(float width, const glm::vec3& voxelSize, const glm::vec3& dimensions)
{
    const float lo = std::min({voxelSize.x, voxelSize.y, voxelSize.z});
    const float hi = 0.2f * glm::length(dimensions);
    // The upper bound last: it wins when the bounds cross.
    return std::min(std::max(width, lo), hi);
}

void CutPlane::ApplyPlaneCut()
{
    Core* core = GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    ITransformation* t = project ? project->GetTransformation() : nullptr;
    if (!t)
        return;
    const glm::vec3 n =
        CutPlaneMath::LocalNormal(m_planeNormal, t->GetInverseTransform(), t->GetDimensions(), m_snapToAxis);
    const glm::vec3 q = glm::vec3(t->GetCorrectedInverseTransform() * glm::vec4(m_planePoint, 1.0f));
    project->SetCutPlaneObject(CutPlaneMath::PlaneThrough(n, q), true);

    VoxelProject* attached = core->HasBoundProject() ? core->GetAttachedProject() : nullptr;
    if (ITransformation* at = attached ? attached->GetTransformation() : nullptr)
    {
        const glm::vec3 an = CutPlaneMath::LocalNormal(m_planeNormal, at->GetInverseTransform(), at->GetDimensions(), false);
        const glm::vec3 aq = glm::vec3(at->GetCorrectedInverseTransform() * glm::vec4(m_planePoint, 1.0f));
        attached->SetCutPlaneObject(CutPlaneMath::PlaneThrough(an, aq), true);
    }
    const auto list = project->GetOctree().GetCutPlaneList();
    SharePlanes(std::vector<glm::vec4>(list.begin(), list.end()));
    RefreshSelectedKeyFrame();
    RequestMenuRefresh();
}

void CutPlane::ApplySlab()
{
    Core* core = GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    ITransformation* t = project ? project->GetTransformation() : nullptr;
    if (!t)
        return;
    const float width = ConfigManager::GetFloatVariable(HandKey("slabWidth", ControllerIsRight()).c_str());
    const glm::vec3 n =
        CutPlaneMath::LocalNormal(m_planeNormal, t->GetInverseTransform(), t->GetDimensions(), m_snapToAxis);
    const glm::mat4 inverse = t->GetCorrectedInverseTransform();
    const glm::vec3 q = glm::vec3(inverse * glm::vec4(m_planePoint, 1.0f));
    const glm::vec3 far = m_planePoint + m_planeNormal * (t->GetScale() * width);
    const glm::vec3 q2 = glm::vec3(inverse * glm::vec4(far, 1.0f));
    const auto [near, farPlane] = CutPlaneMath::SlabPlanes(n, q, q2);
    project->SetSlab(near, farPlane, true);
    if (VoxelProject* attached = core->HasBoundProject() ? core->GetAttachedProject() : nullptr)
        attached->SetSlab(near, farPlane, false);
    RefreshSelectedKeyFrame();
}

void CutPlane::NextCutplane()
{
    Core* core = GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!project)
        return;
    project->NextCutplaneObject();
    PulseController();
    if (core->HasBoundProject())
        if (VoxelProject* attached = core->GetAttachedProject())
            attached->NextCutplaneObject();
}

void CutPlane::ResetCuts()
{
    Core* core = GetCore();
    if (VoxelProject* project = core ? core->GetCurrentProject() : nullptr)
    {
        project->ResetCutPlaneObject();
        project->SetHasOnScreenCutPlaneConfig(false);
        if (core->HasBoundProject())
            if (VoxelProject* attached = core->GetAttachedProject())
            {
                attached->ResetCutPlaneObject();
                attached->SetHasOnScreenCutPlaneConfig(false);
            }
    }
    SharePlanes(std::vector<glm::vec4>(size_t(kPlaneSlots), glm::vec4(0.0f)));
    RefreshSelectedKeyFrame();
    RequestMenuRefresh();
    PulseController();
}

void CutPlane::ToggleSlabClipping()
{
    const std::string key = HandKey("useSlabClipping", GetTool()->GetHandFlag());
    const bool on = !ConfigManager::GetBoolVariable(key.c_str());
    SaveBool(key.c_str(), on);
    if (CutPlaneToolMenuHandler* menu = Menu())
        menu->SetSlabClippingChecked(on);
    SetSlabButton(on);
}

void CutPlane::ToggleDataPatch()
{
    const std::string key = HandKey("showPatch", GetTool()->GetHandFlag());
    const bool on = !ConfigManager::GetBoolVariable(key.c_str());
    SaveBool(key.c_str(), on);
    if (CutPlaneToolMenuHandler* menu = Menu())
        menu->SetShowPatchChecked(on);
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIconFile(RadialDirection::kDown, kIconFiles[on ? PatchOff : PatchOn]);
        radial->SetButtonText(RadialDirection::kDown, PatchText(on));
    }
}

void CutPlane::SetSlabButton(bool on)
{
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIconFile(RadialDirection::kRight, kIconFiles[on ? SlabOff : SlabOn]);
        radial->SetButtonText(RadialDirection::kRight, SlabText(on));
    }
}

void CutPlane::RefreshSelectedKeyFrame()
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr)
        playback->RecordWorldStateKeyFrame();
}

void CutPlane::SharePlanes(const std::vector<glm::vec4>& planes)
{
    Core* core = GetCore();
    CoreProjectHost* projects = core ? core->GetProjectHost() : nullptr;
    if (IProjectSharing* sharing = projects ? projects->GetSharing() : nullptr)
        sharing->UpdateCutplanes(false, planes);
}

void CutPlane::PulseController()
{
    if (const TQ::VR::IControllerPtr& controller = GetTool()->GetController())
        controller->SetVibration(kCutPlanePulse, 0);
}

CutPlaneToolMenuHandler* CutPlane::Menu() const
{
    return dynamic_cast<CutPlaneToolMenuHandler*>(GetTool()->GetMenuHandler());
}

void CutPlane::RequestMenuRefresh()
{
    if (CutPlaneToolMenuHandler* menu = Menu())
        menu->RequestRefresh(true);
}

void CutPlane::DrawBlades(float degrees, const glm::mat4& m, const glm::vec3& p, bool rightHand)
{
    Core* core = GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    for (const glm::vec3& corner : CutPlaneMath::BladeCorners(degrees, m, p, rightHand))
        renderer->AddVertex(WorldPoint(corner), 0.0f, glm::ivec4(0));
    renderer->SetTexture(TextureManager::GetInstance().GetTexture(kBladeTexture, true), glm::ivec2(1, 1),
                         glm::ivec2(0, 0));
    renderer->CommitAlphaPlanes(false);
}

void CutPlane::DrawBladesOf(const TQ::VR::IControllerPtr& controller, float degrees, int hardwareType)
{
    if (!controller)
        return;
    // That user's controller family, not this headset's, says how the pose was shared.
    const Pose pose =
        PoseOf(controller, hardwareType == kOculusTouchFamily || hardwareType == kSharedPoseFamily);
    DrawBlades(degrees, pose.m, pose.p, controller->GetIsRightHand());
}

void CutPlane::DrawPlaneOutline(int index)
{
    Core* core = GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    ITransformation* t = project ? project->GetTransformation() : nullptr;
    GeometryRenderer* renderer = project ? project->GetGrFront() : nullptr;
    if (!t || !renderer || index < 0 || index >= kPlaneSlots)
        return;
    const glm::vec4 plane = project->GetOctree().GetCutPlaneList()[size_t(index)];
    const TransformationBox box = t->GetBoundingBox();
    const std::vector<glm::vec3> points = CutPlaneGeometry::PlaneOutline(plane, box.min, box.max, m_snapToAxis);
    const CutPlaneManager* colours = project->GetCutPlaneManager();
    const glm::ivec4 colour = colours ? glm::ivec4(colours->GetColor(index)) : glm::ivec4(255);
    DrawOutline(*renderer, nullptr, points, t->ToLocalDistance(kOutlineDashInRoom), colour);

    // The other users draw shared geometry in the room: the same dashes go to them in
    // room coordinates, through a renderer that is never shown.
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;
    if (!sharing || points.size() < 2)
        return;
    std::vector<glm::vec3> room;
    room.reserve(points.size());
    for (const glm::vec3& point : points)
        room.push_back(t->TransformPointToWorld(point));
    GeometryRenderer shared(0);
    DrawOutline(shared, sharing, room, kOutlineDashInRoom, colour);
}

void CutPlane::DrawOutline(GeometryRenderer& renderer, ILineSharer* sync, const std::vector<glm::vec3>& points,
                           float dash, const glm::ivec4& colour)
{
    if (points.size() < 2 || !(dash > 0.0f) || !std::isfinite(dash))
        return;
    for (size_t k = 0; k < points.size(); ++k)
        renderer.AddBoxEdge(sync, points[k], points[(k + 1) % points.size()], dash, kOutlineVertexSize, colour);
}

glm::mat4 CutPlane::ComputePatchTransform(const glm::mat4& tilted) const
{
    const Core* core = GetCore();
    const VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const ITransformation* t = project ? project->GetTransformation() : nullptr;
    if (!t)
        return glm::mat4(1.0f);
    if (!m_snapToAxis)
        return t->GetCorrectedInverseTransform() * WorldMatrix(tilted);
    const glm::vec3 a =
        CutPlaneMath::LocalNormal(m_planeNormal, t->GetInverseTransform(), t->GetDimensions(), true);
    glm::mat4 s(1.0f);
    if (std::abs(a.z) == 1.0f)
    {
        s[1] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
        s[2] = glm::vec4(0.0f, -1.0f, 0.0f, 0.0f);
    }
    else if (std::abs(a.x) == 1.0f)
    {
        s[0] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
        s[1] = glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f);
    }
    return s * t->GetCorrectedInverseTransform() * t->GetRotation();
}

void CutPlane::DrawSliceLabel(VoxelProject& project, const TQ::VR::IControllerPtr& controller)
{
    ITransformation* t = project.GetTransformation();
    ProjectIO::Project file = project.GetProjectFile();
    if (!t || file.IsEmpty())
        return;
    const glm::vec3 q = glm::vec3(t->GetCorrectedInverseTransform() * glm::vec4(m_planePoint, 1.0f));
    const glm::vec3 n = CutPlaneMath::LocalNormal(m_planeNormal, t->GetInverseTransform(), t->GetDimensions(), true);
    const int axis = CutPlaneGeometry::SliceAxis(n);
    if (axis < 0)
        return;
    const int slice =
        CutPlaneGeometry::SliceNumber(q, axis, file.GetProjectDimensionsInUnitVoxels(), file.GetVoxelSize());
    m_sliceLabel = CutPlaneGeometry::SliceLabelText(axis, slice);

    Core* core = GetCore();
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    ILabelTextureFactory* labels = toolchain ? toolchain->GetServices().labelTextures : nullptr;
    GeometryRenderer* renderer = core->GetGeometryRenderer();
    if (!labels || !renderer)
        return;
    const int style = TextEngine::GetInstance().GetFontStyleIndex("ScaleBar");
    glm::ivec2 size = TextEngine::GetInstance().MeasureString(m_sliceLabel, glm::ivec4(255), style);
    const auto texture =
        labels->GetLabelTexture(m_sliceLabel, glm::vec4(255.0f), glm::vec4(0.0f), style, size, true);
    if (!texture)
        return;
    const glm::mat4& stored = controller->GetOrientation();
    const glm::vec3 z = glm::length(glm::vec3(stored[2])) > 0.0f ? glm::normalize(glm::vec3(stored[2])) : glm::vec3(0.0f);
    const glm::vec3 x = glm::length(glm::vec3(stored[0])) > 0.0f ? glm::normalize(glm::vec3(stored[0])) : glm::vec3(0.0f);
    const glm::vec3 at = GetControllerTip(controller) + 0.0825f * z - 0.075f * x;
    renderer->AddVertex(WorldPoint(at), 0.0015f, glm::ivec4(220, 220, 220, 255));
    renderer->SetTexture(texture, size, size / 2);
    renderer->CommitBillboards();
}
