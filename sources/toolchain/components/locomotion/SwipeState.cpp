#include "toolchain/components/locomotion/SwipeState.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/Locomotion.h"
#include "toolchain/components/locomotion/TeleportComponent.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace
{
// Full flying speed is reached after this many seconds.
constexpr float kFullSpeedRamp = 2.0f;
constexpr float kSwipeRayLength = 0.5f;
constexpr float kRaySize = 0.005f;
constexpr glm::ivec4 kSwipeRayColour{0, 255, 0, 255};
constexpr float kFlightRayDashSpeed = 10.0f;
} // namespace

TeleportComponent* SwipeState::Teleport() const
{
    return GetTool()->GetTeleport();
}

void SwipeState::ClearTeleport() const
{
    if (TeleportComponent* teleport = Teleport())
        teleport->Clear();
}

bool SwipeState::IsTeleportPressed() const
{
    const TeleportComponent* teleport = Teleport();
    return teleport && teleport->IsPressed();
}

void SwipeState::SnapTurn(bool right)
{
    const Tool& tool = *GetTool();
    if (!Locomotion::HandVariable(Locomotion::HandOf(tool, tool.GetController()), "SwipeToRotate") ||
        ConfigManager::GetBoolVariable("demoMode") || Locomotion::IsMirrorModeOn(tool))
        return;
    TQ::VRWorldTransform* world = Locomotion::WorldTransform(tool);
    if (!world)
        return;
    const glm::vec3 headBefore = world->GetHeadPosition();
    const float angle = world->GetRotation();
    const float turned = right ? angle - Locomotion::kSnapTurnAngle : angle + Locomotion::kSnapTurnAngle;
    // The head's place after the turn, so that the turn pivots about the head.
    world->SetRotation(turned);
    const glm::vec3 headAfter = world->GetHeadPosition();
    world->SetRotation(angle);
    const glm::vec3 position = world->GetPosition() + headBefore - headAfter;
    if (!Locomotion::IsFinite(position) || !std::isfinite(turned))
        return;
    world->StartRotationTransition(turned);
    world->StartTransition(position);
}

void SwipeState::FreeFlyMove(float seconds)
{
    m_speedRamp = m_speedRamp >= kFullSpeedRamp ? kFullSpeedRamp : m_speedRamp + seconds;
    const float k = m_speedRamp * 0.5f;
    const Tool& tool = *GetTool();
    const TQ::VR::IControllerPtr& controller = tool.GetController();
    TQ::VRWorldTransform* world = Locomotion::WorldTransform(tool);
    if (!controller || !world)
        return;
    const glm::vec3 pointing = Locomotion::PointingDirection(world, *controller);
    const float reach = glm::distance(world->GetHeadPosition(), Locomotion::WorldPosition(world, *controller));
    // The position moves against the back axis, which is where the controller points.
    const glm::vec3 position = world->GetPosition() + pointing * seconds * reach * k;
    if (Locomotion::IsFinite(position))
        world->SetPosition(position);
}

void SwipeState::DrawFreeFlyRay(float seconds)
{
    const Tool& tool = *GetTool();
    const TQ::VR::IControllerPtr& controller = tool.GetController();
    GeometryRenderer* renderer = Locomotion::Renderer(tool);
    if (!controller || !renderer)
        return;
    const glm::vec3 tip = GetControllerTip(controller);
    const glm::vec3 pointing = Locomotion::PointingDirection(Locomotion::WorldTransform(tool), *controller);
    const glm::vec3 end = tip + kSwipeRayLength * pointing;
    renderer->DrawDashedLine(tip, end, kRaySize, kSwipeRayColour, seconds * kFlightRayDashSpeed, true);
}
