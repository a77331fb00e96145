#include "toolchain/components/swctool/SWCToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/swcmanager/SWCManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/LabelTextureFactory.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kRadiusRingStart = 3.14159265358979f / 4.0f;
constexpr float kRadiusRingTurn = 2.0f * 3.14159265358979f;
constexpr float kRadiusDiagonal = 0.57735026f;
constexpr int kRadiusLabelDpi = 92;
constexpr float kRadiusLabelPixel = 0.00025f;
} // namespace

SWCToolScene::SWCToolScene(Tool* tool) : DefaultToolScene(tool) {}

void SWCToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = 4;
    m_dial.m_slotCount[1] = kRadiusSlots;
    m_dial.m_angle[1] = kRadiusRingStart;
    m_dial.m_inertia[0] = true;
    m_dial.m_inertia[1] = true;
    m_dial.m_wrap = false;
    // The ring switch makes the radius ring active during the dial's first updates.
    m_dial.m_targetRing = 1;
    m_dial.m_onSlotChanged = [this] { CancelSwipe(); };
}

void SWCToolScene::CancelSwipe()
{
    if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
        swipe->CancelSwipe();
}

bool SWCToolScene::IsRadiusLocked() const
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const bool right = controller ? controller->GetIsRightHand() : GetTool()->GetHandFlag();
    return ConfigManager::GetBoolVariable(right ? "lockRadiusR" : "lockRadiusL");
}

void SWCToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    m_parts.Find(GetModel().root.get());
}

void SWCToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller)
{
    m_parts.Pose(m_dial);
    DefaultToolScene::DrawAttachedModel(model, queue, std::move(controller));
}

bool SWCToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                 TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonTouched(controller, other, button);
    if (button == TQ::VR::IController::Pad && !IsRadiusLocked())
    {
        m_touchController = std::move(controller);
        m_touchSeconds = 0.0f;
        m_engaged = false;
    }
    return false;
}

bool SWCToolScene::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                   TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonUntouched(controller, other, button);
    if (button == TQ::VR::IController::Pad)
    {
        m_touchController.reset();
        m_touchSeconds = 0.0f;
        m_engaged = false;
        m_dial.m_touching = false;
    }
    return false;
}

int SWCToolScene::GetRadiusValue() const
{
    return m_dial.m_currentSlot[1] + 1;
}

void SWCToolScene::SetRadiusValue(int value)
{
    m_dial.m_angle[1] = kRadiusRingTurn / float(kRadiusSlots) * (float(value - 1) + 0.5f);
    CancelSwipe();
}

std::string SWCToolScene::RadiusLabel(int value, float scale, float skeletonScale, const std::string& unit)
{
    const float radius = float(value) * ISWCRadiusDial::kStep / scale / skeletonScale;
    char text[256];
    std::snprintf(text, sizeof text, "<c#555555ff><b>Radius:</b></c> %.2f <b>%s</b>", double(radius), unit.c_str());
    return text;
}

void SWCToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    if (m_touchController && !m_engaged)
    {
        m_touchSeconds += seconds;
        if (m_touchSeconds > kTouchDelay)
        {
            m_dial.BeginTouch(m_touchController);
            m_engaged = true;
            m_touchSeconds = 0.0f;
        }
    }
    if (m_touchController)
        DrawRadiusLabel();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const bool touched = controller && controller->GetButtonStates().size() > size_t(TQ::VR::IController::Pad) &&
                         (controller->GetButtonStates()[size_t(TQ::VR::IController::Pad)] & TQ::VR::IController::kTouched);
    if (touched && !IsRadiusLocked())
        m_dial.Update(controller, seconds);
}

void SWCToolScene::DrawRadiusLabel()
{
    Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    const std::shared_ptr<SWCManager> store = project ? project->GetSWCManager() : nullptr;
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    LabelTextureFactory* labels = core ? core->GetLabelTextureFactory() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!transformation || !store || !renderer || !labels || !controller || !TQ::GLEntryPointsLoaded())
        return;
    const float s = glm::length(
        glm::vec3(store->GetTransform() * glm::vec4(kRadiusDiagonal, kRadiusDiagonal, kRadiusDiagonal, 0.0f)));
    const std::string text = RadiusLabel(GetRadiusValue(), transformation->GetScale(), s, project->GetProjectUnit());
    const glm::mat4 axes = GetControllerWorldOrientation(controller);
    const glm::vec3 at = GetControllerTip(controller) + 0.075f * glm::vec3(axes[1]) + 0.01f * glm::vec3(axes[2]);
    if (!std::isfinite(at.x + at.y + at.z))
        return;
    TextEngine& engine = TextEngine::GetInstance();
    engine.SetDPI(kRadiusLabelDpi, kRadiusLabelDpi);
    const int style = engine.GetFontStyleIndex("Large");
    glm::ivec2 size = engine.MeasureString(text, glm::ivec4(255), style);
    const auto texture =
        labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f, 0.0f, 0.0f, 255.0f), style, size, true);
    if (!texture)
        return;
    renderer->AddVertex(at, kRadiusLabelPixel, glm::ivec4(0, 0, 0, 255));
    renderer->SetTexture(texture, size, size / 2);
    renderer->CommitBillboards();
}
