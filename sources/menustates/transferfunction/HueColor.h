#pragma once

#include <glm/vec3.hpp>

// The pure colour (saturation and value 1) of a hue in degrees, 0 to 360.
glm::vec3 HueColor(float degrees);
