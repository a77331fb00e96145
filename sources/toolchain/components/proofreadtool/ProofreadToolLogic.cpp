#include "toolchain/components/proofreadtool/ProofreadToolLogic.h"

#include "foundation/swcmanager/SWCManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "toolchain/Tool.h"
#include "toolchain/components/proofreadtool/CoreProofreadToolHost.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace
{
using TQ::VR::IController;

constexpr float kDiagonal = 0.57735026f;
constexpr float kHighlightRadii = 2.5f;
const glm::ivec4 kHighlightColour(90, 20, 255, 255);
constexpr float kUndoPulse = 2.0f;

bool IsFiniteTip(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

ProofreadToolLogic::ProofreadToolLogic(Tool* tool)
    : ToolComponent(tool), m_host(std::make_shared<CoreProofreadToolHost>(tool ? tool->GetCore() : nullptr))
{
}

ProofreadToolLogic::~ProofreadToolLogic() = default;

void ProofreadToolLogic::SetHost(std::shared_ptr<IProofreadToolHost> host)
{
    m_host = host ? std::move(host) : std::make_shared<CoreProofreadToolHost>(GetTool()->GetCore());
}

bool ProofreadToolLogic::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    // Presses are timed with or without a project.
    if (button == IController::Trigger)
    {
        m_triggerHeld = true;
        m_triggerSeconds = 0.0f;
        return true;
    }
    if (button == IController::Pad)
    {
        m_touchpadHeld = true;
        m_touchpadSeconds = 0.0f;
        return true;
    }
    return false;
}

bool ProofreadToolLogic::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    if (button != IController::Trigger && button != IController::Pad)
        return false;
    SWCManager* store = m_host->GetSkeletons();
    if (!store)
        return false;
    if (button == IController::Trigger)
    {
        // The node may have gone since the frame that found it.
        if (m_triggerSeconds < kClickSeconds && m_nearestNode != -1 && store->IsReady(m_nearestNode))
        {
            const int64_t node = m_nearestNode;
            store->SetVisited(node);
            store->WriteJSON(m_host->GetProjectName());
            if (store->IsLeaf(node))
                m_host->TeleportToNextNode(*store);
        }
        m_triggerHeld = false;
        m_triggerSeconds = 0.0f;
        return true;
    }
    if (m_touchpadSeconds < kClickSeconds && !m_longPress)
        m_host->TeleportToNextNode(*store);
    else
        m_longPress = false;
    m_touchpadHeld = false;
    m_touchpadSeconds = 0.0f;
    return true;
}

void ProofreadToolLogic::Picked()
{
    // Without a project there is nothing to proofread and nothing to say.
    const SWCManager* store = m_host->GetSkeletons();
    if (store && !store->IsProofreadingOn())
        m_host->ShowMessage(kOffMessage, kOffMessageMs, kOffMessageScale);
}

void ProofreadToolLogic::Update(float seconds)
{
    if (m_triggerHeld)
        m_triggerSeconds += seconds;
    if (m_touchpadHeld)
        m_touchpadSeconds += seconds;
    SWCManager* store = m_host->GetSkeletons();
    const ITransformation* transformation = m_host->GetTransformation();
    if (!store || !transformation)
    {
        m_nearestNode = -1;
        return;
    }
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const glm::vec3 tip = transformation->TransformPointToLocal(GetControllerTip(controller));
    m_nearestNode = -1;
    if (IsFiniteTip(tip))
    {
        glm::vec3 searched = tip;
        const NearestNode candidate = store->GetNearestNode(searched);
        const float distance = (glm::distance(candidate.position, tip) - candidate.radius) * transformation->GetScale();
        if (candidate.id != -1 && distance < kReach && store->IsReady(candidate.id))
            m_nearestNode = candidate.id;
    }
    DrawNearestNode(controller);

    if (m_touchpadSeconds >= kUndoSeconds)
    {
        m_longPress = true;
        m_touchpadSeconds = 0.0f;
        if (store->UndoLastVisit(m_host->GetProjectName()) && controller)
            controller->SetVibration(kUndoPulse, 0);
    }
}

void ProofreadToolLogic::DrawNearestNode(const TQ::VR::IControllerPtr&)
{
    SWCManager* store = m_host->GetSkeletons();
    const ITransformation* transformation = m_host->GetTransformation();
    GeometryRenderer* renderer = m_host->GetRenderer();
    if (m_nearestNode == -1 || !store || !transformation || !renderer)
        return;
    const VertexSphere vertex = store->GetVertex(m_nearestNode, true);
    const float k = glm::length(glm::vec3(store->GetTransform() * glm::vec4(kDiagonal, kDiagonal, kDiagonal, 0.0f)));
    const glm::vec3 at = glm::vec3(transformation->GetCorrectedTransform() * glm::vec4(vertex.position, 1.0f));
    renderer->AddVertex(at, transformation->GetScale() * (vertex.radius * kHighlightRadii) * k, kHighlightColour);
    renderer->CommitSpheres();
}
