#include "toolchain/components/roitool/RoiToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/roimanager/ROIManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/logging/Logging.h"
#include "projects/ITransformation.h"
#include "statesync/StateRecords.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/radialmenu/HexaRadialMenuComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/roitool/CoreRoiToolHost.h"
#include "toolchain/components/roitool/RoiToolMath.h"
#include "toolchain/components/roitool/RoiToolScene.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/camera/FiniteMatrix.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cstring>

using TQ::VR::IController;

bool RoiToolLogic::s_surfaceCreationPending = false;

const std::array<const char*, 8> RoiToolLogic::kRadialIcons = {
    "paint.pvr", "new.pvr", "unlock.pvr", "lock.pvr", "trash.pvr", "color_picker.pvr", "merge.pvr", "x.pvr",
};

const std::array<const char*, 9> RoiToolLogic::kHintIcons = {
    nullptr,     "newROI.pvr",       "resize.pvr", "drag.pvr",  "paint.pvr",
    "merge.pvr", "color_picker.pvr", "trash.pvr",  "erase.pvr",
};

namespace
{
constexpr float kTipSphere = 0.004f;
constexpr float kHandleSphere = 0.0075f;
constexpr float kPointerSphere = 0.003f;
constexpr float kProbeRadiusInRoom = 0.004f;
constexpr float kSmallestProbeRadius = 0.5f;
constexpr float kFlatDepth = 0.0005f;
constexpr int kTriggerButton = IController::Trigger;

bool TriggerDown(const TQ::VR::IControllerPtr& controller)
{
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return states.size() > size_t(kTriggerButton) && states[size_t(kTriggerButton)] >= IController::kPressed;
}
} // namespace

RoiToolLogic::RoiToolLogic(Tool* tool) : ToolComponent(tool)
{
    s_surfaceCreationPending = false;
}

RoiToolLogic::~RoiToolLogic() = default;

void RoiToolLogic::SetSurfaceCreationPending()
{
    s_surfaceCreationPending = true;
}

void RoiToolLogic::SetHost(std::shared_ptr<IRoiToolHost> host)
{
    m_host = std::move(host);
}

IRoiToolHost& RoiToolLogic::GetHost()
{
    if (!m_host)
        m_host = std::make_shared<CoreRoiToolHost>(GetTool()->GetCore());
    return *m_host;
}

std::shared_ptr<IRoiToolHost> RoiToolLogic::GetSharedHost()
{
    GetHost();
    return m_host;
}

bool RoiToolLogic::HandFlag() const
{
    return GetTool()->GetHandFlag();
}

RoiToolScene* RoiToolLogic::Scene() const
{
    return dynamic_cast<RoiToolScene*>(GetScene());
}

BaseRadialMenuComponent* RoiToolLogic::Radial() const
{
    if (BaseRadialMenuComponent* hexa = GetTool()->GetComponent<HexaRadialMenuComponent>())
        return hexa;
    return GetTool()->GetRadialMenu();
}

void RoiToolLogic::Init(const pugi::xml_node& element)
{
    ToolComponent::Init(element);
    // Without a graphics driver there are no textures to load.
    if (TQ::GLEntryPointsLoaded())
        for (size_t i = 0; i < kRadialIcons.size(); ++i)
            m_icons[i] = TextureManager::GetInstance().GetTexture(kRadialIcons[i], true);
    m_hintIcon = 0;
    m_pickAction = [this] { RunProbe(PickProbe); };
    m_mergeAction = [this] { RunProbe(MergeProbe); };
    m_deleteAction = [this] { RunProbe(DeleteProbe); };
    m_resetPairAction = [this] { ResetPair(); };
}

void RoiToolLogic::Vibrate(const TQ::VR::IControllerPtr& controller, float strength) const
{
    if (controller)
        controller->SetVibration(strength, 0);
}

TQ::VR::IControllerPtr RoiToolLogic::OtherDeviceController() const
{
    const DefaultToolDevices* devices = GetDevices();
    if (!devices)
        return nullptr;
    return HandFlag() ? devices->GetPrimaryController() : devices->GetSecondaryController();
}

RoiToolLogic* RoiToolLogic::OtherHand(const TQ::VR::IControllerPtr& otherController) const
{
    if (!otherController)
        return nullptr;
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const std::shared_ptr<Tool> other = toolchain ? toolchain->GetActiveTool(otherController) : nullptr;
    if (!other || other.get() == GetTool())
        return nullptr;
    return other->GetComponent<RoiToolLogic>();
}

bool RoiToolLogic::OtherHandBusy(const TQ::VR::IControllerPtr& otherController) const
{
    const RoiToolLogic* other = OtherHand(otherController);
    return other && other->IsBusy();
}

bool RoiToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                 IController::Button button)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    if (!host.HasProject() || !roi)
        return false;
    const TQ::VR::IControllerPtr& own = GetTool()->GetController();
    switch (button)
    {
    case IController::Trigger:
    {
        m_triggerHeld = true;
        const bool locked = roi->GetLocked();
        const bool resizing = roi->GetEnableResizingForMaskOctree();
        if (locked && !resizing)
        {
            switch (roi->GetMaskEditMode())
            {
            case Paint:
                Vibrate(own, 1.0f);
                break;
            case Select:
                m_pickAction();
                m_triggerHeld = false;
                break;
            case Merge:
                if (host.GetPickedMaskID() == 0)
                    m_pickAction();
                else
                    m_mergeAction();
                break;
            case Delete:
                m_deleteAction();
                break;
            case Dilate:
                host.DilateMasks(true);
                break;
            default:
                break;
            }
            return true;
        }
        const glm::vec3 tipWorld = GetControllerTip(controller);
        ITransformation* t = host.GetTransformation();
        if (!t || !RoiToolMath::IsFinite(tipWorld))
            return true;
        const glm::vec3 tip = t->TransformPointToLocal(tipWorld);
        const bool boxEditing = resizing || (!locked && host.IsMaskPreviewMode());
        if (boxEditing)
        {
            if (OtherHandBusy(other))
                return true;
            m_boxStart = tip;
            const bool hand = HandFlag();
            const int corner = roi->GetHighlightedCornerIndex(hand);
            const int edge = roi->GetHighlightedEdgeIndex(hand);
            if (corner >= 0 || edge >= 0)
            {
                if (corner >= 0)
                    m_draggingCorner = true;
                else
                    m_draggingEdge = true;
                if (RoiToolLogic* otherHand = OtherHand(other))
                    otherHand->m_ownsHighlight = false;
                roi->HighlightEdge(-1, !hand);
                roi->HighlightCorner(-1, !hand);
                Vibrate(controller, 2.0f);
            }
            else if (!locked && !roi->GetIsRoiDrawn())
            {
                m_drawingBox = true;
                m_boxDrawn = false;
                roi->SetRoiBB(m_boxStart, m_boxStart, true);
            }
        }
        else if (!host.GetIsMaskPreviewEnabled())
        {
            CreateBlockRoiAtTip(tip);
            host.SendMenuAction("show_mask_octree", true, -999.9f);
        }
        return true;
    }
    case IController::Pad:
        if (!s_surfaceCreationPending)
            UpdateRadialMenu();
        return true;
    case IController::Grip:
        if (roi->GetMaskEditMode() == Paint)
        {
            m_gripHeld = true;
            Vibrate(own, 2.0f);
        }
        return true;
    default:
        return false;
    }
}

bool RoiToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                  IController::Button button)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    if (!host.HasProject() || !roi)
        return false;
    if (button == IController::Trigger)
    {
        m_triggerHeld = false;
        host.CreateHistogram();
        host.CalculateColoc();
        const bool locked = roi->GetLocked();
        const bool resizing = roi->GetEnableResizingForMaskOctree();
        if (locked && !resizing)
        {
            Vibrate(GetTool()->GetController(), 1.0f);
            const int mode = roi->GetMaskEditMode();
            RefreshMaskVolumes(true, mode == Select);
            if (mode == Dilate)
                host.DilateMasks(false);
            else if (mode != Paint)
            {
                const uint16_t id = host.GetPickedMaskID();
                if (id != 0 && id != roi->GetMaskID())
                {
                    host.SetMaskID(false, id, false);
                    roi->SetAreMenusDirty({true, true});
                }
            }
            return true;
        }
        m_draggingCorner = false;
        m_draggingEdge = false;
        if (locked && resizing)
            RefreshMaskVolumes(true, false);
        else if (!locked && !resizing && !host.GetIsMaskPreviewEnabled())
        {
            if (host.IsMaskPreviewMode())
                host.SetCountVolume(true);
            roi->SetAreMenusDirty({true, true});
            roi->SetLocked(true);
            host.SetRendererMaskID(roi->GetMaskID());
            if (!s_surfaceCreationPending)
                UpdateRadialMenu();
            return true;
        }
        if (!m_drawingBox)
            return false;
        m_drawingBox = false;
        m_boxDrawn = true;
        roi->SetIsRoiDrawn(true);
        roi->SetPerformRoi(true);
        const glm::vec3 tipWorld = GetControllerTip(controller);
        if (ITransformation* t = host.GetTransformation(); t && RoiToolMath::IsFinite(tipWorld))
            m_boxEnd = t->TransformPointToLocal(tipWorld);
        roi->SetRoiBB(m_boxStart, m_boxEnd, true);
        return true;
    }
    if (button == IController::Grip)
    {
        const bool hand = HandFlag();
        if (m_ownsHighlight)
        {
            roi->HighlightCorner(-1, hand);
            roi->HighlightEdge(-1, hand);
        }
        m_ownsHighlight = false;
        m_draggingEdge = false;
        m_draggingCorner = false;
        m_drawingBox = false;
        if (roi->GetMaskEditMode() == Paint)
        {
            m_gripHeld = false;
            // Letting go of the grip also ends the stroke.
            if (roi->GetLocked())
                ButtonReleased(controller, other, IController::Trigger);
        }
        return true;
    }
    return false;
}

void RoiToolLogic::RunProbe(int kind)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    ITransformation* t = host.GetTransformation();
    if (s_surfaceCreationPending || !host.HasProject() || !roi || !t || !roi->GetLocked())
        return;
    if (kind != PickProbe)
    {
        const std::pair<int, int> pair = host.GetIdPair();
        if (kind == MergeProbe)
            roi->PushUndoIdPair(glm::uvec2(uint32_t(pair.first), uint32_t(pair.second)));
        else
            roi->PushUndoIdPair(glm::uvec2(uint32_t(pair.first), 0u));
    }
    const glm::vec3 tipWorld = GetControllerTip(GetTool()->GetController());
    if (!RoiToolMath::IsFinite(tipWorld))
        return;
    const float scale = t->GetScale();
    float radius = scale != 0.0f ? kProbeRadiusInRoom / scale : kSmallestProbeRadius;
    if (!(radius >= kSmallestProbeRadius))
        radius = kSmallestProbeRadius;
    host.SetProbe(t->TransformPointToLocal(tipWorld), radius, kind);
    if (host.IsMaskPreviewMode())
        host.ResetMaskRasterUpdated(false);
}

void RoiToolLogic::ResetPair()
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    if (!s_surfaceCreationPending && roi && roi->GetLocked())
        host.ResetIdPair();
}

void RoiToolLogic::ResetTool()
{
    m_triggerHeld = false;
    m_surfacePromptShown = false;
    s_surfaceCreationPending = false;
    UpdateRadialMenu();
    RefreshMaskVolumes(true, false);
}

void RoiToolLogic::RefreshMaskVolumes(bool redrawTablet, bool skipCount)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    if (!host.HasProject() || !roi || !host.HasRenderer())
        return;
    const bool locked = roi->GetLocked();
    host.SetCountVolume(locked && !skipCount);
    if (RoiToolScene* scene = Scene())
        scene->RequestTabletRedraw(locked, redrawTablet);
}

glm::mat4 RoiToolLogic::ControllerWorldMatrix() const
{
    // The controller's orientation carries an all-zero fourth column; completed with a
    // unit one it is the rotation into the world, which can be inverted.
    glm::mat4 m = GetControllerWorldOrientation(GetTool()->GetController());
    m[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

void RoiToolLogic::Update(float /*seconds*/)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    DefaultToolScene* scene = GetScene();
    if (!host.HasProject() || !roi)
    {
        if (scene)
            scene->SetVisible(false);
        if (m_surfacePromptShown)
        {
            m_surfacePromptShown = false;
            host.HideView(11);
            host.HideView(10);
        }
        m_triggerHeld = false;
        return;
    }

    const bool running = s_surfaceCreationPending && host.IsSurfaceCreationRunning();
    const bool done = s_surfaceCreationPending && !running;
    m_hintIcon = 0;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (controller && m_surfacePromptShown && !done)
        if (BaseRadialMenuComponent* radial = Radial())
            radial->ButtonReleased(controller, nullptr, IController::Pad);
    if (done != m_surfacePromptShown)
        ShowSurfacePrompt(done);
    m_surfacePromptShown = done;
    if (scene)
        scene->SetVisible(running);

    const bool locked = roi->GetLocked();
    const bool resizing = roi->GetEnableResizingForMaskOctree();
    GetTool()->SetLabelState(locked ? 1 : 0);

    if (locked && !m_surfacePromptShown)
    {
        UpdateMaskState(resizing);
        if (resizing)
            UpdateBox(locked, resizing);
    }
    else
        UpdateBox(locked, resizing);
    DrawHintIcon();
}

void RoiToolLogic::UpdateMaskState(bool resizing)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    const int mode = roi->GetMaskEditMode();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const glm::vec3 tipWorld = GetControllerTip(controller);
    const bool poseFinite = controller && RoiToolMath::IsFinite(tipWorld) &&
                            TQ::IsFiniteMatrix(controller->GetTransform());

    const int index = RoiToolMath::CycleColourIndex(int(roi->GetMaskID()), 24);
    m_brushColour = m_gripHeld ? glm::ivec4(255) : glm::ivec4(glm::ivec3(GetIndexedColor(index)), 255);
    if (m_triggerHeld && !resizing && poseFinite)
    {
        if (mode == Paint)
            PaintStroke(tipWorld);
        else if (mode == Merge)
            m_mergeAction();
        else if (mode == Delete)
            m_deleteAction();
    }
    if (roi->ResetNeedRunCountShader())
    {
        host.SetCountVolume(true);
        if (RoiToolScene* scene = Scene())
            scene->RequestTabletRedraw(true, true);
    }
    if (poseFinite)
        DrawBrush(mode, resizing, tipWorld);
    if (mode == Paint && host.IsMaskPreviewMode())
        host.SaveUpdatedMaskBlocks(true);
}

void RoiToolLogic::PaintStroke(const glm::vec3& tipWorld)
{
    IRoiToolHost& host = GetHost();
    ITransformation* t = host.GetTransformation();
    if (!t)
        return;
    m_hintIcon = m_gripHeld ? 8 : 4;
    m_brushColour = glm::ivec4(glm::vec3(m_brushColour) * 0.75f, m_brushColour.a);
    const glm::vec3 position = t->TransformPointToLocal(tipWorld);
    const float scale = t->GetScale();
    if (scale == 0.0f || !std::isfinite(scale))
        return;
    const float radius = m_brushSize / scale;
    const int brushType = ConfigManager::GetIntVariable("ROIBrushType");
    if (brushType == 1)
        host.SetCubeRotation(host.GetFlatStroke() ? glm::mat4(1.0f)
                                                  : glm::inverse(ControllerWorldMatrix()) * t->GetRotation());
    host.SetPaintBrush(position, radius, m_gripHeld, brushType);
    if (host.IsMaskPreviewMode())
        host.ResetMaskRasterUpdated(false);
    if (host.IsSharingActive())
        SendStroke(position, radius, m_gripHeld);
}

void RoiToolLogic::SendStroke(const glm::vec3& position, float radius, bool erasing)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    ITransformation* t = host.GetTransformation();
    const int id = int(roi->GetMaskID());
    // Peers read the flag bits above the id: a larger id would reach them as
    // another mask with other flags.
    if (id > RoiToolMath::kLargestSharedMaskId)
    {
        if (m_unsharedMasks.insert(id).second)
            LogMessage(LogWarning, "Strokes of mask %d are not shared: peers take mask ids up to %d", id,
                       RoiToolMath::kLargestSharedMaskId);
        return;
    }
    StateSync::MaskStroke stroke;
    stroke.values[0] = position.x;
    stroke.values[1] = position.y;
    stroke.values[2] = position.z;
    stroke.values[3] = radius;
    stroke.flags = RoiToolMath::StrokeFlags(id, erasing, ConfigManager::GetBoolVariable("eraseCurrentMask"),
                                            ConfigManager::GetBoolVariable("maskBlank"));
    glm::mat4 m = glm::inverse(ControllerWorldMatrix()) * t->GetRotation();
    m[3][3] = float(ConfigManager::GetIntVariable("ROIBrushType"));
    if (!TQ::IsFiniteMatrix(m))
        return;
    std::memcpy(stroke.transform, &m[0][0], sizeof(stroke.transform));
    host.SendMaskStroke(stroke);
}

void RoiToolLogic::DrawSphere(const glm::vec3& at, float radius, const glm::ivec4& colour, bool shared) const
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    renderer->AddVertex(at, radius, colour);
    if (shared)
    {
        const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
        if (IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr)
            sharing->ShareSpheres(*renderer);
    }
    renderer->CommitSpheres();
}

void RoiToolLogic::DrawBrush(int mode, bool resizing, const glm::vec3& tipWorld)
{
    IRoiToolHost& host = GetHost();
    if (resizing)
    {
        DrawSphere(tipWorld, kTipSphere, glm::ivec4(200, 100, 0, 255));
        return;
    }
    switch (mode)
    {
    case Paint:
    {
        m_hintIcon = m_gripHeld ? 8 : 4;
        const Core* core = GetTool()->GetCore();
        GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
        ITransformation* t = host.GetTransformation();
        if (!renderer || !t)
            return;
        const bool flat = host.GetFlatStroke();
        if (ConfigManager::GetIntVariable("ROIBrushType") == 1)
        {
            const float size = m_brushSize;
            const glm::mat4 r = flat ? t->GetRotation() : ControllerWorldMatrix();
            glm::mat4 rotation = r;
            rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
            const glm::vec3 s = flat ? glm::vec3(size, size, kFlatDepth) : glm::vec3(size);
            renderer->AddBoxWithAlpha(glm::translate(glm::mat4(1.0f), tipWorld) * rotation * glm::scale(glm::mat4(1.0f), s),
                                      m_brushColour);
            renderer->CommitBoxes();
        }
        else if (flat)
        {
            const glm::vec3 axis(t->GetRotation()[2]);
            renderer->AddVertex(tipWorld, m_brushSize, m_brushColour);
            renderer->AddVertex(tipWorld + 0.001f * axis, m_brushSize, m_brushColour);
            renderer->CommitCylinders();
        }
        else
            DrawSphere(tipWorld, m_brushSize, m_brushColour);
        return;
    }
    case Select:
        DrawSphere(tipWorld, kTipSphere, glm::ivec4(200, 200, 200, 255));
        m_hintIcon = 6;
        return;
    case Merge:
        DrawSphere(tipWorld, kTipSphere,
                   host.GetPickedMaskID() != 0 ? glm::ivec4(255, 255, 0, 255) : glm::ivec4(51, 51, 0, 255));
        m_hintIcon = 5;
        return;
    case Delete:
        DrawSphere(tipWorld, kTipSphere, glm::ivec4(255, 0, 0, 255));
        m_hintIcon = 7;
        return;
    case Dilate:
        DrawSphere(tipWorld, kTipSphere, glm::ivec4(0, 0, 255, 255));
        return;
    default:
        DrawSphere(tipWorld, kTipSphere, glm::ivec4(0));
        return;
    }
}

void RoiToolLogic::UpdateBox(bool locked, bool resizing)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    ITransformation* t = host.GetTransformation();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    m_candidateColour = glm::ivec4(0);

    // A release the toolchain never reported.
    if (controller && m_triggerHeld && !TriggerDown(controller))
        ButtonReleased(controller, OtherDeviceController(), IController::Trigger);

    const glm::vec3 tipWorld = GetControllerTip(controller);
    if (!t || !controller || !RoiToolMath::IsFinite(tipWorld))
        return;
    const glm::vec3 tip = t->TransformPointToLocal(tipWorld);
    const bool hand = HandFlag();

    if (m_drawingBox)
    {
        roi->SetRoiBB(m_boxStart, tip, true);
        roi->SetPerformRoi(true);
    }
    else if (!roi->GetRoiCorners().empty() && !m_draggingEdge && !m_draggingCorner)
        HighlightHandles(locked, resizing);

    // The pointer at the tip is the one thing of this tool the other users see.
    DrawSphere(tipWorld, kPointerSphere, glm::ivec4(255, 0, 0, 127), true);
    if (!resizing && !locked)
        m_hintIcon = 1;
    if (roi->GetShowDataSize())
        DrawDataSizeLabel();

    if (m_draggingCorner)
    {
        m_boxStart = tip;
        glm::vec3 at = tip;
        roi->DragCorner(at, hand);
        roi->SetPerformRoi(true);
        m_hintIcon = 2;
        host.UpdateMaxFixedLevelByRoi(roi->GetMin(), roi->GetMax());
    }
    else if (m_draggingEdge)
    {
        m_boxStart = tip;
        glm::vec3 at = tip;
        roi->DragEdge(at, hand);
        roi->SetPerformRoi(true);
        m_hintIcon = 3;
    }
    if (m_boxDrawn || m_draggingCorner || m_draggingEdge)
        if (ROIManager* attached = host.GetRoi(true); attached && attached != roi)
        {
            attached->SetRoiBB(roi->GetMin(), roi->GetMax(), true);
            attached->SetPerformRoi(true);
        }
    if (m_boxDrawn)
    {
        roi->SetPerformRoi(true);
        m_boxDrawn = false;
    }
}

void RoiToolLogic::HighlightHandles(bool locked, bool resizing)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    ITransformation* t = host.GetTransformation();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const glm::vec3 tipWorld = GetControllerTip(controller);
    const glm::vec3 tip = t->TransformPointToLocal(tipWorld);
    const glm::mat4 m = t->GetCorrectedTransform();
    const auto toWorld = [&m](const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); };
    const bool hand = HandFlag();

    const std::vector<glm::vec3> corners = roi->GetRoiCorners();
    std::vector<glm::vec3> midpoints;
    for (const auto& edge : roi->GetRoiEdges())
        midpoints.push_back(0.5f * (edge.first + edge.second));
    const int corner = RoiToolMath::FindNearestPoint(tip, corners);
    const int edge = RoiToolMath::FindNearestPoint(tip, midpoints);
    const float dc = corner >= 0 ? glm::distance(toWorld(corners[size_t(corner)]), tipWorld) : 1e30f;
    const float de = edge >= 0 ? glm::distance(toWorld(midpoints[size_t(edge)]), tipWorld) : 1e30f;

    if (OtherHandBusy(OtherDeviceController()))
        return;
    const bool lockTest = locked && !resizing;
    const auto candidate = [&](float d, const glm::vec3& at, bool isCorner, int index) {
        glm::ivec4 colour = RoiToolMath::CandidateColour(d);
        const int grabbed = d < RoiToolMath::kGrabDistance ? index : -1;
        if (grabbed >= 0)
        {
            colour = glm::ivec4(25, 235, 15, 255);
            m_hintIcon = isCorner ? 2 : 3;
        }
        if (isCorner)
        {
            roi->HighlightCorner(grabbed, hand);
            roi->HighlightEdge(-1, hand);
        }
        else
        {
            roi->HighlightEdge(grabbed, hand);
            roi->HighlightCorner(-1, hand);
        }
        m_ownsHighlight = true;
        m_candidateColour = colour;
        DrawSphere(toWorld(at), kHandleSphere, colour);
    };
    if (dc < RoiToolMath::kCandidateDistance && dc <= de && !lockTest)
        candidate(dc, corners[size_t(corner)], true, corner);
    else if (de < RoiToolMath::kCandidateDistance && !lockTest)
        candidate(de, midpoints[size_t(edge)], false, edge);
    else
    {
        roi->HighlightCorner(-1, hand);
        roi->HighlightEdge(-1, hand);
        m_ownsHighlight = false;
    }
}

void RoiToolLogic::CreateBlockRoiAtTip(const glm::vec3& point)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    ITransformation* t = host.GetTransformation();
    if (!roi || !t)
        return;
    host.SetMaskPreviewMode(true);
    m_drawingBox = false;
    m_boxDrawn = true;
    roi->SetIsRoiDrawn(true);
    roi->SetLocked(true);
    roi->SetEnableResizingForMaskOctree(true);
    const TransformationBox bounds = t->GetBoundingBox();
    const auto [min, max] = RoiToolMath::BlockBoxAt(point, bounds.min, bounds.max, host.GetPyramidHeight());
    roi->SetRoiBB(min, max, true);
    host.SetResolutionMode(1);
    host.UpdateFixedLevel(0, true);
    roi->SetAreMenusDirty({true, true});
    roi->SetMaskEditMode(Paint);
    host.SetMaskModified(true);
}
