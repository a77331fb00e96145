#include "toolchain/components/decoratortool/DecoratorToolScene.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <array>

namespace
{
constexpr float kDialPi = 3.14159265358979f;
// The palette of new decorations, by colour index.
const std::array<glm::ivec3, 7> kDecorationColors = {glm::ivec3(240, 0, 15),  glm::ivec3(255, 127, 0), glm::ivec3(255, 240, 15),
                                           glm::ivec3(0, 240, 15),  glm::ivec3(0, 255, 255), glm::ivec3(0, 0, 255),
                                           glm::ivec3(139, 0, 139)};
constexpr int kSceneEraserIndex = 7;
const glm::ivec4 kEraseMarkerColour(255, 0, 0, 100);
} // namespace

DecoratorToolScene::DecoratorToolScene(Tool* tool) : DefaultToolScene(tool) {}

void DecoratorToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_colorIndex = 0;
    SetColorIndex(0);
    m_dial.m_wrap = false;
    m_dial.m_slotCount[0] = 4;
    m_dial.m_inertia[0] = true;
    m_dial.m_slotCount[1] = kThicknessSlots;
    m_dial.m_inertia[1] = false;
    m_dial.m_targetRing = (m_dial.m_activeRing + 1) % 2;
    m_dial.m_angle[1] = 25.5f * 2.0f * kDialPi / float(kThicknessSlots);
    m_dial.m_currentSlot[1] = 25;
    m_dial.m_onSlotChanged = [this] {
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
    };
}

void DecoratorToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    SceneNode* root = GetModel().root.get();
    m_trackpadNode = root ? root->FindChild("trackpad") : nullptr;
    m_arrowNode = root ? root->FindChild("arrow") : nullptr;
}

void DecoratorToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
                                           TQ::VR::IControllerPtr controller)
{
    // The dial shows on the controller: the arrow tips over as the rings switch and
    // the pad turns with the active ring.
    const glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), m_dial.m_switchAngle, glm::vec3(1.0f, 0.0f, 0.0f));
    if (m_arrowNode)
    {
        m_arrowNode->SetLocalMatrix(tilt);
        m_arrowNode->SetDirty();
    }
    if (m_trackpadNode)
    {
        const int ring = m_dial.m_activeRing;
        const float angle = ring == 1 ? -m_dial.m_angle[ring] : m_dial.m_angle[ring];
        m_trackpadNode->SetLocalMatrix(tilt * glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f)));
        m_trackpadNode->SetDirty();
    }
    DefaultToolScene::DrawAttachedModel(model, queue, std::move(controller));
}

bool DecoratorToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                       TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonTouched(controller, other, button);
    if (button == TQ::VR::IController::Pad)
    {
        m_touchController = controller;
        m_touchSeconds = 0.0f;
        m_touchCaptured = false;
    }
    return false;
}

bool DecoratorToolScene::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                         TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonUntouched(controller, other, button);
    if (button == TQ::VR::IController::Pad)
    {
        m_touchController.reset();
        m_touchSeconds = 0.0f;
        m_touchCaptured = false;
        m_dial.m_touching = false;
    }
    return false;
}

void DecoratorToolScene::StartArrowPreview(const glm::vec4& start)
{
    m_startPoint = glm::vec4(glm::vec3(start), 1.0f);
    m_arrowPreview = true;
    m_boxPreview = false;
}

void DecoratorToolScene::StartBoxPreview(const glm::vec4& start)
{
    m_startPoint = glm::vec4(glm::vec3(start), 1.0f);
    m_arrowPreview = false;
    m_boxPreview = true;
}

void DecoratorToolScene::StopPreview()
{
    m_arrowPreview = false;
    m_boxPreview = false;
}

void DecoratorToolScene::SetColorIndex(int index)
{
    if (index == kSceneEraserIndex)
        return;
    m_colorIndex = index;
    if (index < 0 || index >= int(kDecorationColors.size()))
        return;
    m_color = glm::ivec4(kDecorationColors[size_t(index)], 255);
    m_previewColor = glm::ivec4(kDecorationColors[size_t(index)], 100);
}

float DecoratorToolScene::GetThickness() const
{
    return float(m_dial.m_currentSlot[1] + 1) * kThicknessStep;
}

void DecoratorToolScene::UpdateDial(float seconds)
{
    if (m_touchController && !m_touchCaptured)
    {
        m_touchSeconds += seconds;
        if (m_touchSeconds > kTouchDelay)
        {
            m_dial.BeginTouch(m_touchController);
            m_touchCaptured = true;
            m_touchSeconds = 0.0f;
        }
    }
    m_dial.Update(GetTool()->GetController(), seconds);
}

void DecoratorToolScene::DrawPreview(float /*seconds*/)
{
    Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!transformation || !renderer)
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const glm::mat4 toRoom = transformation->GetCorrectedTransform();
    const float scale = transformation->GetScale();
    const float radius = m_referenceScale != 0.0f ? GetThickness() / m_referenceScale * scale : GetThickness();
    const glm::vec3 tip = GetControllerTip(controller);
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;

    if (m_arrowPreview)
    {
        const glm::vec3 a = glm::vec3(toRoom * m_startPoint);
        renderer->AddBoxEdge(sharing, tip, a, 0.02f, 0.001f, m_color);
        const glm::vec3 m = a + 0.33f * (tip - a);
        renderer->AddVertex(a, 0.001f * scale, m_previewColor);
        renderer->AddVertex(m, 1.75f * radius, m_previewColor);
        renderer->AddVertex(m, radius, m_previewColor);
        renderer->AddVertex(tip, radius, m_previewColor);
        if (sharing)
            sharing->ShareCylinders(*renderer);
        renderer->CommitCylinders();
    }
    else if (m_boxPreview)
    {
        renderer->AddWireBox(sharing, GetControllerTipInProject(controller), glm::vec3(m_startPoint), toRoom,
                             5.0f * radius, 0.5f * radius, m_previewColor);
    }
    if (m_idleMarker)
    {
        renderer->AddVertex(tip, 0.003f, m_previewColor);
        if (sharing)
            sharing->SharePoints(*renderer);
        renderer->CommitPoints();
    }
    if (m_eraseMarker)
        DrawAxisCross(*renderer, sharing, tip, 0.01f, 0.001f, kEraseMarkerColour);
}

void DecoratorToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    Core* core = GetTool()->GetCore();
    if (!core || !core->GetCurrentProject())
        return;
    DrawPreview(seconds);
    UpdateDial(seconds);
}
