#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

// A fixed cycle of 24 distinct, saturated colours for anything numbered by an
// index (measurements, skeletons, meshes, masks, exported files). Any int is a
// valid index: it is taken modulo the cycle, so index 24 is entry 0 again.
// Components are on the 0..255 scale.
glm::vec3 GetIndexedColor(int index);
// Alpha is 255.
glm::vec4 GetIndexedColorWithAlpha(int index);
// The name the mask and skeleton palettes use for the same colours.
inline glm::vec4 GetPaletteColor(int index)
{
    return GetIndexedColorWithAlpha(index);
}
glm::ivec3 GetIndexedColorInt(int index);
glm::ivec4 GetIndexedColorIntWithAlpha(int index);
// Eight lowercase hex digits, red, green, blue then "ff", as the text markup's
// colour runs take them (entry 0 is "ff0000ff").
std::string GetIndexedColorHex(int index);
