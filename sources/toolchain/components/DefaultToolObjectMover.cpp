#include "toolchain/components/DefaultToolObjectMover.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "interactiveobject/ObjectScene.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/HalfTurn.h"
#include "tutorial/Tutorial.h"
#include "tqframework/camera/FiniteMatrix.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>
#include <vector>

using TQ::VR::IController;

namespace
{
const char* const kGateVariable = "NoObjectMover";
const char* const kGrabEvent = "MenuMoveStep";

bool HandOf(const Tool& tool, const TQ::VR::IControllerPtr& controller)
{
    return controller ? controller->GetIsRightHand() : tool.GetHandFlag();
}

// The hand wears the wrist menu when its flag differs from the setting.
bool IsWristHand(bool hand1)
{
    return hand1 != ConfigManager::GetBoolVariable("isPrimaryWristHand");
}

ToolchainServices ServicesOf(const std::shared_ptr<Toolchain>& toolchain)
{
    return toolchain ? toolchain->GetServices() : ToolchainServices();
}
} // namespace

bool DefaultToolObjectMover::IsGated() const
{
    const Core* core = GetTool()->GetCore();
    const Tutorial* tutorial = core ? core->GetTutorial() : nullptr;
    return tutorial && tutorial->IsActive() && tutorial->GetVar(kGateVariable);
}

void DefaultToolObjectMover::ReportTutorialEvent() const
{
    const Core* core = GetTool()->GetCore();
    Tutorial* tutorial = core ? core->GetTutorial() : nullptr;
    if (tutorial && tutorial->IsActive())
        tutorial->OnEvent(kGrabEvent);
}

void DefaultToolObjectMover::SetGrabAnchor(GrabState& state, const TQ::VR::IControllerPtr& controller) const
{
    state.controllerAtGrab = GetControllerWorldPose(controller);
}

TQ::VR::IControllerPtr DefaultToolObjectMover::OtherController() const
{
    const DefaultToolDevices* devices = GetDevices();
    if (!devices)
        return nullptr;
    const TQ::VR::IControllerPtr dominant = devices->GetDominantController();
    return GetTool()->GetController() == dominant ? devices->GetOffHandController() : dominant;
}

std::pair<glm::vec3, glm::vec3> DefaultToolObjectMover::GetTipPair() const
{
    const glm::vec3 own = GetControllerTip(GetTool()->GetController());
    const TQ::VR::IControllerPtr other = OtherController();
    return {own, other ? GetControllerTip(other) : own};
}

DefaultToolObjectMover* DefaultToolObjectMover::OtherMover(const TQ::VR::IControllerPtr& other) const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const std::shared_ptr<Tool> tool = toolchain && other ? toolchain->GetActiveTool(other) : nullptr;
    return tool ? tool->GetObjectMover() : nullptr;
}

void DefaultToolObjectMover::UpdateHover(const TQ::VR::IControllerPtr& controller, DefaultToolScene* scene)
{
    if (IsGated())
        return;
    if (!controller)
    {
        if (scene && scene->IsHighlighted())
            scene->SetHighlighted(false);
        return;
    }
    const glm::vec3 tip = GetControllerTip(controller);
    const InteractiveObjectPtr current = m_grab.object.lock();
    const bool hand1 = HandOf(*GetTool(), controller);
    const int hand = hand1 ? 1 : 0;

    if (!m_grab.active)
    {
        if (scene)
            scene->SetHighlighted(false);
        const Core* core = GetTool()->GetCore();
        const ObjectScene* objects = core ? core->GetObjectScene() : nullptr;
        const InteractiveObjectPtr nearest = objects ? objects->FindNearest(tip, 0.0f) : nullptr;
        if (current && current != nearest && current->m_hovered[hand])
        {
            if (current->m_onHoverEnd)
                current->m_onHoverEnd(hand1);
            current->m_hovered[hand] = false;
        }
        if (nearest && nearest->m_enabled)
        {
            if (scene)
                scene->SetHighlighted(true);
            if (nearest != current && nearest->m_hapticFeedback)
                controller->SetVibration(kHoverPulse, 0);
            if (!nearest->m_hovered[hand])
            {
                if (nearest->m_onHoverBegin)
                    nearest->m_onHoverBegin(hand1);
                nearest->m_hovered[hand] = true;
            }
        }
        m_grab.object = nearest;
    }

    if (current && current->m_enabled && m_grab.active)
    {
        if (scene)
            scene->SetHighlighted(true);
        m_grab.target = GetControllerWorldPose(controller) * glm::inverse(m_grab.controllerAtGrab) * m_grab.objectAtGrab;
    }
}

glm::mat4 DefaultToolObjectMover::TwoHandedTarget(const GrabState& other) const
{
    const glm::mat4& g = m_grab.objectAtGrab;
    const glm::mat4 gInverse = glm::inverse(g);
    const float grabDistance = glm::distance(glm::vec3(m_grab.controllerAtGrab[3]), glm::vec3(other.controllerAtGrab[3]));
    // Positions in the tracked room: the world transform keeps distances.
    const TQ::VR::IControllerPtr& own = GetTool()->GetController();
    const TQ::VR::IControllerPtr otherController = OtherController();
    const float distanceNow =
        own && otherController ? glm::distance(own->GetPosition(), otherController->GetPosition()) : grabDistance;

    const auto [a, b] = GetTipPair();
    const glm::vec3 localA = glm::vec3(gInverse * glm::vec4(a, 1.0f));
    const glm::vec3 localB = glm::vec3(gInverse * glm::vec4(b, 1.0f));
    const glm::vec3 midpoint = 0.5f * (localA + localB);
    const glm::vec3 v = localA - localB;
    const glm::vec3 u = m_handVector;

    const glm::vec3 axis = glm::cross(u, v);
    glm::quat q(1.0f + glm::dot(u, v), axis.x, axis.y, axis.z);
    const float length = glm::length(q);
    q = length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat half = HalfTurn(q);

    // Anchors that started on top of each other give no measure of the stretch.
    const float scale = grabDistance < kMinimumGrabDistance ? 1.0f : distanceNow / grabDistance;
    return g * glm::translate(glm::mat4(1.0f), midpoint) * glm::mat4_cast(half) *
           glm::scale(glm::mat4(1.0f), glm::vec3(scale)) * glm::translate(glm::mat4(1.0f), -m_handMidpoint);
}

void DefaultToolObjectMover::Update(float)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    UpdateHover(controller, GetScene());

    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const ToolchainServices services = ServicesOf(toolchain);
    const bool hand1 = HandOf(*GetTool(), controller);
    if (controller)
    {
        const glm::vec3 position = GetControllerWorldPosition(controller);
        const glm::mat4 orientation = GetControllerWorldOrientation(controller);
        if (hand1)
        {
            if (services.podium)
            {
                services.podium->SetSecondaryControllerPosition(position);
                services.podium->SetSecondaryControllerTransform(orientation);
            }
            if (services.imageArc)
                services.imageArc->SetSecondaryControllerPosition(position);
        }
        else
        {
            if (services.imageArc)
                services.imageArc->SetPrimaryControllerPosition(position);
            if (services.podium)
            {
                services.podium->SetPrimaryControllerPosition(position);
                services.podium->SetPrimaryControllerTransform(orientation);
            }
        }
    }

    const InteractiveObjectPtr object = m_grab.object.lock();
    if (!toolchain || !object || !m_grab.active)
        return;
    GrabState other;
    if (const DefaultToolObjectMover* otherMover = OtherMover(OtherController()))
        other = otherMover->m_grab;
    const bool twoHands = object->IsBox() && other.active && other.object.lock() == object;
    if (twoHands && hand1)
        m_grab.target = TwoHandedTarget(other);
    // In a two-handed grab only the hand-1 mover moves the object; a pose that is not
    // finite moves nothing this frame.
    if (object->IsGrabbable() && (!twoHands || hand1) && TQ::IsFiniteMatrix(m_grab.target))
        object->SetTransform(m_grab.target);
}

bool DefaultToolObjectMover::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                           TQ::VR::IController::Button button)
{
    if (IsGated() || button != IController::Trigger)
        return false;
    const InteractiveObjectPtr object = m_grab.object.lock();
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const ToolchainServices services = ServicesOf(toolchain);
    const bool hand1 = HandOf(*GetTool(), controller);

    const auto& buttons = controller ? controller->GetButtonStates() : std::vector<int32_t>();
    const bool fullPress = buttons.size() > size_t(IController::Trigger) &&
                           buttons[size_t(IController::Trigger)] == (IController::kTouched | IController::kPressed);
    if (fullPress && services.imageArc)
    {
        services.imageArc->SetPressHand(hand1 ? 1 : 0);
        services.imageArc->SetPressPosition(GetControllerWorldPosition(controller));
    }

    if (object && !m_grab.active && !m_isGrabbing)
    {
        ReportTutorialEvent();
        if (object->m_hapticFeedback && controller)
            controller->SetVibration(kGrabPulse, 0);
        SetGrabAnchor(m_grab, controller);
        const auto [a, b] = GetTipPair();
        m_grab.objectAtGrab = object->GetTransform();

        DefaultToolObjectMover* otherMover = OtherMover(other);
        if (otherMover && otherMover->m_grab.object.lock() == object && object->IsBox())
        {
            // Both grabs restart from the object's present transform and the hands' poses.
            SetGrabAnchor(otherMover->m_grab, other);
            const glm::mat4 gInverse = glm::inverse(m_grab.objectAtGrab);
            const glm::vec3 localA = glm::vec3(gInverse * glm::vec4(a, 1.0f));
            const glm::vec3 localB = glm::vec3(gInverse * glm::vec4(b, 1.0f));
            // The hand-1 mover holds the vector from the hand-0 tip to the hand-1 tip.
            if (hand1)
            {
                m_handVector = localA - localB;
                m_handMidpoint = 0.5f * (localA + localB);
            }
            else
            {
                otherMover->m_handVector = localB - localA;
                otherMover->m_handMidpoint = 0.5f * (localA + localB);
                otherMover->m_grab.objectAtGrab = m_grab.objectAtGrab;
            }
        }

        m_grab.active = true;
        if (!object->m_grabbed && object->m_onGrab)
            object->m_onGrab();
        object->m_grabbed = true;
        object->m_moved = true;
        // The callback may have moved it.
        m_grab.objectAtGrab = object->GetTransform();
        return true;
    }

    if (IsWristHand(hand1) && services.flipMenu)
        services.flipMenu->SetEnabled(false);
    return false;
}

bool DefaultToolObjectMover::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                            TQ::VR::IController::Button button)
{
    if (IsGated() || button != IController::Trigger)
        return false;
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const ToolchainServices services = ServicesOf(toolchain);
    if (IsWristHand(HandOf(*GetTool(), controller)) && services.flipMenu)
        services.flipMenu->SetEnabled(true);

    const InteractiveObjectPtr object = m_grab.object.lock();
    const InteractiveObjectPtr previous = m_grab.previousObject.lock();
    if (previous && previous != object && previous->m_onDeselect)
        previous->m_onDeselect();

    if (m_grab.active && !object)
    {
        // The grabbed object has gone: the grab ends, so that later grabs can start.
        m_grab.active = false;
        m_grab.objectAtGrab = glm::mat4(1.0f);
        return false;
    }
    if (!m_grab.active)
        return false;

    m_grab.objectAtGrab = object->GetTransform();
    DefaultToolObjectMover* otherMover = OtherMover(other);
    if (otherMover && otherMover->m_grab.object.lock() == object)
    {
        // The other hand carries on alone from where the object is now.
        SetGrabAnchor(otherMover->m_grab, other);
        otherMover->m_grab.objectAtGrab = m_grab.objectAtGrab;
    }
    ReportTutorialEvent();
    if (object->m_grabbed)
    {
        if (object->m_onRelease)
            object->m_onRelease();
        object->m_grabbed = false;
    }
    m_grab.objectAtGrab = glm::mat4(1.0f);
    m_grab.previousObject = object;
    m_grab.active = false;
    return true;
}
