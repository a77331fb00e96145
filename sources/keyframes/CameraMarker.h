#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

class IKeyFrameHost;

namespace KeyFrames
{
// One key as a shallow camera frustum at the pose, with an optional number label;
// nothing while no project is open.
void DrawCameraMarker(IKeyFrameHost& host, const glm::vec3& position, const glm::quat& rotation, int r, int g, int b,
                      const std::string& label);

// The direction that the rotation turns (0, 0, -1) into.
glm::vec3 LookDirection(const glm::quat& q);
} // namespace KeyFrames
