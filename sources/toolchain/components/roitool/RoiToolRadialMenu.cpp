// The ROI tool's radial menu and its actions, the surfaces question and the hints
// drawn beside the controller.
#include "toolchain/components/roitool/RoiToolLogic.h"

#include "core/Core.h"
#include <algorithm>
#include "foundation/roimanager/ROIManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/LabelTextureFactory.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/radialmenu/HexaRadialMenuComponent.h"
#include "toolchain/components/roitool/IRoiToolHost.h"
#include "toolchain/components/roitool/RoiToolMath.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

namespace
{
constexpr int kMessageMs = 3000;
constexpr const char* kSavingMessage = "Saving mask blocks, please wait and try again later.";
constexpr const char* kNoMaskMessage = "No unused masks found.";
const int kDirections[] = {RadialDirection::kUpRight, RadialDirection::kDownRight, RadialDirection::kUpLeft,
                           RadialDirection::kDownLeft, RadialDirection::kLeft,     RadialDirection::kRight};
} // namespace

RoiToolLogic::RadialLayout RoiToolLogic::LayoutRadialMenu(bool roiDrawn, bool segmentation2D, bool resizing)
{
    RadialLayout layout;
    if (!roiDrawn)
        return layout;
    if (segmentation2D)
    {
        layout.keep = true;
        return layout;
    }
    if (resizing)
    {
        layout.buttons = {
            {RadialDirection::kRight, "lock.pvr", "Lock ROI", RadialAction::Lock},
            {RadialDirection::kLeft, "x.pvr", "Deactivate ROI", RadialAction::Deactivate},
        };
        return layout;
    }
    layout.buttons = {
        {RadialDirection::kRight, "new.pvr", "New Mask", RadialAction::NewMask},
        {RadialDirection::kUpRight, "paint.pvr", "Paint Mode", RadialAction::PaintMode},
        {RadialDirection::kLeft, "merge.pvr", "Merge Mode", RadialAction::MergeMode},
        {RadialDirection::kDownLeft, "trash.pvr", "Delete Mode", RadialAction::DeleteMode},
        {RadialDirection::kUpLeft, "color_picker.pvr", "Select Mode", RadialAction::SelectMode},
        {RadialDirection::kDownRight, "unlock.pvr", "Unlock ROI", RadialAction::Unlock},
    };
    return layout;
}

void RoiToolLogic::UpdateRadialMenu()
{
    ROIManager* roi = GetHost().GetRoi(false);
    const bool resizing = roi && roi->GetEnableResizingForMaskOctree();
    const RadialLayout layout =
        LayoutRadialMenu(roi && roi->GetIsRoiDrawn(), roi && roi->GetIs2DSegmentationMode(), resizing);
    BaseRadialMenuComponent* radial = Radial();
    if (layout.keep || !radial)
        return;
    for (const int direction : kDirections)
        radial->ClearButton(direction);
    for (const RadialButton& button : layout.buttons)
    {
        const auto icon = std::find(kRadialIcons.begin(), kRadialIcons.end(), std::string(button.icon));
        if (icon != kRadialIcons.end() && m_icons[size_t(icon - kRadialIcons.begin())])
            radial->SetButtonIcon(button.direction, m_icons[size_t(icon - kRadialIcons.begin())]);
        radial->SetButtonText(button.direction, button.text);
        const RadialAction action = button.action;
        radial->SetButtonCallback(button.direction, BaseRadialMenuComponent::OnRelease,
                                  [this, action, resizing] { RunRadialAction(action, resizing); });
    }
}

void RoiToolLogic::RunRadialAction(RadialAction action, bool resizingWhenBuilt)
{
    ROIManager* roi = GetHost().GetRoi(false);
    switch (action)
    {
    case RadialAction::Lock:
    case RadialAction::Unlock:
        // The entry acts with the resizing state the menu was built with.
        ApplyRoiLock(resizingWhenBuilt);
        return;
    case RadialAction::Deactivate:
        DeactivateRoi();
        return;
    case RadialAction::NewMask:
        NewMask();
        return;
    case RadialAction::PaintMode:
        if (roi)
            roi->SetMaskEditMode(Paint);
        return;
    case RadialAction::MergeMode:
        if (m_resetPairAction)
            m_resetPairAction();
        if (roi)
            roi->SetMaskEditMode(Merge);
        return;
    case RadialAction::DeleteMode:
        if (roi)
            roi->SetMaskEditMode(Delete);
        return;
    case RadialAction::SelectMode:
        if (roi)
            roi->SetMaskEditMode(Select);
        return;
    }
}

void RoiToolLogic::ApplyRoiLock(bool lock)
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    if (!host.HasProject() || !roi)
        return;
    host.AppendMaskOctreeIndex(true);
    if (lock)
    {
        if (host.GetIsSavingMaskBlock())
        {
            host.ShowMessage(kSavingMessage, kMessageMs);
            return;
        }
        roi->SetEnableResizingForMaskOctree(false);
        roi->SetSelectedRoiID(0);
        const std::pair<int, bool> settings = roi->GetCachedMaskResolutionSettings();
        host.SetResolutionMode(settings.second ? 1 : 0);
        host.UpdateMaxFixedLevelByRoi(roi->GetMin(), roi->GetMax());
        host.UpdateFixedLevel(settings.first, settings.second);
    }
    else
    {
        for (int block = host.GetNextMaskBlockToSave(); block != -1; block = host.GetNextMaskBlockToSave())
            roi->SaveMaskBlock(block, true);
        roi->SetEnableResizingForMaskOctree(true);
        host.ClearMaskNodes(true);
        host.ClearCache();
        roi->CacheMaskResolutionSettings({host.GetFixedLevel(), host.GetResolutionMode() == 1});
        host.SetResolutionMode(1);
        host.UpdateFixedLevel(0, true);
    }
    roi->SetAreMenusDirty({true, true});
}

void RoiToolLogic::NewMask()
{
    IRoiToolHost& host = GetHost();
    for (const bool attached : {false, true})
    {
        ROIManager* roi = host.GetRoi(attached);
        if (!roi || (attached && roi == host.GetRoi(false)))
            continue;
        const uint16_t id = host.GetNextUnusedMaskID(attached, int(roi->GetMaskID()));
        if (id == 0)
        {
            host.ShowMessage(kNoMaskMessage, kMessageMs);
            continue;
        }
        host.SetMaskID(attached, id, false);
        roi->SetAreMenusDirty({true, true});
    }
}

void RoiToolLogic::DeactivateRoi()
{
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    if (!host.HasProject() || !roi)
        return;
    roi->SelectRoiByID(0);
    host.ClearRegionPlot();
    host.AppendMaskOctreeIndex(true);
    host.ClearMaskNodes(false);
    host.SendMenuAction("show_mask_octree", false, -999.9f);
}

void RoiToolLogic::ShowSurfacePrompt(bool show)
{
    IRoiToolHost& host = GetHost();
    if (!show)
    {
        if (host.HasProject())
            UpdateRadialMenu();
        return;
    }
    const auto answer = [this](bool save) {
        IRoiToolHost& answered = GetHost();
        if (!answered.HasProject())
            return;
        if (save)
            answered.SaveNewMeshes();
        else
            answered.DiscardNewMeshes();
        s_surfaceCreationPending = false;
        ResetTool();
    };
    host.ShowPrompt("Indicate whether you'd like to save or discard the created surfaces.", "Save surfaces?",
                    "Discard", "Save", [answer] { answer(false); }, [answer] { answer(true); });
}

std::string RoiToolLogic::MaxResolutionText(int maxFixedLevel, int pyramidHeight)
{
    return "<b>Max Res:</b>\n" + std::to_string(maxFixedLevel + 1) + " of " + std::to_string(pyramidHeight + 1);
}

namespace
{
// A label texture for the text in the "Large" style, drawn as a billboard.
void DrawLabel(Core& core, const std::string& text, const glm::vec3& at, float perPixel)
{
    GeometryRenderer* renderer = core.GetGeometryRenderer();
    LabelTextureFactory* labels = core.GetLabelTextureFactory();
    if (!renderer || !labels || !TQ::GLEntryPointsLoaded())
        return;
    TextEngine& engine = TextEngine::GetInstance();
    engine.SetDPI(72, 72);
    const int style = engine.GetFontStyleIndex("Large");
    glm::ivec2 size = engine.MeasureString(text, glm::ivec4(255), style);
    const auto texture = labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f), style, size, true);
    if (!texture)
        return;
    renderer->AddVertex(at, perPixel, glm::ivec4(255));
    renderer->SetTexture(texture, size, size / 2);
    renderer->CommitBillboards();
}
} // namespace

void RoiToolLogic::DrawHintIcon()
{
    Core* core = GetTool()->GetCore();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer || !controller || m_hintIcon <= 0 || m_hintIcon >= int(kHintIcons.size()) ||
        !TQ::GLEntryPointsLoaded())
        return;
    const glm::mat4 w = ControllerWorldMatrix();
    const glm::vec3 x(w[0]), y(w[1]), z(w[2]);
    const glm::vec3 tip = GetControllerTip(controller);
    if (!RoiToolMath::IsFinite(tip))
        return;
    const glm::vec3 base = tip + 0.03f * x + 0.01f * y;
    renderer->AddVertex(base + 0.025f * z, 0.0f, glm::ivec4(255));
    renderer->AddVertex(base + 0.025f * z + 0.05f * x, 0.0f, glm::ivec4(255));
    renderer->AddVertex(base + 0.075f * z, 0.0f, glm::ivec4(255));
    renderer->SetTexture(TextureManager::GetInstance().GetTexture(kHintIcons[size_t(m_hintIcon)], false),
                         glm::ivec2(1, 1), glm::ivec2(0, 0));
    renderer->CommitAlphaPlanes(false);
    if (m_hintIcon == 2 && m_draggingCorner)
    {
        IRoiToolHost& host = GetHost();
        const glm::vec3 at = tip + 0.115f * x + 0.01f * y + 0.05f * z;
        DrawLabel(*core, MaxResolutionText(host.GetMaxFixedLevel(), host.GetPyramidHeight()), at, 0.0004f);
    }
}

void RoiToolLogic::DrawDataSizeLabel()
{
    Core* core = GetTool()->GetCore();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    IRoiToolHost& host = GetHost();
    ROIManager* roi = host.GetRoi(false);
    if (!core || !controller || !roi)
        return;
    const std::string text = ROIManager::ConvertROIDataSizeToString(
        roi->GetROIDataSize(roi->GetSelectedRoiID(), host.GetChannelCount()));
    const glm::mat4 m = controller->GetTransform();
    const glm::vec3 p = controller->GetPosition();
    glm::vec3 room = p + glm::vec3(m * glm::vec4(0.0f, 0.0f, -0.07f, 1.0f)) + glm::vec3(m * glm::vec4(0.09f, 0.0f, 0.0f, 1.0f));
    const TQ::VRWorldTransform* world = core->GetVRWorldTransform();
    if (world)
        room = world->TransformPoint(room);
    if (RoiToolMath::IsFinite(room))
        DrawLabel(*core, text, room, 0.0008f);
}
