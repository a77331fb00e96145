#include "toolchain/ToolComponent.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "sharedconstants/ControllerConstants.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/LinePointerComponent.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace
{
// The ray starts a little ahead of the tip, clear of the controller model.
constexpr float kRayStart = 0.05f;
constexpr float kUnboundedRay = 1000.0f;

bool IsFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

bool ToolComponent::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button)
{
    return false;
}

bool ToolComponent::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button)
{
    return false;
}

bool ToolComponent::ButtonTouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button)
{
    return false;
}

bool ToolComponent::ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button)
{
    return false;
}

void ToolComponent::ControllersChanged(TQ::VR::TrackedDeviceList&, TQ::VR::IControllerPtr, TQ::VR::IControllerPtr)
{
}

void ToolComponent::Init(const pugi::xml_node&)
{
}

void ToolComponent::Update(float)
{
}

DefaultToolScene* ToolComponent::GetScene() const
{
    return m_tool->GetScene();
}

ToolMenuHandler* ToolComponent::GetMenuHandler() const
{
    return m_tool->GetMenuHandler();
}

DefaultToolDevices* ToolComponent::GetDevices() const
{
    return m_tool->GetComponent<DefaultToolDevices>();
}

LinePointerComponent* ToolComponent::GetLinePointer() const
{
    return m_tool->GetComponent<LinePointerComponent>();
}

glm::vec3 ToolComponent::GetControllerTip(const TQ::VR::IControllerPtr& controller) const
{
    if (!controller)
        return glm::vec3(0.0f);
    // The position travels through SetPosition and the rotation through SetTransform,
    // whose fourth column is therefore zero for every device.
    const glm::mat4& transform = controller->GetOrientation();
    const glm::vec3 tip =
        controller->GetPosition() + glm::vec3(transform[3]) - ControllerTipDistance * glm::vec3(transform[2]);
    // A Core without graphics has no world transform: the room is the world then.
    const Core* core = m_tool->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    return world ? world->TransformPoint(tip) : tip;
}

glm::vec3 ToolComponent::GetControllerWorldPosition(const TQ::VR::IControllerPtr& controller) const
{
    if (!controller)
        return glm::vec3(0.0f);
    const Core* core = m_tool->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    return world ? world->TransformPoint(controller->GetPosition()) : controller->GetPosition();
}

glm::mat4 ToolComponent::GetControllerWorldOrientation(const TQ::VR::IControllerPtr& controller) const
{
    if (!controller)
        return glm::mat4(1.0f);
    const Core* core = m_tool->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    return world ? world->TransformMatrix(controller->GetOrientation()) : controller->GetOrientation();
}

glm::mat4 ToolComponent::GetControllerWorldPose(const TQ::VR::IControllerPtr& controller) const
{
    return glm::translate(glm::mat4(1.0f), GetControllerWorldPosition(controller)) *
           GetControllerWorldOrientation(controller);
}

glm::vec3 ToolComponent::GetControllerTipInProject(const TQ::VR::IControllerPtr& controller) const
{
    const Core* core = m_tool->GetCore();
    const BaseProject* project = core ? core->GetCurrentProject() : nullptr;
    // A project is placed when it is initialised; before that it has no frame.
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation)
        return glm::vec3(0.0f);
    return transformation->TransformPointToLocal(GetControllerTip(controller));
}

void ToolComponent::DrawControllerRay(const TQ::VR::IControllerPtr& controller, float length, float size,
                                      const glm::ivec3& colour, bool share) const
{
    const Core* core = m_tool->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!controller || !renderer)
        return;
    const TQ::VRWorldTransform* world = core->GetVRWorldTransform();
    const glm::mat4& orientation = controller->GetOrientation();
    // The pointing direction as the pose gives it, not normalised.
    const glm::vec3 pointing = -glm::vec3(world ? world->TransformMatrix(orientation)[2] : orientation[2]);
    const glm::vec3 tip = GetControllerTip(controller);
    const float reach = length > 0.0f ? length : kUnboundedRay;
    const glm::vec3 from = tip + kRayStart * pointing;
    const glm::vec3 to = tip + reach * pointing;
    if (!IsFinite(from) || !IsFinite(to))
        return;
    renderer->AddOpaqueVertex(from, size, colour);
    renderer->AddOpaqueVertex(to, size, colour);
    if (share)
    {
        const std::shared_ptr<Toolchain> toolchain = m_tool->GetToolchain().lock();
        IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;
        if (sharing)
            sharing->SharePoints(*renderer);
    }
    renderer->CommitLines();
}
