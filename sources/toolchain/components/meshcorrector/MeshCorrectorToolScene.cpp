#include "toolchain/components/meshcorrector/MeshCorrectorToolScene.h"

#include "core/Core.h"
#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{
// The middle of slot 25 of 50.
constexpr float kStartAngle = 160.22124f / float(MeshCorrectorToolScene::kRadiusSlots);

bool PadPressed(const TQ::VR::IControllerPtr& controller)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    const size_t pad = size_t(TQ::VR::IController::Pad);
    return states.size() > pad && (states[pad] & TQ::VR::IController::kPressed) != 0;
}
} // namespace

MeshCorrectorToolScene::MeshCorrectorToolScene(Tool* tool) : DefaultToolScene(tool)
{
    for (int ring = 0; ring < 2; ++ring)
        m_dial.m_inertia[ring] = true;
    m_dial.m_wrap = true;
}

void MeshCorrectorToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = 4;
    m_dial.m_slotCount[1] = kRadiusSlots;
    m_dial.m_angle[1] = kStartAngle;
    m_dial.m_velocity[0] = 0.0f;
    m_dial.m_velocity[1] = 0.0f;
    m_dial.m_inertia[0] = true;
    m_dial.m_inertia[1] = false;
    m_dial.m_targetRing = (m_dial.m_activeRing + 1) % 2;
    // Turning the dial must not also swipe the data.
    m_dial.m_onSlotChanged = [this] {
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
    };
}

bool MeshCorrectorToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                           TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonTouched(controller, other, button);
    if (button == TQ::VR::IController::Pad)
    {
        m_touchController = controller;
        m_touchTime = 0.0f;
        m_dialEngaged = false;
    }
    return false;
}

bool MeshCorrectorToolScene::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                             TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonUntouched(controller, other, button);
    if (button == TQ::VR::IController::Pad)
    {
        m_touchController.reset();
        m_dialEngaged = false;
        m_touchTime = 0.0f;
        m_dial.m_touching = false;
    }
    return false;
}

void MeshCorrectorToolScene::Update(float seconds)
{
    const Core* core = GetTool()->GetCore();
    if (!core || !core->GetCurrentProject())
        return;
    if (m_touchController && !m_dialEngaged)
        m_touchTime += seconds;
    if (m_touchTime > kTouchDelay && m_touchController)
    {
        m_dial.BeginTouch(m_touchController);
        m_dialEngaged = true;
        m_touchTime = 0.0f;
    }
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!PadPressed(controller))
        m_dial.Update(controller, seconds);
}

float MeshCorrectorToolScene::GetBrushRadius() const
{
    return float(m_dial.m_currentSlot[1] + 1) * kRadiusStep;
}

void MeshCorrectorToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    SceneNode* root = GetModel().root.get();
    m_trackpadNode = root ? root->FindChild("trackpad") : nullptr;
    m_arrowNode = root ? root->FindChild("arrow") : nullptr;
}

void MeshCorrectorToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
                                               TQ::VR::IControllerPtr controller)
{
    const glm::mat4 flip = glm::rotate(glm::mat4(1.0f), m_dial.m_switchAngle, glm::vec3(1.0f, 0.0f, 0.0f));
    const int ring = m_dial.m_activeRing;
    const float angle = ring == 1 ? -m_dial.m_angle[ring] : m_dial.m_angle[ring];
    if (m_trackpadNode)
    {
        m_trackpadNode->SetLocalMatrix(flip * glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f)));
        m_trackpadNode->SetDirty();
    }
    if (m_arrowNode)
    {
        m_arrowNode->SetLocalMatrix(flip);
        m_arrowNode->SetDirty();
    }
    DefaultToolScene::DrawAttachedModel(model, queue, std::move(controller));
}
