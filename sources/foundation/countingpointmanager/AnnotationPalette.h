#pragma once

#include <glm/vec3.hpp>

#include <string>

// The seven colours in which the user sorts point annotations (counting points,
// traces), by index: 0 Red, 1 Orange, 2 Yellow, 3 Green, 4 Cyan, 5 Blue, 6 Violet.
// Index 7 names the eraser. Names are stored in project records and exported
// files, so they never change.
namespace AnnotationPalette
{
constexpr int kColorCount = 7;
constexpr int kEraser = 7;

// Components 0..255; black for the eraser and for any other index.
glm::ivec3 GetColorByID(int id);
// "Red" ... "Violet", "Eraser" for 7, "Error" for any other index.
std::string GetColorNameByID(int id);
// The reverse: 0..7 for an exact, case-sensitive palette name, -1 otherwise.
int GetIDByColorName(const std::string& name);
} // namespace AnnotationPalette
