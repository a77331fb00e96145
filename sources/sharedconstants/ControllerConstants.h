#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// Geometry of the hand controllers and of the tracking space. GLM matrices are
// column-major: each vector below is one column. The world is z-up.

// cos 30 degrees in single precision.
inline constexpr float ControllerTiltCos = 0.866025388f;

// The pointing frame of a controller is tilted down by 30 degrees: a rotation of
// -30 degrees about x. The last column is zero, not (0, 0, 0, 1), so a transform
// multiplied by it keeps the rotated axes and has a zero fourth column.
inline constexpr glm::mat4 ControllerTilt(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f),
                                          glm::vec4(0.0f, ControllerTiltCos, -0.5f, 0.0f),
                                          glm::vec4(0.0f, 0.5f, ControllerTiltCos, 0.0f),
                                          glm::vec4(0.0f, 0.0f, 0.0f, 0.0f));

// The same tilt as a rotation alone.
inline constexpr glm::mat3 ControllerTilt3(glm::vec3(1.0f, 0.0f, 0.0f),
                                           glm::vec3(0.0f, ControllerTiltCos, -0.5f),
                                           glm::vec3(0.0f, 0.5f, ControllerTiltCos));

// The pointer tip: controller position + (controller rotation * ControllerTilt3) * offset.
inline constexpr glm::vec3 ControllerTipOffset(0.0f, -0.0380413607f, 0.0703765154f);

// How far a tool's working point lies ahead of the controller, along its pointing
// direction (the controller's negative z axis).
inline constexpr float ControllerTipDistance = 0.07f;

// Tracking space is y-up: +90 degrees about x takes its +y to the world's +z and
// its +z to the world's -y.
inline constexpr glm::mat4 TrackingToWorld(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f),
                                           glm::vec4(0.0f, 0.0f, 1.0f, 0.0f),
                                           glm::vec4(0.0f, -1.0f, 0.0f, 0.0f),
                                           glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
