#pragma once

#include "tqframework/tqvr/IController.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

class GeometryRenderer;
class Tool;

namespace TQ
{
class VRWorldTransform;
}

// What the locomotion components read of the application: the world transform, the
// headset, the shared mirror mode, the hand settings and the controller's input.
namespace Locomotion
{
// A snap turn: 45 degrees.
constexpr float kSnapTurnAngle = 0.7853982f;
constexpr float kDegreesPerRadian = 57.29578f;
// A controller pointing less than this far from straight up points up.
constexpr float kPointingUpDegrees = 20.0f;
constexpr int kNoHeadsetFamily = 5;

// Null on a Core without graphics.
TQ::VRWorldTransform* WorldTransform(const Tool& tool);
GeometryRenderer* Renderer(const Tool& tool);
bool IsHeadsetActive(const Tool& tool);
// The connected controller family; 5 without a device.
int ControllerFamily(const Tool& tool);
// The VR selector's state; the desktop without a selector.
int SelectorState(const Tool& tool);
// The shared world state's mirror mode; off without a session.
bool IsMirrorModeOn(const Tool& tool);
// Whether the radial menu of hand 1 (true) or hand 0 is shown.
bool IsRadialMenuShown(const Tool& tool, bool hand1);

// The hand of a controller, or the tool's without one: true for hand 1.
bool HandOf(const Tool& tool, const TQ::VR::IControllerPtr& controller);
// The hand's setting: "primary" + name for hand 1, "secondary" + name for hand 0.
bool HandVariable(bool hand1, const std::string& name);

int ButtonState(const TQ::VR::IController& controller, TQ::VR::IController::Button button);
bool IsPressed(const TQ::VR::IController& controller, TQ::VR::IController::Button button);
// The touchpad or thumbstick position; the centre when the controller has none.
glm::vec2 StickPosition(const TQ::VR::IController& controller);
// Where the controller points in the world, normalised.
glm::vec3 PointingDirection(const TQ::VRWorldTransform* world, const TQ::VR::IController& controller);
// The controller's position (not its tip) in the world.
glm::vec3 WorldPosition(const TQ::VRWorldTransform* world, const TQ::VR::IController& controller);
bool PointsUp(const glm::vec3& pointing);
// The angle in degrees between a direction and straight up.
float DegreesFromUp(const glm::vec3& direction);

bool IsFinite(const glm::vec3& v);
// The position and orientation are finite.
bool HasFinitePose(const TQ::VR::IController& controller);
} // namespace Locomotion
