#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// The scene matrix of a desktop view: the world seen as a headset would see it,
// turned so that the camera's horizontal heading is forward and its pitch kept.
// A camera looking along +y gives the runtime-to-world change of basis.
glm::mat4 DesktopSceneMatrix(const glm::vec3& cameraDirection);

// Pixels per radian of a desktop view's vertical field of view, per pixel of its
// height (3 / pi).
inline constexpr float kDesktopPixelsPerRadianPerPixel = 0.95492965f;
