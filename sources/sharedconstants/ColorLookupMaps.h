#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>

// Colour names as the annotation imports and exports write them, and the colour
// numbers they stand for. Numbers 0 to 6 follow ColorNames; 7 is the eraser.

inline const std::map<std::string, int32_t> CountingColorIndex{
    {"Red", 0}, {"Orange", 1}, {"Yellow", 2}, {"Green", 3}, {"Cyan", 4}, {"Blue", 5}, {"Violet", 6}, {"Eraser", 7},
};

inline const std::map<std::string, int32_t> CountingColorIndexLower{
    {"red", 0}, {"orange", 1}, {"yellow", 2}, {"green", 3}, {"cyan", 4}, {"blue", 5}, {"violet", 6}, {"eraser", 7},
};

inline const std::map<std::string, int32_t> ReviewColorIndexLower = CountingColorIndexLower;

inline const std::map<std::string, int32_t> TraceColorIndex = CountingColorIndex;

// Tracking series colours by number; 8 is what a name without entry maps to.
inline const std::map<int32_t, std::string> OnionColorNames{
    {0, "Red"}, {1, "Orange"}, {2, "Yellow"}, {3, "Green"}, {4, "Cyan"},
    {5, "Blue"}, {6, "Violet"}, {7, "Eraser"}, {8, "Unknown"},
};

// The RGB colour of each drawable series colour; the eraser and "Unknown" have none.
inline const std::map<int32_t, glm::ivec3> OnionColorValues{
    {0, {240, 0, 15}}, {1, {255, 127, 0}}, {2, {255, 240, 15}}, {3, {0, 240, 15}},
    {4, {0, 255, 255}}, {5, {0, 0, 255}}, {6, {139, 0, 139}},
};
