#include "toolchain/components/proofreadtool/ProofreadToolScene.h"

#include "toolchain/Tool.h"

namespace
{
constexpr float kProofreadRingOneStart = 3.14159265358979f / 4.0f;
} // namespace

ProofreadToolScene::ProofreadToolScene(Tool* tool) : DefaultToolScene(tool) {}

void ProofreadToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = kRingZeroSlots;
    m_dial.m_slotCount[1] = kRingOneSlots;
    m_dial.m_angle[0] = 0.0f;
    m_dial.m_angle[1] = kProofreadRingOneStart;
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
    m_parts.Find(GetModel().root.get());
}

void ProofreadToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
                                           TQ::VR::IControllerPtr controller)
{
    m_parts.Pose(m_dial);
    DefaultToolScene::DrawAttachedModel(model, queue, std::move(controller));
}
