#include "toolchain/components/proofreadtool/ProofreadToolScene.h"

#include "toolchain/Tool.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{
constexpr float kQuarterTurn = 3.14159265358979f / 4.0f;
} // namespace

ProofreadToolScene::ProofreadToolScene(Tool* tool) : DefaultToolScene(tool) {}

void ProofreadToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = kRingZeroSlots;
    m_dial.m_slotCount[1] = kRingOneSlots;
    m_dial.m_angle[0] = 0.0f;
    m_dial.m_angle[1] = kQuarterTurn;
    m_dial.m_currentSlot[0] = 0;
    m_dial.m_currentSlot[1] = kRingOneStartSlot;
    m_dial.m_inertia[0] = true;
    m_dial.m_inertia[1] = true;
    m_dial.m_wrap = true;
    m_dial.m_activeRing = 0;
    m_dial.m_targetRing = 0;
}

void ProofreadToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    m_dial.Update(GetTool()->GetController(), seconds);
}

void ProofreadToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    SceneNode* root = GetModel().root.get();
    m_trackpadNode = root ? root->FindChild("trackpad") : nullptr;
    m_arrowNode = root ? root->FindChild("arrow") : nullptr;
}

void ProofreadToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
                                           TQ::VR::IControllerPtr controller)
{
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
