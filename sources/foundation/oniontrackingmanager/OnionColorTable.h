#pragma once

#include <glm/vec3.hpp>

#include <string>

// The colours of tracking series by index: 0 to 6 are the seven annotation
// palette colours, 7 is the tracker's eraser and 8 stands for a colour outside
// the palette. Names are written to and read from series files.
constexpr int kOnionEraserColor = 7;
constexpr int kOnionUnknownColor = 8;

// The first index whose name is exactly the text (case-sensitive); 8 when none.
int GetOnionColorByName(const std::string& name);
// The first palette index (0 to 6) with exactly this colour; 8 when none.
int GetOnionColorByValue(const glm::ivec3& color);
// "Red" ... "Violet", "Eraser", "Unknown"; empty outside 0 to 8.
std::string GetOnionColorName(int index);
// Components 0..255 for 0 to 6; black for any other index.
glm::ivec3 GetOnionColorValue(int index);
// The radius of a drawn series point in model units.
float GetOnionPointRadius();
