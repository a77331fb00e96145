#include "toolchain/components/labeltool/LabelToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace
{
// Radial callbacks of this tool run when the button is released.
constexpr int kLabelOnRelease = 2;
constexpr float kLabelPulse = 2.0f;
constexpr float kLabelPi = 3.14159265358979f;
const glm::ivec4 kLabelHoverColour(255, 153, 5, 255);
const glm::ivec4 kLabelIdleColour(255, 255, 255, 255);
const glm::ivec4 kLabelDeleteColour(255, 0, 0, 255);

bool IsLabelButtonPressed(const TQ::VR::IControllerPtr& controller, TQ::VR::IController::Button button)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return states.size() > size_t(button) && states[size_t(button)] >= TQ::VR::IController::kPressed;
}

void PulseLabelHand(const TQ::VR::IControllerPtr& controller)
{
    if (controller)
        controller->SetVibration(kLabelPulse, 0);
}
} // namespace

LabelToolLogic::LabelToolLogic(Tool* tool) : ToolComponent(tool) {}

LabelToolLogic::~LabelToolLogic() = default;

BaseProject* LabelToolLogic::CurrentProject() const
{
    Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

LabelManager* LabelToolLogic::CurrentStore() const
{
    BaseProject* project = CurrentProject();
    return project ? project->GetLabelManager().get() : nullptr;
}

bool LabelToolLogic::HasProject() const
{
    Core* core = GetTool()->GetCore();
    return core && core->GetProject();
}

IToolchainGeometrySharing* LabelToolLogic::Sharing() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    return toolchain ? toolchain->GetServices().geometrySharing : nullptr;
}

void LabelToolLogic::SetHovered(LabelManager* store, int index)
{
    m_hoveredStore = index >= 0 ? store : nullptr;
    m_hovered = store ? index : -1;
    m_hoveredRevision = store ? store->GetListRevision() : 0;
}

void LabelToolLogic::ClearHovered()
{
    SetHovered(nullptr, -1);
}

LabelManager::PlacedLabelInfo* LabelToolLogic::Hovered()
{
    LabelManager* store = CurrentStore();
    LabelManager::PlacedLabelInfo* instance =
        m_hovered >= 0 && store == m_hoveredStore && store->GetListRevision() == m_hoveredRevision
            ? store->GetInstance(m_hovered)
            : nullptr;
    if (!instance)
    {
        ClearHovered();
        m_dragging = false;
    }
    return instance;
}

void LabelToolLogic::Init(const pugi::xml_node& /*element*/)
{
    TextureManager& textures = TextureManager::GetInstance();
    m_showIcon = textures.GetTexture("show.pvr", false);
    m_hideIcon = textures.GetTexture("hide.pvr", false);
    m_nextIcon = textures.GetTexture("next_icon.pvr", false);
    m_previousIcon = textures.GetTexture("previous_icon.pvr", false);

    m_dial.m_slotCount[0] = kDialSlots;
    m_dial.m_wrap = true;
    m_dial.m_inertia[0] = false;
    m_dial.m_angle[0] = 15.0f * kLabelPi / float(kDialSlots);
    m_dial.m_velocity[0] = 0.0f;
    m_dial.m_onSlotChanged = [this] {
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
    };
    m_previousSlot = m_dial.m_currentSlot[0];
    m_labelScale = float(m_sizeStep) * kSizeStepScale;

    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kUp, m_hideIcon);
    radial->SetButtonText(RadialDirection::kUp, "Hide Labels");
    radial->SetButtonCallback(RadialDirection::kUp, kLabelOnRelease, [this] { ToggleShowLabels(); });
    radial->SetButtonIcon(RadialDirection::kRight, m_nextIcon);
    radial->SetButtonText(RadialDirection::kRight, "Increase Size");
    radial->SetButtonCallback(RadialDirection::kRight, kLabelOnRelease, [this] { IncreaseSize(); });
    radial->SetButtonIcon(RadialDirection::kLeft, m_previousIcon);
    radial->SetButtonText(RadialDirection::kLeft, "Decrease Size");
    radial->SetButtonCallback(RadialDirection::kLeft, kLabelOnRelease, [this] { DecreaseSize(); });
}

void LabelToolLogic::ToggleShowLabels()
{
    if (!HasProject())
        return;
    const bool show = !ConfigManager::GetBoolVariable("showLabels");
    ConfigManager::SetBoolVariable("showLabels", show);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIcon(RadialDirection::kUp, show ? m_hideIcon : m_showIcon);
        radial->SetButtonText(RadialDirection::kUp, show ? "Hide Labels" : "Show Labels");
    }
}

void LabelToolLogic::SetSizeStep(int step)
{
    m_sizeStep = std::clamp(step, 0, kMaxSizeStep);
    m_labelScale = float(m_sizeStep) * kSizeStepScale;
}

void LabelToolLogic::IncreaseSize()
{
    if (HasProject())
        SetSizeStep(m_sizeStep + 1);
}

void LabelToolLogic::DecreaseSize()
{
    if (HasProject())
        SetSizeStep(m_sizeStep - 1);
}

bool LabelToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                   TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Grip)
    {
        m_gripHeld = true;
        if (m_dragging)
        {
            LabelManager* store = CurrentStore();
            if (LabelManager::PlacedLabelInfo* instance = store ? Hovered() : nullptr)
            {
                store->CommitInstanceMove(instance, m_dragStart);
                PulseLabelHand(controller);
            }
            m_dragging = false;
        }
        ClearHovered();
        return true;
    }
    if (button == TQ::VR::IController::Trigger && !m_dragging)
    {
        if (LabelManager::PlacedLabelInfo* instance = Hovered())
        {
            m_dragging = true;
            m_dragStart = instance->position;
        }
    }
    return false;
}

bool LabelToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                    TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Grip)
    {
        m_gripHeld = false;
        return true;
    }
    if (button != TQ::VR::IController::Trigger)
        return false;
    BaseProject* project = CurrentProject();
    LabelManager* store = CurrentStore();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!store || !transformation)
        return true;
    if (m_gripHeld)
    {
        if (LabelManager::PlacedLabelInfo* nearest =
                store->FindNearestInstance(GetControllerTip(controller), *transformation))
            store->DeleteInstanceAt(*nearest);
        PulseLabelHand(controller);
        return true;
    }
    if (m_dragging)
    {
        if (LabelManager::PlacedLabelInfo* instance = Hovered())
        {
            store->CommitInstanceMove(instance, m_dragStart);
            PulseLabelHand(controller);
        }
        ClearHovered();
        m_dragging = false;
        return true;
    }
    // The stored scale makes the store draw the label at the preview's size now.
    const float extent = transformation->GetInverseMaxExtent();
    const float size = extent != 0.0f ? transformation->GetScale() / extent : 0.0f;
    store->AddInstance(m_labelIndex, GetControllerTipInProject(controller), size != 0.0f ? m_labelScale / size : 0.0f);
    PulseLabelHand(controller);
    return true;
}

bool LabelToolLogic::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                   TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Pad || !CurrentProject())
        return false;
    m_dial.BeginTouch(controller);
    return true;
}

bool LabelToolLogic::ButtonUntouched(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                     TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Pad)
        return false;
    m_dial.m_touching = false;
    return true;
}

void LabelToolLogic::StepLabel()
{
    LabelManager* store = CurrentStore();
    const int slot = m_dial.m_currentSlot[0];
    if (store && slot > m_previousSlot)
        m_labelIndex = store->NextLabelIndex(m_labelIndex);
    else if (store && slot < m_previousSlot)
        m_labelIndex = store->PreviousLabelIndex(m_labelIndex);
    m_previousSlot = slot;
}

void LabelToolLogic::DrawDeleteCursor(const TQ::VR::IControllerPtr& controller)
{
    Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    IToolchainGeometrySharing* sharing = Sharing();
    const glm::vec3 tip = GetControllerTip(controller);
    DrawAxisCross(*renderer, sharing, tip, 0.01f, 0.001f, kLabelDeleteColour);
    BaseProject* project = CurrentProject();
    LabelManager* store = CurrentStore();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!store || !transformation)
        return;
    if (const LabelManager::PlacedLabelInfo* nearest = store->FindNearestInstance(tip, *transformation))
        DrawAxisCross(*renderer, sharing, transformation->TransformPointToWorld(nearest->position), 0.02f, 0.002f,
                      kLabelDeleteColour);
}

void LabelToolLogic::DrawCursors(const TQ::VR::IControllerPtr& controller, float seconds)
{
    BaseProject* project = CurrentProject();
    LabelManager* store = CurrentStore();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!store || !transformation)
        return;
    const glm::vec3 tip = GetControllerTip(controller);
    // The crosses reach the other users; the preview of the label text stays local.
    IToolchainGeometrySharing* sharing = Sharing();

    if (!IsLabelButtonPressed(controller, TQ::VR::IController::Pad))
    {
        m_dial.Update(controller, seconds);
        if (m_dial.m_moved)
            StepLabel();
    }

    if (m_dragging)
    {
        if (LabelManager::PlacedLabelInfo* instance = Hovered())
        {
            store->SetInstancePosition(instance, GetControllerTipInProject(controller));
            if (renderer)
                DrawAxisCross(*renderer, sharing, tip, 0.02f, 0.002f, kLabelHoverColour);
        }
    }
    if (!m_dragging)
    {
        SetHovered(store, store->FindNearestIndex(tip, *transformation));
        if (const LabelManager::PlacedLabelInfo* instance = store->GetInstance(m_hovered))
        {
            if (renderer)
                DrawAxisCross(*renderer, sharing, transformation->TransformPointToWorld(instance->position), 0.02f,
                              0.002f, kLabelHoverColour);
        }
        else if (renderer)
        {
            const LabelManager::RenderedLabel preview = store->GetLabelTexture(m_labelIndex);
            if (preview.texture)
            {
                renderer->SetTexture(preview.texture, preview.size, preview.size / 2);
                renderer->AddVertex(tip, m_labelScale, kLabelIdleColour);
                renderer->CommitBillboards();
            }
        }
    }
    if (renderer)
        DrawAxisCross(*renderer, sharing, tip, 0.02f, 0.002f, m_hovered >= 0 ? kLabelHoverColour : kLabelIdleColour);
}

void LabelToolLogic::Update(float seconds)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (m_gripHeld && !IsLabelButtonPressed(controller, TQ::VR::IController::Grip))
        m_gripHeld = false;
    if (!CurrentProject())
    {
        ClearHovered();
        m_dragging = false;
    }
    // A list rebuilt since the last frame ends the hover and the drag.
    if (m_hovered >= 0)
        Hovered();

    if (m_gripHeld)
        DrawDeleteCursor(controller);
    else if (CurrentProject())
    {
        DrawCursors(controller, seconds);
    }
    GetTool()->SetLabelState(m_gripHeld ? 1 : 0);
}
