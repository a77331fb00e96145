#pragma once

#include <glm/mat4x4.hpp>

// Where the tablet appears when the menu shows it: below and in front of the viewer,
// tilted up towards the eyes. The view matrix is the camera's (world to eye).
glm::mat4 PlaceTabletInFrontOf(const glm::mat4& view);
